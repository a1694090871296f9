/*
 * Builds the message shown after the settings store had to recover, from the store's last recovery
 * record and the language table. The dialog goes on the main scene and holds its busy flag until
 * the dialog's callback clears it.
 */
#include "app/store_notice.h"

#include <string>

#include "app/main_scene.h"
#include "engine/settings_store.h"
#include "pages/memory/csv_export.h"
#include "pages/memory/download_progress.h"
#include "text/language_csv_reader.h"
#include "views/dialog_titles.h"
#include "views/view_helpers.h"
#include "views/warnning_view.h"

namespace {

constexpr const char* kDialogLayout = "Public/SuccessPop.csb";

// The language table's text with "{0}" standing for the number.
std::string withCount(std::string pattern, std::size_t count) {
    const std::string number = download_progress::groupedNumber(static_cast<long long>(count));
    // The search resumes behind the inserted number, so the text just put in is not scanned again:
    // "{0} of {0}" with 12 gives "12 of 12".
    for (std::size_t at = pattern.find("{0}"); at != std::string::npos;
         at = pattern.find("{0}", at + number.size())) {
        pattern.replace(at, 3, number);
    }
    return pattern;
}

}  // namespace

// True only when the dialog was put on the scene; false leaves the busy flag untouched.
bool showStoreRecoveryNotice(MainScene* scene, std::optional<std::size_t> keptRecords) {
    const engine::StoreRecovery& recovery = engine::SettingsStore::getInstance()->getLastRecovery();
    if (scene == nullptr || !recovery.happened) {
        return false;
    }
    WarnningView* dialog = WarnningView::createWarnningView(kDialogLayout);
    if (dialog == nullptr) {
        return false;
    }
    const auto records = recovery.records.find(csv_export::kStoredLogKey);
    // The caller's count wins even when it is 0; next comes the count the recovery noted for the
    // stored log, and 0 if it has none.
    const std::size_t kept = keptRecords                         ? *keptRecords
                             : records != recovery.records.end() ? records->second.kept
                                                                 : 0;
    const LanguageCsvReader* language = LanguageCsvReader::getInstance();
    // A file deleted or replaced under the app lost nothing: it says so.
    dialog->setTitle(language->getLanguageTextByID(recovery.fileGone ? "StoreFileGoneTitle"
                                                                     : "StoreDamagedTitle"));
    dialog->setInfo(
        language->getLanguageTextByID(recovery.fileGone ? "StoreFileGone" : "StoreDamaged") + "\n" +
        withCount(language->getLanguageTextByID("StoreTagsKept"), kept));
    dialog->setCancelText(language->getLanguageTextByID(dialog_titles::kOkId));
    // Set only after the dialog exists, since an earlier return with the flag up would leave the
    // tabs ignoring clicks.
    scene->isWaiting = true;
    dialog->callBack = [](bool) { MainScene::getInstance()->isWaiting = false; };
    view_helpers::placeAtWindowCentre(dialog);
    // MainScene::reset finds dialogs by this z-order.
    scene->addChild(dialog, MainScene::kDialogZOrder);
    return true;
}
