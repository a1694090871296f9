#include "pages/lists/import_report.h"

#include "app/main_scene.h"
#include "text/language_csv_reader.h"
#include "views/view_helpers.h"
#include "views/warnning_view.h"

namespace import_report {

namespace {

constexpr int kDialogZOrder = 2;

std::string text(const char* id) {
    return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
}

std::string reasonText(const list_import::SkippedLine& line) {
    const std::string number = std::to_string(line.line);
    switch (line.reason) {
        case list_import::SkipReason::NoTagNumber:
            return fill(text("ListImport_NoTag"), {number});
        case list_import::SkipReason::NotATagNumber:
            return fill(text("ListImport_BadTag"), {number, line.detail});
        case list_import::SkipReason::SameTagAs:
            return fill(text("ListImport_SameTag"), {number, std::to_string(line.otherLine)});
    }
    return {};
}

}  // namespace

std::string fill(std::string pattern, const std::vector<std::string>& values) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '0');
            if (index < values.size()) {
                out += values[index];
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string title(const AnimalLists::ImportReport& report) {
    return text(report.ok() ? "ListImport_Title" : "ListImport_FailedTitle");
}

std::string message(const AnimalLists::ImportReport& report) {
    using Outcome = AnimalLists::ImportReport::Outcome;
    switch (report.outcome) {
        case Outcome::Imported:
            break;
        case Outcome::Unreadable:
            return text("ListImport_Unreadable");
        case Outcome::TooLarge:
            return text("ListImport_TooLarge");
        case Outcome::NotText:
            return text("ListImport_NotText");
        case Outcome::NoTagColumn:
            return text("ListImport_NoTagColumn");
        case Outcome::NotSaved:
            return text("ListImport_NotSaved");
    }
    std::string out = fill(text(report.imported == 1 ? "ListImport_DoneOne" : "ListImport_Done"),
                           {std::to_string(report.imported), report.listName});
    if (report.replaced) {
        out += " " + text("ListImport_Replaced");
    }
    if (!report.skipped.empty()) {
        const char* skipped =
            report.skipped.size() == 1 ? "ListImport_SkippedOne" : "ListImport_Skipped";
        out += "\n" + fill(text(skipped), {std::to_string(report.skipped.size())});
        for (std::size_t i = 0; i < report.skipped.size() && i < kLinesNamed; ++i) {
            out += "\n" + reasonText(report.skipped[i]);
        }
        if (report.skipped.size() > kLinesNamed) {
            out += "\n" + fill(text("ListImport_More"),
                               {std::to_string(report.skipped.size() - kLinesNamed)});
        }
    }
    return out;
}

void show(const AnimalLists::ImportReport& report) {
    MainScene* scene = MainScene::getInstance();
    WarnningView* view = WarnningView::createWarnningView(kLayout);
    if (view == nullptr || scene == nullptr) {
        return;
    }
    // One dialog at a time: the report replaces whatever was open.
    scene->removeChildByName(WarnningView::kName);
    view->setTitle(title(report));
    view->setInfo(message(report));
    view->setCancelText("OK");
    view_helpers::placeAtWindowCentre(view);
    scene->addChild(view, kDialogZOrder);
}

}  // namespace import_report
