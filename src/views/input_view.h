#pragma once

#include <functional>
#include <string>

#include "views/csb_reader.h"
#include "views/rf_layer.h"

namespace engine {
class Button;
class EditBox;
}  // namespace engine

// The number entry page ("Reader/Infos/InputView.csb"): a header "Top", an
// introduction "inputNode"/"title", the field "inputNode"/"input" turned
// into an edit box, and the send button "btnSend", usable exactly when the
// text is 1 to 16 digits with a value from 3 to 255. Sending hands the text
// to `_txtBack`; the page stays open until its back button is pressed.
class InputView : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<InputView>;
    using TextBack = std::function<void(std::string)>;
    static constexpr const char* kLayoutFile = "Reader/Infos/InputView.csb";
    static constexpr int kDefaultMaxLength = 16;
    static constexpr int kMinValue = 3;
    static constexpr int kMaxValue = 255;

    // One for every input page; set by the page that opens one.
    static TextBack _txtBack;

    void initCsbNode() override;

    void setTitle(const std::string& text);
    void setIntroduce(const std::string& text);
    void setDefaulTxt(const std::string& text);
    void setInputMaxLen(int length);

    void editBoxEditingDidBegin(engine::EditBox* /*box*/) override {}
    void editBoxEditingDidEnd(engine::EditBox* /*box*/) override {}
    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;

    engine::EditBox* getEditBox() const { return editBox_; }
    // Whether `text` may be sent: 1 to 16 digits, value 3 to 255.
    static bool isAcceptable(const std::string& text);

  private:
    void send();

    engine::EditBox* editBox_ = nullptr;  // a child of "inputNode"
    engine::Button* sendButton_ = nullptr;
};
