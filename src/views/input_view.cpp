#include "views/input_view.h"

#include <algorithm>

#include "engine/widgets/button.h"
#include "engine/widgets/edit_box.h"
#include "engine/widgets/text_field.h"
#include "views/top_back.h"
#include "views/view_helpers.h"

InputView::TextBack InputView::_txtBack;

namespace {

constexpr std::size_t kMaxBytes = InputView::kDefaultMaxLength;

// The longest prefix of at most `limit` bytes that does not end inside a
// UTF-8 character, so a cut never leaves a broken character in the box.
std::string firstBytes(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

}  // namespace

void InputView::initCsbNode() {
    RFLayer::initCsbNode();
    engine::Node* inputNode = getChildByName("inputNode");
    if (inputNode != nullptr) {
        if (auto* field = inputNode->childNamed<engine::TextField>("input")) {
            editBox_ = createEditBox(field);
            editBox_->setDelegate(this);
            editBox_->setMaxLength(kDefaultMaxLength);
            inputNode->addChild(editBox_, 2);
            field->removeFromParentAndCleanup(true);
        }
    }
    sendButton_ = childNamed<engine::Button>("btnSend");
    if (sendButton_ != nullptr) {
        sendButton_->addClickEventListener([this](engine::Node* /*sender*/) { send(); });
    }
}

void InputView::send() {
    if (_txtBack && editBox_ != nullptr) {
        const TextBack callback = _txtBack;
        callback(editBox_->getText());
    }
}

void InputView::setTitle(const std::string& text) {
    if (auto* top = childNamed<TopBack>("Top")) {
        top->setTitle(text);
    }
}

void InputView::setIntroduce(const std::string& text) {
    view_helpers::setLabelText(getChildByName("inputNode"), "title", text);
}

void InputView::setDefaulTxt(const std::string& text) {
    if (editBox_ != nullptr) {
        editBox_->setText(text);
    }
}

void InputView::setInputMaxLen(int length) {
    if (editBox_ != nullptr) {
        editBox_->setMaxLength(length);
    }
}

bool InputView::isAcceptable(const std::string& text) {
    if (text.empty() || text.size() > kMaxBytes) {
        return false;
    }
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    // At most 16 digits: the value fits in 64 bits.
    unsigned long long value = 0;
    for (char c : text) {
        value = value * 10 + static_cast<unsigned long long>(c - '0');
    }
    return value >= kMinValue && value <= kMaxValue;
}

void InputView::editBoxTextChanged(engine::EditBox* box, const std::string& text) {
    std::string shown = text;
    if (shown.size() > kMaxBytes) {
        shown = firstBytes(shown, kMaxBytes);
        box->setText(shown);
    }
    if (sendButton_ == nullptr) {
        return;
    }
    // The rule is applied to the text as it came in: a text that was too long
    // keeps the button off.
    const bool usable = isAcceptable(text);
    sendButton_->setEnabled(usable);
    sendButton_->setBright(usable);
}
