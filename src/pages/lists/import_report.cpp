/*
 * Turns an import report into text in the user's language and shows it in a dialog. show() takes
 * the wording from title() and message(), then lets fitToMessage() size the card around the text,
 * which works only once the text is set. A refused file gives one fixed text; a stored one gives
 * the count, then a line for each of the first skipped lines and a count of the rest. Numbers and
 * names enter the translated texts through fill(), which the list pages use too.
 */
#include "pages/lists/import_report.h"

#include <algorithm>

#include "app/main_scene.h"
#include "engine/widgets/text.h"
#include "text/language_csv_reader.h"
#include "views/dialog_titles.h"
#include "views/view_helpers.h"
#include "views/warnning_view.h"

namespace import_report {

namespace {

constexpr int kDialogZOrder = 2;

// The card around the message as its text needs, from one line up to the
// layout's room (which holds the count and every named reason): the title
// at the top, the button under the text, the margins as in the layout.
void fitToMessage(WarnningView* view) {
    auto* card = view->getChildByName("Card");
    auto* title = view->getChildByName("Text_tITLE");
    auto* message = view->childNamed<engine::Text>("Text_2");
    auto* button = view->getChildByName("Btn_Cancel");
    if (card == nullptr || title == nullptr || message == nullptr || button == nullptr) {
        return;
    }
    // All distances are measured before anything moves, taking the card and text positions as
    // their centres. Say the card is centred at 500 and 400 high, the text room is 200 high at
    // 500, the title is at 660 and the button at 350: the title lies 40 and the text 100 below the
    // top, the button 50 below the text and 50 above the bottom. Text 40 high then gives a card of
    // 100 + 40 + 50 + 50 = 240.
    const engine::Size room = message->getContentSize();
    const engine::TextLayout& layout = message->getTextLayout();
    // std::clamp needs a lower bound no greater than the upper one, so the layout's text room must
    // hold at least one line.
    const float needed = std::clamp(layout.size.height, layout.lineHeight, room.height);
    const float cardTop = card->getPosition().y + card->getContentSize().height / 2;
    const float titleBelowTop = cardTop - title->getPosition().y;
    const float textBelowTop = cardTop - (message->getPosition().y + room.height / 2);
    const float buttonBelowText =
        message->getPosition().y - room.height / 2 - button->getPosition().y;
    const float bottomMargin =
        button->getPosition().y - (card->getPosition().y - card->getContentSize().height / 2);
    const float height = textBelowTop + needed + buttonBelowText + bottomMargin;
    // The card stays centred where the layout centres it.
    const float top = card->getPosition().y + height / 2;
    card->setContentSize({card->getContentSize().width, height});
    title->setPosition(title->getPosition().x, top - titleBelowTop);
    message->setContentSize({room.width, needed});
    message->setPosition(message->getPosition().x, top - textBelowTop - needed / 2);
    button->setPosition(button->getPosition().x, top - textBelowTop - needed - buttonBelowText);
}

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
        // A placeholder is one digit in braces; one without a value stays as written, so "{0} of
        // {1}" with just "3" gives "3 of {1}". Inserted values are not scanned again, so a list
        // named "{1}" keeps its name.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
            const auto index = static_cast<std::size_t>(pattern[i + 1] - '0');
            if (index < values.size()) {
                out += values[index];
                // Two here and one from the loop step over the three characters.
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
        // With six lines skipped, four are named and this says 2; with four it is left out.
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
    // Tested before anything is removed, so a failure leaves an open dialog in place.
    if (view == nullptr || scene == nullptr) {
        return;
    }
    // One dialog at a time: the report replaces whatever was open.
    scene->removeChildByName(WarnningView::kName);
    view->setTitle(title(report));
    view->setInfo(message(report));
    view->setCancelText(text(dialog_titles::kOkId));
    fitToMessage(view);
    view_helpers::placeAtWindowCentre(view);
    // Added after the removal by name, so the removal cannot take the new dialog.
    scene->addChild(view, kDialogZOrder);
}

}  // namespace import_report
