/*
 * Takes a dialog from its layout file to its answer. createWarnningView loads the node, and
 * initCsbNode fills in the default delete warning, translates the buttons and binds them to
 * answer. The texts can then be replaced and callBack set before the dialog is shown. A click
 * reaches answer, which passes the choice to callBack and removes the dialog. Whether the layout
 * has "Btn_Delete" decides if the other button says Cancel or OK.
 */
#include "views/warnning_view.h"

#include "app/layout_root.h"
#include "engine/widgets/button.h"
#include "text/language_csv_reader.h"
#include "views/dialog_titles.h"
#include "views/view_helpers.h"

namespace {
constexpr const char* kTitle = "Text_tITLE";
constexpr const char* kInfo = "Text_2";
constexpr const char* kCancel = "Btn_Cancel";
constexpr const char* kConfirm = "Btn_Delete";
}  // namespace

WarnningView* WarnningView::createWarnningView(const std::string& layoutFile) {
    // The cast passes a null node on and also gives null for a root of another class, so one check
    // covers both.
    auto* view =
        dynamic_cast<WarnningView*>(engine::LayoutLoader::getInstance()->createNode(layoutFile));
    if (view != nullptr) {
        view->initCsbNode();
    }
    return view;
}

void WarnningView::initCsbNode() {
    setName(kName);
    const LanguageCsvReader* language = LanguageCsvReader::getInstance();
    view_helpers::setLabelText(this, kTitle, language->getLanguageTextByID("Warning"));
    view_helpers::setLabelText(this, kInfo, language->getLanguageTextByID("DeleteWarnning"));
    // A dialog with one button only tells; its button acknowledges.
    view_helpers::setButtonTitle(
        this, kCancel,
        language->getLanguageTextByID(hasConfirmButton() ? "Cancel" : dialog_titles::kOkId));
    view_helpers::setButtonTitle(this, kConfirm, language->getLanguageTextByID("Delete"));
    if (auto* cancel = childNamed<engine::Button>(kCancel)) {
        cancel->addClickEventListener([this](engine::Node* /*sender*/) { answer(false); });
    }
    if (auto* confirm = childNamed<engine::Button>(kConfirm)) {
        confirm->addClickEventListener([this](engine::Node* /*sender*/) { answer(true); });
    }
    view_helpers::swallowAllTouches(this);
}

void WarnningView::answer(bool confirmed) {
    // The callback runs while the dialog is still shown and may itself close
    // it or open the next one.
    engine::RefPtr<WarnningView> keep(this);
    if (callBack) {
        // A copy is called because the callback may assign callBack anew, which would destroy the
        // function while it runs.
        const std::function<void(bool)> callback = callBack;
        callback(confirmed);
    }
    // If the callback has already removed the dialog, keep still holds it, so this call is made on
    // a live object.
    removeFromParentAndCleanup(true);
}

void WarnningView::onEnter() {
    engine::Node::onEnter();
    // Runs on each entry, so a button disabled earlier can be clicked when the dialog is shown
    // again.
    for (const char* name : {kCancel, kConfirm}) {
        if (auto* button = childNamed<engine::Button>(name)) {
            button->setEnabled(true);
        }
    }
}

void WarnningView::onExit() {
    engine::Node::onExit();
}

void WarnningView::setTitle(const std::string& text) {
    view_helpers::setLabelText(this, kTitle, text);
    // Visibility follows the text both ways: a title hidden by an empty text comes back with the
    // next one that is not empty.
    if (engine::Node* title = getChildByName(kTitle)) {
        title->setVisible(!text.empty());
    }
}

bool WarnningView::hasConfirmButton() const {
    return getChildByName(kConfirm) != nullptr;
}

void WarnningView::setNotice(const std::string& infoId) {
    const LanguageCsvReader* language = LanguageCsvReader::getInstance();
    setInfo(language->getLanguageTextByID(infoId));
    setTitle(language->getLanguageTextByID(dialog_titles::titleIdFor(infoId)));
    // Set again because setCancelText may have changed the button since initCsbNode; a dialog with
    // two buttons keeps its present text.
    if (!hasConfirmButton()) {
        setCancelText(language->getLanguageTextByID(dialog_titles::kOkId));
    }
    if (infoId == "SetSuccess") {
        resetBoard();
    }
}

void WarnningView::setInfo(const std::string& text) {
    view_helpers::setLabelText(this, kInfo, text);
}

void WarnningView::setCancelText(const std::string& text) {
    view_helpers::setButtonTitle(this, kCancel, text);
}

void WarnningView::resetBoard() {
    engine::Node* board = getChildByName("Board_1");
    engine::Node* replacement = getChildByName("btTemp");
    // Both must exist before anything moves, or the board would go with nothing to take its place.
    // A second call finds no "Board_1" and ends here.
    if (board == nullptr || replacement == nullptr) {
        return;
    }
    replacement->setPosition(board->getPosition());
    board->removeFromParentAndCleanup(true);
}
