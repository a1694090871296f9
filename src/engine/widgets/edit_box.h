#pragma once

#include <functional>
#include <string>

#include "engine/redraw.h"
#include "engine/render/cached_text_layout.h"
#include "engine/types.h"
#include "engine/widgets/widget.h"

namespace engine {

class EditBox;
class ImageView;

// Told what happens in an edit box. It must outlive the box or be unset.
class EditBoxDelegate {
  public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* /*box*/) {}
    virtual void editBoxEditingDidEnd(EditBox* /*box*/) {}
    virtual void editBoxTextChanged(EditBox* /*box*/, const std::string& /*text*/) {}
    virtual void editBoxReturn(EditBox* /*box*/) {}
};

// The platform's text entry. A click on it starts editing (the phone shows
// its keyboard, set up by the input mode, return type and capitalisation);
// the host then feeds typing through `typeText`, `deleteBackward` and
// `pressReturn`. One box edits at a time.
class EditBox : public Widget {
  public:
    enum class InputMode { Any, Numeric };
    enum class ReturnType { Default, Done };
    enum class Capitalisation { None, InitialCapsWord, AllCharacters };

    EditBox();
    ~EditBox() override;
    // `background` (a nine-slice picture; may be null, and is ignored when it
    // already has a parent) becomes a child that always covers the box.
    static EditBox* create(const Size& size, ImageView* background);

    void setContentSize(const Size& size) override;
    ImageView* getBackground() const { return background_; }

    // Setting the text from code tells the delegate nothing.
    void setText(const std::string& text) { assignAndMark(text_, text); }
    const std::string& getText() const { return text_; }
    void setPlaceHolder(const std::string& text) { assignAndMark(placeholder_, text); }
    const std::string& getPlaceHolder() const { return placeholder_; }
    // In characters (UTF-8); typing stops there. 0 means no limit.
    void setMaxLength(int length) { maxLength_ = length > 0 ? length : 0; }
    int getMaxLength() const { return maxLength_; }
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setReturnType(ReturnType type) { returnType_ = type; }
    ReturnType getReturnType() const { return returnType_; }
    void setCapitalisation(Capitalisation mode) { capitalisation_ = mode; }
    Capitalisation getCapitalisation() const { return capitalisation_; }
    void setFontSize(float size) { assignAndMark(fontSize_, size); }
    float getFontSize() const { return fontSize_; }
    void setFontColor(const Color4B& color) { assignAndMark(fontColor_, color); }
    const Color4B& getFontColor() const { return fontColor_; }
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // Editing. Starting a box ends the one that was editing.
    void beginEditing();
    void endEditing();
    bool isEditing() const { return activeBox_ == this; }
    static EditBox* getEditingBox() { return activeBox_; }
    // The host hears when a box starts (true) and stops (false) editing, to
    // show its keyboard or take text input. One hook; empty removes it.
    using EditingHook = std::function<void(EditBox* box, bool editing)>;
    static void setEditingHook(EditingHook hook) { editingHook() = std::move(hook); }
    // Host input (also for tests): appends text (starting editing when
    // needed) up to the maximum length; removes the last character; the
    // return key ends editing, then tells the delegate.
    void typeText(const std::string& text);
    void deleteBackward();
    void pressReturn();

    void onExit() override;
    void draw(const DrawContext& context) const override;

  protected:
    void handleClick() override { beginEditing(); }

  private:
    static EditBox* activeBox_;
    static EditingHook& editingHook();
    CachedTextLayout layout_;
    ImageView* background_ = nullptr;  // a child
    EditBoxDelegate* delegate_ = nullptr;
    std::string text_;
    std::string placeholder_;
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::Any;
    ReturnType returnType_ = ReturnType::Default;
    Capitalisation capitalisation_ = Capitalisation::None;
    float fontSize_ = 24;
    Color4B fontColor_;

    void changeText(std::string text);
};

}  // namespace engine
