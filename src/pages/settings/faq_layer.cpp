#include "pages/settings/faq_layer.h"

void FAQLayer::initCsbNode() {
    RFLayer::initCsbNode();
}
