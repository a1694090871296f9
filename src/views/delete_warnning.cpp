/*
 * Loads the delete dialog from its layout, spreads it over the window, fills in its texts and
 * turns a button click into an answer for callBack. The callback is read at the click, so it may
 * be set after initCsbNode has run.
 */
#include "views/delete_warnning.h"

#include "app/layout_root.h"
#include "engine/director.h"
#include "engine/layout/layout_loader.h"
#include "engine/widgets/button.h"
#include "text/language_csv_reader.h"
#include "views/view_helpers.h"
#include "views/warnning_view.h"

DeleteWarnning* DeleteWarnning::createWarnningView() {
    return loadLayoutRoot<DeleteWarnning>(kLayoutFile);
}

void DeleteWarnning::initCsbNode() {
    setName(WarnningView::kName);
    // The dialog is placed at the window's origin: it covers the whole
    // window, whatever its height, with its card in the middle.
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    setContentSize(window);
    engine::LayoutLoader::doLayout(this);

    engine::Node* board = getChildByName("Board2_2");
    if (board == nullptr) {
        return;
    }
    // Placed after doLayout, so that the layout pass does not have the last word on the card's
    // position.
    board->setPosition(window.width / 2, window.height / 2);
    const LanguageCsvReader* language = LanguageCsvReader::getInstance();
    view_helpers::setLabelText(board, "Text_tITLE", language->getLanguageTextByID("Warning"));
    view_helpers::setLabelText(board, "Text_2", language->getLanguageTextByID("DeleteWarnning"));
    const struct {
        const char* button;
        const char* textId;
        DeleteType answer;
    } choices[] = {
        {"Btn_DeleteAppData", "DeleteAppData", DeleteType::DeleteAppData},
        {"Btn_DeleteAll", "DeleteAll", DeleteType::DeleteAll},
        {"Btn_Cancel", "Cancel", DeleteType::Cancel},
    };
    for (const auto& choice : choices) {
        auto* button = board->childNamed<engine::Button>(choice.button);
        if (button == nullptr) {
            continue;
        }
        button->setTitleText(language->getLanguageTextByID(choice.textId));
        // Captured by value, since the listener outlives this loop and its local array.
        const DeleteType answerType = choice.answer;
        button->addClickEventListener(
            [this, answerType](engine::Node* /*sender*/) { answer(answerType); });
    }
}

void DeleteWarnning::answer(DeleteType type) {
    // The callback may itself remove the dialog; this reference keeps the object alive until the
    // function ends.
    engine::RefPtr<DeleteWarnning> keep(this);
    if (callBack) {
        // Called through a copy, so the callback may replace or clear callBack while it runs.
        const std::function<void(DeleteType)> callback = callBack;
        callback(type);
    }
    removeFromParentAndCleanup(true);
}
