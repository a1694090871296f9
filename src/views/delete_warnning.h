#pragma once

#include <cstdint>
#include <functional>

#include "engine/node.h"
#include "views/csb_reader.h"

// The answers of the delete-choice dialog.
enum class DeleteType : std::int32_t {
    Cancel = 0,         // "Btn_Cancel"
    DeleteAppData = 1,  // "Btn_DeleteAppData": the app's list only
    DeleteAll = 2,      // "Btn_DeleteAll": the scanner's memory as well
};

// The dialog that asks what to delete ("LOG/DeleteWarnning.csb"). Its texts
// and buttons sit in the card "Board2_2". It names itself "WARNNING_action";
// a click calls `callBack` with the answer and then closes the dialog. The
// layout's full-window backdrop keeps touches from the page behind it.
class DeleteWarnning : public engine::Node {
  public:
    using CsbReader = CsbReaderFor<DeleteWarnning>;
    static constexpr const char* kLayoutFile = "LOG/DeleteWarnning.csb";

    // Null when the layout is missing or its root is not a DeleteWarnning.
    static DeleteWarnning* createWarnningView();

    virtual void initCsbNode();

    std::function<void(DeleteType)> callBack;

  private:
    void answer(DeleteType type);
};
