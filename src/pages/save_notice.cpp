/*
 * Shows a storage failure as a dialog with two lines, what failed and why, and keeps isWaiting set
 * until the dialog's callback clears it. storeHadNoRoom answers for the store's last write only,
 * so a caller has to ask before it writes again.
 */
#include "pages/save_notice.h"

#include <string>

#include "app/main_scene.h"
#include "engine/settings_store.h"
#include "text/language_csv_reader.h"
#include "views/view_helpers.h"
#include "views/warnning_view.h"

namespace save_notice {

namespace {

constexpr const char* kLayout = "Public/SuccessPop.csb";

const char* textId(What what) {
    switch (what) {
        case What::TagsNotSaved:
            return "LogTagsNotSaved";
        case What::DeleteNotSaved:
            return "LogDeleteNotSaved";
        case What::ExportFailed:
            return "LogExportFailed";
    }
    // Every enumerator returns above; this covers a value outside the enum.
    return "LogTagsNotSaved";
}

}  // namespace

void show(What what, bool noRoom) {
    WarnningView* dialog = WarnningView::createWarnningView(kLayout);
    MainScene* scene = MainScene::getInstance();
    // Checked before isWaiting is set: leaving after that would keep the app busy with no dialog
    // whose closing could end it.
    if (dialog == nullptr || scene == nullptr) {
        return;
    }
    const LanguageCsvReader* language = LanguageCsvReader::getInstance();
    dialog->setTitle(language->getLanguageTextByID("LogNotSavedTitle"));
    dialog->setInfo(
        language->getLanguageTextByID(textId(what)) + "\n" +
        language->getLanguageTextByID(noRoom ? "LogReasonNoRoom" : "LogReasonUnavailable"));
    dialog->setCancelText("OK");
    scene->isWaiting = true;
    dialog->callBack = [](bool /*confirmed*/) { MainScene::getInstance()->isWaiting = false; };
    view_helpers::placeAtWindowCentre(dialog);
    scene->addChild(dialog, MainScene::kDialogZOrder);
}

bool storeHadNoRoom() {
    return engine::SettingsStore::getInstance()->lastWriteFailure() ==
           engine::SettingsStore::WriteFailure::NoRoom;
}

}  // namespace save_notice
