#include "pages/settings/language_layer.h"

void LanguageLayer::initCsbNode() {
    RFLayer::initCsbNode();
}

void LanguageLayer::setLanguageType(ZetLanguageType /*type*/) {}
