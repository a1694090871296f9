/*
 * Checks the stored tag log against one list and shows how many animals were seen, which are
 * missing and how many tags are not on the list. Choosing a list, range or session changes one
 * field and calls run(), which fills result_ and ends in showResult() to redraw the page. The list
 * is kept by name and looked up at each use, while missing animals are kept as indices into it, so
 * listName_ must not change without a run(). run() also marks the list for the log, and endCheck()
 * takes the mark away.
 */
#include "pages/lists/list_check_layer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/layout_root.h"
#include "app/scene_control.h"
#include "engine/local_time.h"
#include "engine/settings_store.h"
#include "engine/widgets/button.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "pages/lists/animal_lists.h"
#include "pages/lists/import_report.h"
#include "pages/memory/csv_export.h"
#include "pages/memory/share_file.h"
#include "pages/memory/xlsx_export.h"
#include "pages/result_dialogs.h"
#include "text/language_csv_reader.h"
#include "views/view_helpers.h"

namespace {

const engine::Color4B kDarkText{51, 51, 51, 255};
const engine::Color4B kLightText{255, 255, 255, 255};
const engine::Color4B kVisualColour{34, 40, 48, 255};
const engine::Color4B kNumberColour{96, 104, 112, 255};

std::string text(const char* id) {
    return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
}

// The nodes below the range row, moved down while the session picker shows.
constexpr const char* kBelowRanges[] = {
    "Text_Seen",         "Text_Missing",        "Text_NotOnList",        "ListCheck_Seen",
    "ListCheck_Missing", "ListCheck_Strangers", "ListCheck_MissingHead", "Text_Empty",
};

engine::Button* buttonNamed(engine::Node* page, const char* name) {
    return page->childNamed<engine::Button>(name);
}

// The chosen range is the accent button, the other the light one.
void showChosen(engine::Button* button, bool chosen) {
    // The layout may lack a button; it is then passed over.
    if (button == nullptr) {
        return;
    }
    if (chosen) {
        button->loadTextures("images/btn_accent.png", "images/btn_accent_pressed.png", "");
        button->setTitleColor(kLightText);
    } else {
        button->loadTextures("images/btn_light.png", "images/btn_light_pressed.png", "");
        button->setTitleColor(kDarkText);
    }
}

engine::Text* addLabel(engine::Node* parent, const std::string& string, float fontSize,
                       const engine::Color4B& colour, bool bold) {
    engine::Text* label = engine::Text::create();
    if (label == nullptr) {
        return nullptr;
    }
    label->setString(string);
    label->setFontSize(fontSize);
    if (bold) {
        label->setFontName("Sans Bold");
    }
    label->setColor(colour);
    parent->addChild(label);
    return label;
}

}  // namespace

void ListCheckLayer::open(const std::string& listName) {
    if (auto* page = loadLayoutRoot<ListCheckLayer>(kLayoutFile)) {
        // A name that no list has is passed over, and the page opens on the list it picks itself.
        if (!listName.empty() && AnimalLists::getInstance()->findList(listName) != nullptr) {
            page->listName_ = listName;
            page->run();
        }
        SceneControl::getInstance()->jumpToLayer(page);
    }
}

void ListCheckLayer::initCsbNode() {
    RFLayer::initCsbNode();
    AnimalLists* lists = AnimalLists::getInstance();
    // The list checked last, else the one imported last.
    if (const AnimalList* marked = lists->markedList()) {
        listName_ = marked->name();
    } else if (!lists->lists().empty()) {
        listName_ = lists->lists().back().name();
    }
    view_helpers::setButtonTitle(this, "Btn_RangeToday", text("ListCheck_Today"));
    view_helpers::setButtonTitle(this, "Btn_RangeAll", text("ListCheck_All"));
    view_helpers::setButtonTitle(this, "Btn_RangeSession", text("ListCheck_Session"));
    view_helpers::setButtonTitle(this, "Btn_ExportMissing", text("ListCheck_Export"));
    view_helpers::setButtonTitle(this, "Btn_EndCheck", text("ListCheck_End"));
    if (auto* button = buttonNamed(this, "Btn_List")) {
        button->addClickEventListener([this](engine::Node*) { pickNextList(); });
    }
    if (auto* button = buttonNamed(this, "Btn_RangeToday")) {
        button->addClickEventListener(
            [this](engine::Node*) { setRange(list_check::Range::Today); });
    }
    if (auto* button = buttonNamed(this, "Btn_RangeAll")) {
        button->addClickEventListener([this](engine::Node*) { setRange(list_check::Range::All); });
    }
    if (auto* button = buttonNamed(this, "Btn_RangeSession")) {
        button->addClickEventListener(
            [this](engine::Node*) { setRange(list_check::Range::Session); });
    }
    if (auto* button = buttonNamed(this, "Btn_Session")) {
        button->addClickEventListener([this](engine::Node*) { pickNextSession(); });
    }
    // After the titles, since it shortens the one of Btn_RangeAll, and before run(), which needs
    // the sessions it loads.
    arrangeRanges();
    if (auto* button = buttonNamed(this, "Btn_ExportMissing")) {
        button->addClickEventListener([this](engine::Node*) { exportMissing(); });
    }
    if (auto* button = buttonNamed(this, "Btn_EndCheck")) {
        button->addClickEventListener([this](engine::Node*) { endCheck(); });
    }
    run();
}

void ListCheckLayer::pickNextList() {
    const std::vector<AnimalList>& lists = AnimalLists::getInstance()->lists();
    if (lists.empty()) {
        return;
    }
    auto at = std::find_if(lists.begin(), lists.end(),
                           [this](const AnimalList& list) { return list.name() == listName_; });
    // The end is tested first, so at + 1 is formed only from a real list. With A, B and C, B leads
    // to C, C back to A, and an unknown name to A.
    at = (at == lists.end() || at + 1 == lists.end()) ? lists.begin() : at + 1;
    listName_ = at->name();
    run();
}

// Loads the sessions and, if there are any, makes room for the session button between the other
// two. To be called once per page: it measures the gap between today and all, which afterwards
// spans the session button.
void ListCheckLayer::arrangeRanges() {
    sessions_ = session_store::all();
    auto* session = buttonNamed(this, "Btn_RangeSession");
    // Without sessions the row keeps its two ranges as the layout has them.
    if (sessions_.empty() || session == nullptr) {
        return;
    }
    // The running session, else the newest.
    sessionId_ = sessions_.back().id;
    if (const std::optional<LogSession> running = session_store::running()) {
        sessionId_ = running->id;
    }
    // Three ranges in the row of two: today, a session, all.
    auto* today = buttonNamed(this, "Btn_RangeToday");
    auto* all = buttonNamed(this, "Btn_RangeAll");
    if (today == nullptr || all == nullptr) {
        return;
    }
    // Positions are taken as centres. Buttons 280 wide at 150 and 450 reach from 10 to 590 with a
    // gap of 20, so three of (580 - 40) / 3 = 180 go to 100, 300 and 500.
    const float left = today->getPosition().x - today->getContentSize().width / 2;
    const float right = all->getPosition().x + all->getContentSize().width / 2;
    const float gap = all->getPosition().x - all->getContentSize().width / 2 -
                      (today->getPosition().x + today->getContentSize().width / 2);
    // Whole units: a nine-slice picture at a fractional edge shows a seam.
    const float width = std::floor((right - left - 2 * gap) / 3);
    const float height = today->getContentSize().height;
    engine::Button* row[] = {today, session, all};
    for (int i = 0; i < 3; ++i) {
        row[i]->setContentSize({width, height});
        row[i]->setPosition(left + width / 2 + static_cast<float>(i) * (width + gap),
                            today->getPosition().y);
    }
    session->setVisible(true);
    // The whole log in a word where the row has three.
    view_helpers::setButtonTitle(this, "Btn_RangeAll", text("ListCheck_AllShort"));
}

void ListCheckLayer::pickNextSession() {
    if (sessions_.empty()) {
        return;
    }
    // Newest first: each tap goes one session further back, then round.
    auto at = std::find_if(sessions_.rbegin(), sessions_.rend(),
                           [this](const LogSession& s) { return s.id == sessionId_; });
    // With sessions S1 to S3, S3 leads to S2, S2 to S1 and S1 back to S3; an id that is not found
    // starts at S3.
    at = (at == sessions_.rend() || at + 1 == sessions_.rend()) ? sessions_.rbegin() : at + 1;
    sessionId_ = at->id;
    run();
}

void ListCheckLayer::placeSessionRow(bool shown) {
    // The shift is relative to where the nodes are now, so a repeated call with the same state
    // must do nothing, or the page would creep.
    if (shown == sessionRowShown_) {
        return;
    }
    sessionRowShown_ = shown;
    const float shift = shown ? -kSessionRowShift : kSessionRowShift;
    for (const char* name : kBelowRanges) {
        if (engine::Node* node = getChildByName(name)) {
            node->setPosition(node->getPosition().x, node->getPosition().y + shift);
        }
    }
    // The missing list keeps its bottom and gives up the height.
    if (auto* view = childNamed<engine::ScrollView>("ScrollView_Missing")) {
        // shift is negative when the picker shows, so adding it takes height away, and hiding the
        // picker gives the same amount back.
        view->setContentSize({view->getContentSize().width, view->getContentSize().height + shift});
    }
    if (engine::Node* picker = getChildByName("Btn_Session")) {
        picker->setVisible(shown);
    }
}

void ListCheckLayer::setRange(list_check::Range range) {
    range_ = range;
    run();
}

void ListCheckLayer::run() {
    AnimalLists* lists = AnimalLists::getInstance();
    const AnimalList* list = lists->findList(listName_);
    // Cleared first, so that without a list the page shows zeros and not the last check.
    result_ = {};
    if (list != nullptr) {
        const std::vector<unsigned char> log =
            engine::SettingsStore::getInstance()->getDataForKey(csv_export::kStoredLogKey);
        // Read from the settings at each run, so reads stored since the last one count.
        const std::vector<TagData> reads = xlsx_export::tagsOfStoredLog(log.data(), log.size());
        list_check::Window window;
        const auto session = std::find_if(sessions_.begin(), sessions_.end(),
                                          [this](const auto& s) { return s.id == sessionId_; });
        // If no session matches, the window stays 0 to 0, which holds no time, so a session check
        // counts no reads and every animal is missing. The other ranges do not look at it.
        if (session != sessions_.end()) {
            window = {session->start, session->until()};
        }
        result_ = list_check::check(*list, reads, range_, engine::getLocalTime(), window);
        // The log marks the reads that are not on the list being checked.
        lists->setMarkedList(listName_);
    }
    showResult();
}

void ListCheckLayer::showResult() {
    // Looked up again by name, since setMarkedList() may call listeners between the lookup in
    // run() and this one.
    const AnimalList* list = AnimalLists::getInstance()->findList(listName_);
    view_helpers::setButtonTitle(
        this, "Btn_List",
        list != nullptr ? import_report::fill(text("ListCheck_ListName"), {list->name()})
                        : text("ListCheck_NoList"));
    showChosen(buttonNamed(this, "Btn_RangeToday"), range_ == list_check::Range::Today);
    showChosen(buttonNamed(this, "Btn_RangeAll"), range_ == list_check::Range::All);
    showChosen(buttonNamed(this, "Btn_RangeSession"), range_ == list_check::Range::Session);
    const bool bySession = range_ == list_check::Range::Session && !sessions_.empty();
    // Before fillMissingRows(), which sizes its content by the height this leaves the list.
    placeSessionRow(bySession);
    if (bySession) {
        const auto session = std::find_if(sessions_.begin(), sessions_.end(),
                                          [this](const auto& s) { return s.id == sessionId_; });
        view_helpers::setButtonTitle(
            this, "Btn_Session",
            session != sessions_.end()
                ? import_report::fill(text("ListCheck_SessionName"), {session->name})
                : std::string());
    }
    view_helpers::setLabelText(this, "Text_Seen", std::to_string(result_.seen));
    view_helpers::setLabelText(this, "Text_Missing", std::to_string(result_.missing.size()));
    view_helpers::setLabelText(this, "Text_NotOnList", std::to_string(result_.notOnList));
    // Stays empty while animals are missing, which clears an earlier hint.
    std::string empty;
    if (list == nullptr) {
        empty = text("ListCheck_NoListHint");
    } else if (result_.missing.empty()) {
        empty = text("ListCheck_NoneMissing");
    }
    view_helpers::setLabelText(this, "Text_Empty", empty);
    if (auto* button = buttonNamed(this, "Btn_ExportMissing")) {
        button->setEnabled(!result_.missing.empty());
    }
    fillMissingRows();
}

void ListCheckLayer::fillMissingRows() {
    auto* view = childNamed<engine::ScrollView>("ScrollView_Missing");
    const AnimalList* list = AnimalLists::getInstance()->findList(listName_);
    if (view == nullptr) {
        return;
    }
    view->removeAllChildren();
    if (list == nullptr) {
        return;
    }
    const float width = view->getContentSize().width;
    // At least as high as the view, so a few rows start at its top and not at its bottom. If rows
    // were 60 high, three in a view of 500 would give 500 and centres at 470, 410 and 350; ten
    // would give 600 and start at 570.
    const float height = std::max(view->getContentSize().height,
                                  kMissingRowHeight * static_cast<float>(result_.missing.size()));
    view->setInnerContainerSize({width, height});
    float y = height - kMissingRowHeight / 2;
    for (const std::uint32_t index : result_.missing) {
        const AnimalList::Animal& animal = list->animals()[index];
        std::string visual(list->visualId(animal));
        const std::string_view name = list->animalName(animal);
        if (!name.empty()) {
            // The dot stands only between two parts: "12" and "Bella" give "12 · Bella", while a
            // name without a visual ID stands alone.
            visual += visual.empty() ? "" : " · ";
            visual += name;
        }
        if (engine::Text* label = addLabel(view, visual, 30, kVisualColour, true)) {
            label->setAnchorPoint({0, 0.5f});
            label->setPosition(32, y);
            label->setContentSize({330, kMissingRowHeight});
            label->setName("Missing_Visual");
        }
        if (engine::Text* label =
                addLabel(view, tag_key::toText(animal.key), 30, kNumberColour, false)) {
            // Anchored at the right edge, so the numbers end 32 units from the border whatever
            // their width.
            label->setAnchorPoint({1, 0.5f});
            label->setPosition(width - 32, y);
            label->setName("Missing_Tag");
        }
        // Outside the label tests, so a label that could not be made leaves its place blank.
        y -= kMissingRowHeight;
    }
}

void ListCheckLayer::exportMissing() {
    const AnimalList* list = AnimalLists::getInstance()->findList(listName_);
    if (list == nullptr || result_.missing.empty()) {
        result_dialogs::showNoData();
        return;
    }
    // The tag number leads both the headers and the rows, so the list's own columns stay under
    // their headings.
    std::vector<std::string> headers{text("XlsxCol_TagNumber")};
    for (const std::string& header : list->headers()) {
        headers.push_back(header);
    }
    std::vector<std::vector<std::string>> rows;
    rows.reserve(result_.missing.size());
    for (const std::uint32_t index : result_.missing) {
        const AnimalList::Animal& animal = list->animals()[index];
        std::vector<std::string> row{tag_key::toText(animal.key)};
        for (std::string& cell : list->cells(animal)) {
            row.push_back(std::move(cell));
        }
        rows.push_back(std::move(row));
    }
    const std::string path = csv_export::savePath(kMissingFileName);
    // A table that could not be written is reported and not shared.
    if (!xlsx_export::writeTextTable(path, list->name(), headers, rows)) {
        result_dialogs::showMessage("ExportFailed");
        return;
    }
    ShareFile::ShareFileFile(path, [](bool /*shared*/) {});
}

void ListCheckLayer::endCheck() {
    // run() sets this mark; without clearing it the log would go on marking reads after the check.
    AnimalLists::getInstance()->setMarkedList("");
    SceneControl::getInstance()->jumpBack();
}
