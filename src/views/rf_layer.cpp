/*
 * Gives pages their window size, their language and a replacement for text fields. initCsbNode
 * sets the size before the layout pass, so the children are laid out against the window. onEnter
 * relabels the whole running scene, not just the page that enters. createEditBox stands apart: it
 * copies a text field into a new box and changes neither the field nor its parent.
 */
#include "views/rf_layer.h"

#include "engine/director.h"
#include "engine/layout/layout_loader.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/text_field.h"
#include "text/language_csv_reader.h"

namespace {
constexpr const char* kEditBoxBackground = "button.png";
}

bool RFLayer::init() {
    return engine::Layer::init();
}

void RFLayer::initCsbNode() {
    setContentSize(engine::Director::getInstance()->getWinSize());
    engine::LayoutLoader::doLayout(this);
}

void RFLayer::onEnter() {
    engine::Layer::onEnter();
    LanguageCsvReader::getInstance()->resetLanguage(
        engine::Director::getInstance()->getRunningScene());
}

void RFLayer::onExit() {
    engine::Layer::onExit();
}

engine::EditBox* RFLayer::createEditBox(engine::TextField* textField) {
    if (textField == nullptr) {
        return nullptr;
    }
    auto* background = engine::ImageView::create(kEditBoxBackground, true);
    auto* box = engine::EditBox::create(textField->getContentSize(), background);
    box->setAnchorPoint(textField->getAnchorPoint());
    box->setContentSize(textField->getContentSize());
    box->setPosition(textField->getPosition());
    box->setFontSize(textField->getFontSize());
    box->setFontColor(textField->getColor());
    box->setPlaceHolder(textField->getPlaceHolder());
    // The text is copied once; later changes to the field do not reach the box.
    box->setText(textField->getString());
    box->setReturnType(engine::EditBox::ReturnType::Done);
    box->setInputMode(engine::EditBox::InputMode::Numeric);
    box->setCapitalisation(engine::EditBox::Capitalisation::InitialCapsWord);
    return box;
}
