#pragma once

#include <functional>
#include <string>

#include "engine/node.h"
#include "views/csb_reader.h"

// A message dialog: title "Text_tITLE", message "Text_2", a cancel button
// "Btn_Cancel" and an optional confirm button "Btn_Delete". Its look is the
// layout file it is made from. It names itself "WARNNING_action", so a page
// can close whatever dialog is open by removing that child of the main
// scene; a click calls `callBack` (true: confirm, false: cancel) and then
// closes the dialog. While it is shown it takes every touch.
class WarnningView : public engine::Node {
  public:
    using CsbReader = CsbReaderFor<WarnningView>;
    static constexpr const char* kName = "WARNNING_action";

    // The dialog of `layoutFile`, not yet added anywhere; null when the file
    // is missing or its root is not a WarnningView.
    static WarnningView* createWarnningView(const std::string& layoutFile);

    void onEnter() override;
    void onExit() override;
    virtual void initCsbNode();

    // An empty title hides the title line instead of leaving it blank.
    void setTitle(const std::string& text);
    void setInfo(const std::string& text);
    void setCancelText(const std::string& text);
    // Puts the picture "btTemp" where "Board_1" is and removes "Board_1".
    void resetBoard();
    // A notice for the message of id `infoId`: the message, the title that
    // says what happened, "OK" on a one-button dialog; a success also gets
    // the check mark picture.
    void setNotice(const std::string& infoId);
    bool hasConfirmButton() const;

    std::function<void(bool)> callBack;

  private:
    void answer(bool confirmed);
};
