#include "views/export_choice.h"

#include "app/main_scene.h"
#include "engine/widgets/button.h"
#include "text/language_csv_reader.h"
#include "views/view_helpers.h"
#include "views/warnning_view.h"

namespace export_choice {

namespace {

constexpr int kDialogZOrder = 2;

std::string text(const char* id) {
    return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
}

void bindChoice(WarnningView* view, const char* buttonName, Kind kind,
                const std::function<void(Kind)>& chosen) {
    auto* button = view->childNamed<engine::Button>(buttonName);
    if (button == nullptr) {
        return;
    }
    button->addClickEventListener([view, kind, chosen](engine::Node* /*sender*/) {
        // Gone before the export runs, so a message the export shows is
        // the only dialog open.
        view->removeFromParentAndCleanup(true);
        if (chosen) {
            chosen(kind);
        }
    });
}

}  // namespace

void show(std::function<void(Kind)> chosen) {
    WarnningView* view = WarnningView::createWarnningView(kLayout);
    if (view == nullptr) {
        return;
    }
    view->setTitle(text("ExportChoice_Title"));
    view->setInfo(text("ExportChoice_Info"));
    // Not a notice: its third button cancels, it does not acknowledge.
    view->setCancelText(text("Cancel"));
    view_helpers::setButtonTitle(view, "Btn_ExportXlsx", text("ExportChoice_Xlsx"));
    view_helpers::setButtonTitle(view, "Btn_ExportCsv", text("ExportChoice_Csv"));
    bindChoice(view, "Btn_ExportXlsx", Kind::Spreadsheet, chosen);
    bindChoice(view, "Btn_ExportCsv", Kind::Csv, chosen);
    view_helpers::placeAtWindowCentre(view);
    MainScene::getInstance()->addChild(view, kDialogZOrder);
}

}  // namespace export_choice
