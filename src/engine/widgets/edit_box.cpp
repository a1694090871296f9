/*
 * Keeps a text field's contents and its editing session. `activeBox_` points to the one box being
 * edited, so beginning in one box first ends the other. Typing starts a session when needed, while
 * deletion and return act only within one. Typing and deletion both go through `changeText`, which
 * limits the length, ignores an unchanged text, stores the new one and then tells the delegate.
 */
#include "engine/widgets/edit_box.h"

#include "engine/widgets/field_text.h"
#include "engine/widgets/image_view.h"

namespace engine {

namespace {

// In UTF-8 the bytes after a character's first have the form 10xxxxxx.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The first `characters` UTF-8 characters of `text`.
std::string firstCharacters(const std::string& text, int characters) {
    std::size_t end = 0;
    // For "aéb" and 2 characters, `end` goes to 1, then to 3 because é takes two bytes, and the
    // result is "aé".
    for (int counted = 0; end < text.size(); ++counted) {
        if (counted == characters) {
            return text.substr(0, end);
        }
        ++end;
        while (end < text.size() && isContinuationByte(text[end])) {
            ++end;
        }
    }
    return text;
}

}  // namespace

EditBox* EditBox::activeBox_ = nullptr;

EditBox::EditBox() {
    setTouchEnabled(true);
}

EditBox::~EditBox() {
    // No delegate call here: the delegate may be half destroyed already.
    if (activeBox_ == this) {
        activeBox_ = nullptr;
    }
}

EditBox* EditBox::create(const Size& size, ImageView* background) {
    auto* box = createAutoreleased<EditBox>();
    if (background && !background->getParent()) {
        background->setAnchorPoint(Vec2{0, 0});
        background->setPosition(Vec2{0, 0});
        box->background_ = background;
        box->Node::addChild(background, -1);
    }
    // Comes after the background is stored, so that `setContentSize` sizes it too.
    box->setContentSize(size);
    return box;
}

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    if (background_) {
        background_->setContentSize(size);
    }
}

void EditBox::beginEditing() {
    if (activeBox_ == this) {
        return;
    }
    if (activeBox_) {
        activeBox_->endEditing();
    }
    activeBox_ = this;
    if (EditingHook hook = editingHook()) {
        hook(this, true);
    }
    if (delegate_) {
        delegate_->editBoxEditingDidBegin(this);
    }
}

void EditBox::endEditing() {
    if (activeBox_ != this) {
        return;
    }
    // Cleared before the hook and the delegate run, so a nested call to `endEditing` returns at
    // once.
    activeBox_ = nullptr;
    if (EditingHook hook = editingHook()) {
        hook(this, false);
    }
    if (delegate_) {
        delegate_->editBoxEditingDidEnd(this);
    }
}

void EditBox::changeText(std::string text) {
    if (maxLength_ > 0) {
        text = firstCharacters(text, maxLength_);
    }
    if (text == text_) {
        return;
    }
    text_ = std::move(text);
    markSceneDirty();
    if (delegate_) {
        // The delegate may set the text itself; hand it a copy.
        const std::string copy = text_;
        delegate_->editBoxTextChanged(this, copy);
    }
}

void EditBox::typeText(const std::string& text) {
    if (text.empty()) {
        return;
    }
    beginEditing();
    changeText(text_ + text);
}

void EditBox::deleteBackward() {
    if (!isEditing() || text_.empty()) {
        return;
    }
    // Steps back over continuation bytes to the character's first byte, so é loses both its bytes
    // together.
    std::size_t end = text_.size() - 1;
    while (end > 0 && isContinuationByte(text_[end])) {
        --end;
    }
    changeText(text_.substr(0, end));
}

void EditBox::pressReturn() {
    if (!isEditing()) {
        return;
    }
    // The delegate may drop the last reference to this box during `endEditing`, and `delegate_` is
    // still read afterwards.
    RefPtr<EditBox> keep(this);
    endEditing();
    if (delegate_) {
        delegate_->editBoxReturn(this);
    }
}

EditBox::EditingHook& EditBox::editingHook() {
    static EditingHook hook;
    return hook;
}

void EditBox::draw(const DrawContext& context) const {
    drawFieldText(context, layout_, FieldText{text_, placeholder_, "", fontSize_, fontColor_},
                  getContentSize(), isEditing());
}

void EditBox::onExit() {
    // Leaving the scene closes the session, so the hook and delegate hear of it and `activeBox_`
    // does not stay on this box.
    endEditing();
    Widget::onExit();
}

}  // namespace engine
