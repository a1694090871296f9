/*
 * Adds repeat marks, fever alerts, counts and a filter bar to the log page, around the list given
 * to attach(). A load runs loadStarting(), rowsLoaded() for batches from the oldest on, then
 * loadFinished(); live reads come in through liveRowAdded(), removals through rowsRemoved(). Three
 * tallies run side by side: `repeats_` for the whole log, `shownAnimals_` for the filtered rows,
 * `sessionAnimals_` for the running session. Chips and search text build a new filter for
 * setFilter(), which finds the rows and refreshes the counts. Marks go by row index, so they hold
 * only while `repeats_` has counted as many rows as the list has.
 */
#include "pages/log/log_field_tools.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "engine/director.h"
#include "engine/layout/layout_loader.h"
#include "engine/local_time.h"
#include "engine/string_format.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/text.h"
#include "pages/lists/list_check_chip.h"
#include "pages/log/alert_signal.h"
#include "pages/log/log_row_marks.h"
#include "pages/log/log_texts.h"
#include "pages/log/read_time.h"
#include "pages/memory/download_progress.h"
#include "text/language_csv_reader.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"
#include "views/new_rows_pill.h"
#include "views/toast.h"

namespace {

constexpr const char* kChipNormal = "images/btn_light.png";
constexpr const char* kChipNormalPressed = "images/btn_light_pressed.png";
constexpr const char* kChipChosen = "images/btn_accent.png";
constexpr const char* kChipChosenPressed = "images/btn_accent_pressed.png";
constexpr engine::Color4B kInk{51, 51, 51, 255};
constexpr engine::Color4B kOnAccent{255, 255, 255, 255};
constexpr std::size_t kMaxSearchDigits = 16;
constexpr float kSmallestCountsFontSize = 18.0f;

// Searches depth first, so the first match in child order wins; `node` itself is not compared. A
// null `node` gives null, so one lookup can feed the next without a test between.
engine::Node* findBelow(engine::Node* node, const char* name) {
    if (node == nullptr) {
        return nullptr;
    }
    for (engine::Node* child : node->getChildren()) {
        if (child->getName() == name) {
            return child;
        }
        if (engine::Node* found = findBelow(child, name)) {
            return found;
        }
    }
    return nullptr;
}

std::string grouped(std::size_t value) {
    return download_progress::groupedNumber(static_cast<long long>(value));
}

// Textures and label colour change together, as the dark ink belongs to the light button and white
// to the accent one. A chip the layout does not have is passed over.
void setChip(engine::Node* bar, const char* name, bool chosen) {
    auto* chip = dynamic_cast<engine::Button*>(findBelow(bar, name));
    if (chip == nullptr) {
        return;
    }
    chip->loadTextures(chosen ? kChipChosen : kChipNormal,
                       chosen ? kChipChosenPressed : kChipNormalPressed, "");
    for (engine::Node* child : chip->getChildren()) {
        if (auto* label = dynamic_cast<engine::Text*>(child)) {
            label->setColor(chosen ? kOnAccent : kInk);
        }
    }
}

}  // namespace

// `running_` is a copy of the stored session: when a session starts or ends, sessionsChanged() has
// to be called, or the counts go on with the old one.
LogFieldTools::LogFieldTools()
    : settings_(LogToolsSettings::load()), running_(session_store::running()) {
    // Set before any row is counted; changing either later means counting the log again, as
    // reloadSettings() does.
    repeats_.setWindow(settings_.repeatWindow);
    repeats_.setKeepsMarks(settings_.marksRepeats());
}

LogFieldTools::~LogFieldTools() {
    // The page's children outlive its members by a moment: nothing of them
    // may call back into this.
    if (list_ != nullptr) {
        list_->setRowDecorator(nullptr);
    }
    if (searchField_ != nullptr) {
        searchField_->setDelegate(nullptr);
    }
}

void LogFieldTools::attach(engine::Node* page, MyScrollView* list) {
    page_ = page;
    list_ = list;
    if (list_ != nullptr) {
        listHeight_ = list_->getContentSize().height;
        list_->setRowDecorator([this](LOGItem* row, std::size_t index) { decorate(row, index); });
        // Row i of the log: while a long log comes in, the older rows wait
        // in the list below the ones shown, and go first.
        repeats_.setRows([list](std::size_t row) -> const TagData* {
            // Numbers run through the waiting rows first: with 100 of them, row 99 is the last one
            // waiting and row 100 the first in the list. Both spans are asked for anew on each
            // call, since rows move between them during a load.
            const std::span<const TagItem> older = list->getOlderRows();
            const std::span<const TagItem> rows = std::as_const(*list).getTagItems();
            if (row < older.size()) {
                return &older[row].tag;
            }
            row -= older.size();
            return row < rows.size() ? &rows[row].tag : nullptr;
        });
        repeats_.setWindow(settings_.repeatWindow);
    }
    // The list's hooks above work without a page; everything below needs the page's nodes.
    if (page_ == nullptr) {
        return;
    }
    engine::Node* top = page_->getChildByName("TOP");
    counts_ = dynamic_cast<engine::Text*>(findBelow(top, "Label_LogCounts"));
    noMatch_ = page_->getChildByName("Label_NoMatch");
    searchButton_ = dynamic_cast<engine::Button*>(findBelow(top, "Btn_search"));
    if (searchButton_ != nullptr) {
        searchButton_->addClickEventListener([this](engine::Node* /*sender*/) {
            if (filterOpen_) {
                closeFilter();
            } else {
                // Called before openFilter() saves the scroll position and shortens the list, so
                // it still meets the list at full height.
                if (beforeFilter_) {
                    beforeFilter_();
                }
                openFilter();
            }
        });
    }

    filterBar_ = engine::LayoutLoader::getInstance()->createNode(kFilterBarLayout);
    // Without the bar's layout the log works on unfiltered: openFilter() and updateChips() return
    // at once on a null bar.
    if (filterBar_ == nullptr) {
        return;
    }
    filterBar_->setVisible(false);
    // Above the list, below the header band and any dialog.
    page_->addChild(filterBar_, 1);
    if (engine::Node* slot = findBelow(filterBar_, "SearchFieldSlot")) {
        auto* background = engine::ImageView::create();
        background->setImage("images/btn_fill.png");
        background->setNineSlice(true);
        background->setCapInsets({20, 20, 20, 20});
        searchField_ = engine::EditBox::create(slot->getContentSize(), background);
        if (searchField_ != nullptr) {
            searchField_->setName("SearchField");
            searchField_->setAnchorPoint({0, 0});
            searchField_->setPosition(0, 0);
            searchField_->setInputMode(engine::EditBox::InputMode::Numeric);
            searchField_->setReturnType(engine::EditBox::ReturnType::Done);
            searchField_->setMaxLength(static_cast<int>(kMaxSearchDigits));
            searchField_->setFontSize(32);
            searchField_->setFontColor(kInk);
            searchField_->setDelegate(this);
            slot->addChild(searchField_);
        }
    }
    const struct {
        const char* name;
        std::function<void()> action;
    } chips[] = {
        {"Chip_FDXA", [this] { toggleKind(&LogFilter::fdxA); }},
        {"Chip_FDXB", [this] { toggleKind(&LogFilter::fdxB); }},
        {"Chip_Temperature", [this] { toggleKind(&LogFilter::withTemperature); }},
        {"Chip_Today", [this] { togglePeriod(LogFilter::Period::Today); }},
        {"Chip_SevenDays", [this] { togglePeriod(LogFilter::Period::SevenDays); }},
        {"Chip_Session", [this] { toggleSession(); }},
        {"Btn_ClearFilter",
         [this] {
             // The field is emptied along with the filter, so that the digits shown and the digits
             // searched for stay the same.
             if (searchField_ != nullptr) {
                 searchField_->setText("");
             }
             setFilter(LogFilter{});
         }},
    };
    for (const auto& chip : chips) {
        // Each listener gets its own copy of the action, because `chips` is gone once attach()
        // returns.
        if (auto* button = dynamic_cast<engine::Button*>(findBelow(filterBar_, chip.name))) {
            button->addClickEventListener(
                [action = chip.action](engine::Node* /*sender*/) { action(); });
        }
    }
    list_check_chip::attach(filterBar_, searchField_);
    updateChips();
}

// --- Rows ---

void LogFieldTools::loadStarting(std::size_t records) {
    // The pass counts the log from its oldest row; rows counted before it
    // (a live tag over the first rows shown) are counted again in order.
    // Every record may be another animal: the table takes its room once
    // rather than growing through the pass, and gives back the rest after.
    repeats_.clear();
    repeats_.reserve(records);
    loading_ = true;
    // A request left from before is met by the pass itself; only changes made during the pass set
    // this again.
    countAgain_ = false;
}

// Batches must come in log order, oldest first, because a mark depends on the reads before it. The
// session's tally is filled in the same pass, which spares a second walk over the log.
void LogFieldTools::rowsLoaded(const std::vector<TagData>& tags) {
    repeats_.addRows(tags);
    if (running_) {
        for (const TagData& tag : tags) {
            countSessionRead(tag);
        }
    }
}

// There is no upper bound, as the session is still running. The start itself counts: with a start
// of 1000, a read at 1000 is taken and one at 999 is not.
void LogFieldTools::countSessionRead(const TagData& tag) {
    if (running_ && read_time::secondsOf(tag) >= running_->start) {
        ++sessionReads_;
        sessionAnimals_.add(tag);
    }
}

void LogFieldTools::loadFinished() {
    // Must be cleared before countAllRows() below, which only notes a request while a load is on.
    loading_ = false;
    if (list_ != nullptr) {
        const std::span<const TagItem> rows = std::as_const(*list_).getTagItems();
        if (countAgain_ || repeats_.reads() > rows.size()) {
            // A log refused whole leaves the list without rows: so are the
            // marks. Rows changed while it came in are counted anew.
            countAllRows();
            // The session's tally was filled during the same pass, so it is made anew as well.
            sessionsChanged();
        } else {
            // Tags read live meanwhile went above the rows counted.
            for (std::size_t row = repeats_.reads(); row < rows.size(); ++row) {
                // Goes to the repeat map alone, because liveRowAdded() has already given these
                // reads to the session. With 500 rows counted and 503 in the list, rows 500 to 502
                // are added.
                repeats_.addRow(rows[row].tag);
            }
        }
    }
    countAgain_ = false;
    repeats_.done();
    updateCounts();
}

// Walks the whole list, except during a load, when it leaves the work to loadFinished().
void LogFieldTools::countAllRows() {
    if (list_ == nullptr) {
        return;
    }
    if (loading_) {
        // The rows in the list are not yet the log's: once they are.
        countAgain_ = true;
        return;
    }
    repeats_.rebuild(std::as_const(*list_).getTagItems());
}

// Call once for each live read, after the list has taken the row: the read is looked up as the
// list's last item.
void LogFieldTools::liveRowAdded() {
    if (list_ == nullptr || list_->getTagItemCount() == 0) {
        return;
    }
    const std::size_t index = list_->getTagItemCount() - 1;
    const TagData& tag = list_->getTagItems()[index].tag;
    // While a long log comes in, its marks wait for its older rows.
    ReadMark mark;
    if (!loading_) {
        // The map has to hold exactly the rows before this one, so that addRow() counts it as row
        // `index`. A new row 7 needs 7 reads counted; if the map is out of step, those seven are
        // counted again first.
        if (repeats_.reads() != index) {
            repeats_.rebuild(std::as_const(*list_).getTagItems().first(index));
        }
        mark = repeats_.addRow(tag);
    }
    countSessionRead(tag);
    if (isFiltered()) {
        if (matchesFilter(tag, filter_, context())) {
            // The tally and the list's shown rows grow together, so the header's animals and reads
            // describe the same rows. A read the filter rejects is still in the log's own counts.
            shownAnimals_.add(tag);
            list_->appendShownRow(static_cast<std::uint32_t>(index));
        }
    }
    updateCounts();
    updateNoMatch();

    const bool feverRead = settings_.feverAlert && fever::isFever(tag, settings_.feverThreshold());
    // One alert a read at most: a repeat goes first, and a fever in the same read then shows only
    // as the row's badge.
    if (settings_.alertsRepeats() && mark.isRepeat()) {
        alert(log_texts::withValues(
            log_texts::text("RepeatAlert"),
            {repeat_text::clockOf(mark.firstAt), std::to_string(mark.count)}));
    } else if (feverRead) {
        alert(log_texts::withValues(
            log_texts::text("FeverAlert"),
            {engine::formatString("%.1f", static_cast<double>(tag.temperature)),
             tag.temperatureUnit == 1 ? "\u00b0F" : "\u00b0C"}));
    }
}

void LogFieldTools::rowsRemoved() {
    if (list_ == nullptr) {
        return;
    }
    // The tallies are made anew from the rows left, not taken down read by read.
    countAllRows();
    sessionsChanged();
    // Removing rows ended the list's index: the filter finds its rows anew.
    if (isFiltered()) {
        applyFilter(filter_);
    }
    updateCounts();
    updateNoMatch();
}

void LogFieldTools::selectionChanged(bool selecting) {
    selecting_ = selecting;
    // The select-all button takes the search button's place meanwhile.
    if (searchButton_ != nullptr) {
        searchButton_->setVisible(!selecting);
    }
}

void LogFieldTools::reloadSettings() {
    const LogToolsSettings previous = settings_;
    settings_ = LogToolsSettings::load();
    // Counting again walks the whole log, so it is done only when the marks' settings changed or
    // the map is out of step with the list. A new fever threshold needs no count, because
    // decorate() tests the row's own temperature.
    if (previous.repeatWindow != settings_.repeatWindow ||
        previous.marksRepeats() != settings_.marksRepeats() || list_ == nullptr ||
        repeats_.reads() != list_->getTagItemCount()) {
        repeats_.setWindow(settings_.repeatWindow);
        repeats_.setKeepsMarks(settings_.marksRepeats());
        countAllRows();
    }
    if (list_ != nullptr) {
        // Rows in view are made again with the new marks, at the same place.
        const engine::Vec2 place = list_->getInnerContainerPosition();
        list_->resetInnerS();
        list_->stopAutoScroll();
        // Set last, with any scroll stopped, since one still running would carry the rows away
        // from this place.
        list_->setInnerContainerPosition(place);
    }
    updateCounts();
}

void LogFieldTools::decorate(LOGItem* row, std::size_t index) const {
    // While a long log comes in newest first, the marks (counted oldest
    // first) do not match the rows' places yet: no badge rather than a wrong one.
    const bool marksInStep =
        list_ != nullptr && !loading_ && repeats_.reads() == list_->getTagItemCount();
    // `index` has to be the row's place in the whole log, also under a filter, because markOf()
    // goes by that numbering.
    if (settings_.marksRepeats() && marksInStep) {
        log_row_marks::showRepeat(row, repeats_.markOf(index));
    }
    // Fever depends on this row alone, so its badge can show during a load too.
    if (settings_.feverAlert && fever::isFever(row->getTagData(), settings_.feverThreshold())) {
        log_row_marks::showFever(row);
    }
}

// --- Counts ---

std::size_t LogFieldTools::shownAnimals() const {
    return isFiltered() ? shownAnimals_.animals() : repeats_.animals();
}

std::string LogFieldTools::countsText() const {
    const std::size_t reads = list_ != nullptr ? list_->getShownRowCount() : 0;
    // The session's counts cover its reads in the whole log, so a filter puts them aside for the
    // counts of the rows it shows.
    if (running_ && !isFiltered()) {
        const std::size_t animals = sessionAnimals_.animals();
        // No animals takes the plural text; one animal read once takes "OneEach", one animal read
        // four times "OneAnimal".
        const char* id = animals != 1         ? "SessionHeaderCounts"
                         : sessionReads_ == 1 ? "SessionHeaderCountsOneEach"
                                              : "SessionHeaderCountsOneAnimal";
        return log_texts::withValues(log_texts::text(id),
                                     {running_->name, grouped(animals), grouped(sessionReads_)});
    }
    // One animal or one read is counted in the singular ("1 animal").
    const std::size_t animals = shownAnimals();
    const char* id = animals != 1 ? "LogCounts"
                     : reads == 1 ? "LogCountsOneEach"
                                  : "LogCountsOneAnimal";
    return log_texts::withValues(log_texts::text(id), {grouped(animals), grouped(reads)});
}

void LogFieldTools::updateCounts() {
    if (counts_ == nullptr) {
        return;
    }
    // A running session shows its counts even while the log is empty.
    const bool any = (list_ != nullptr && list_->getTagItemCount() > 0) || running_.has_value();
    counts_->setVisible(any);
    if (any) {
        counts_->setString(countsText());
        fitCountsToTwoLines();
    }
}

void LogFieldTools::fitCountsToTwoLines() {
    // The band beside the header's actions holds two lines: a longer text
    // (a session's counts in French) gets smaller type rather than a third.
    if (countsFontSize_ == 0) {
        // The layout's own size, kept the first time, so that every text starts from it and a
        // shorter one gets the full size back.
        countsFontSize_ = counts_->getFontSize();
    }
    // The lines the text itself asks for, one more than its line breaks; more than that in the
    // layout means that it wrapped.
    const std::size_t lines =
        1 + static_cast<std::size_t>(
                std::count(counts_->getString().begin(), counts_->getString().end(), '\n'));
    // From 26 this tries 26, 24, 22, 20 and 18. A size must be set before its layout can be
    // measured, and if none fits, the last one tried stays.
    for (float size = countsFontSize_; size >= kSmallestCountsFontSize; size -= 2) {
        counts_->setFontSize(size);
        if (counts_->getTextLayout().lines.size() <= lines) {
            return;
        }
    }
}

void LogFieldTools::updateNoMatch() {
    if (noMatch_ != nullptr) {
        // An empty log does not count as "no match": the label is for rows that exist and all fail
        // the filter.
        noMatch_->setVisible(isFiltered() && list_ != nullptr && list_->getTagItemCount() > 0 &&
                             list_->getShownRowCount() == 0);
    }
}

// --- Search and filters ---

FilterContext LogFieldTools::context() const {
    FilterContext context;
    if (today_) {
        context.today = today_();
    } else {
        // The local date, so "today" changes at the phone's own midnight.
        const engine::LocalTime now = engine::getLocalTime();
        context.today = read_time::daysOf(now.year, now.month, now.day);
    }
    return context;
}

bool LogFieldTools::isFiltered() const {
    // The filter, not the list's index: removing rows ends the index, and
    // the filter then finds its rows again.
    return list_ != nullptr && filter_.isActive();
}

void LogFieldTools::openFilter() {
    // Opening twice would save the shortened height as the full one and move the pill down again.
    if (filterOpen_ || list_ == nullptr || filterBar_ == nullptr) {
        return;
    }
    filterOpen_ = true;
    placeBeforeFilter_ = list_->getInnerContainerPosition();
    // The bar takes the top of the list's room; the list keeps its place
    // at the bottom of the page.
    const engine::Size size = list_->getContentSize();
    listHeight_ = size.height;
    list_->setContentSize({size.width, std::max(0.0f, size.height - kFilterBarHeight)});
    // Uses the height just set: a list at y 100 that went from 900 to 700 high puts the bar at
    // 800.
    filterBar_->setPosition(list_->getPosition().x,
                            list_->getPosition().y + list_->getContentSize().height);
    filterBar_->setVisible(true);
    movePill(-kFilterBarHeight);
    LanguageCsvReader::getInstance()->resetLanguageInsert(filterBar_);
    updateChips();
    if (searchField_ != nullptr) {
        // Read at each opening, so a language changed in the meantime shows.
        searchField_->setPlaceHolder(log_texts::text("SearchPlaceholder"));
    }
}

void LogFieldTools::closeFilter() {
    if (!filterOpen_ || list_ == nullptr) {
        return;
    }
    filterOpen_ = false;
    if (searchField_ != nullptr) {
        // Comes before the filter is reset below, so that a text change reported by these calls
        // cannot bring old digits back.
        if (searchField_->isEditing()) {
            searchField_->endEditing();
        }
        searchField_->setText("");
    }
    // Never null here, as openFilter() sets `filterOpen_` only when there is a bar.
    filterBar_->setVisible(false);
    movePill(kFilterBarHeight);
    filter_ = LogFilter{};
    list_->setContentSize({list_->getContentSize().width, listHeight_});
    list_->showAllRows();
    if (!list_->isShowingSubset()) {
        list_->resetInnerS();
    }
    // Back where the whole log was: rows only ever arrive on top, so the
    // same offset shows the same rows.
    list_->stopAutoScroll();
    const float viewHeight = list_->getContentSize().height;
    const float contentHeight = list_->getInnerContainerSize().height;
    // The lowest offset allowed, never above 0, which keeps the clamp's bounds in order. A view of
    // 700 over contents of 5000 allows -4300 to 0, so a saved -4800 becomes -4300; contents
    // shorter than the view allow only 0.
    const float lowest = std::min(0.0f, viewHeight - contentHeight);
    list_->setInnerContainerPosition({0, std::clamp(placeBeforeFilter_.y, lowest, 0.0f)});
    shownAnimals_.clear();
    updateChips();
    updateCounts();
    updateNoMatch();
}

// The way in for chips and search text. An inactive filter brings all rows back, and one already
// in effect is left alone, which spares a walk over the log.
void LogFieldTools::setFilter(const LogFilter& filter) {
    if (list_ == nullptr) {
        return;
    }
    if (!filter.isActive()) {
        filter_ = filter;
        if (list_->isShowingSubset()) {
            list_->showAllRows();
        }
        shownAnimals_.clear();
    } else if (filter == filter_ && list_->isShowingSubset()) {
        // Equal filters alone are not enough: once the list has lost its index, the same filter
        // has to find its rows again.
        return;
    } else {
        applyFilter(filter);
    }
    updateChips();
    updateCounts();
    updateNoMatch();
}

void LogFieldTools::applyFilter(const LogFilter& filter) {
    // Taken once for the whole pass, so that all rows are tested against the same day.
    const FilterContext now = context();
    // Another digit typed: only the rows shown so far can still match.
    std::vector<std::uint32_t> rows =
        list_->isShowingSubset() && filter.narrows(filter_)
            ? narrowRows(list_->getTagItems(), list_->getShownRows(), filter, now)
            : filterRows(list_->getTagItems(), filter, now);
    // Not before this point: narrows() above has to compare with the filter that found the rows
    // now shown.
    filter_ = filter;
    shownAnimals_.clear();
    // Must run before `rows` is moved into the list. The indexes are places in the whole log, not
    // among the shown rows.
    for (const std::uint32_t index : rows) {
        shownAnimals_.add(list_->getTagItems()[index].tag);
    }
    list_->setShownRows(std::move(rows));
}

std::vector<TagData> LogFieldTools::shownTags() const {
    std::vector<TagData> tags;
    if (list_ == nullptr) {
        return tags;
    }
    tags.reserve(list_->getShownRowCount());
    for (std::size_t i = 0; i < list_->getShownRowCount(); ++i) {
        // shownRowAt() turns a place among the shown rows into a place in the log. The tags are
        // copied, so the result outlasts later changes to the list.
        tags.push_back(list_->getTagItems()[list_->shownRowAt(i)].tag);
    }
    return tags;
}

// The member pointer lets one function serve the FDX-A, FDX-B and temperature chips. The change is
// made on a copy, because setFilter() compares the new filter with `filter_`.
void LogFieldTools::toggleKind(bool LogFilter::*kind) {
    LogFilter next = filter_;
    next.*kind = !(next.*kind);
    setFilter(next);
}

void LogFieldTools::togglePeriod(LogFilter::Period period) {
    LogFilter next = filter_;
    // Pressing the chosen chip goes back to All, and pressing the other one replaces it, so the
    // two periods are never on together.
    next.period = next.period == period ? LogFilter::Period::All : period;
    setFilter(next);
}

void LogFieldTools::toggleSession() {
    LogFilter next = filter_;
    if (next.hasWindow) {
        next.hasWindow = false;
        // The bounds go with the flag, so no old ones are left when filters are compared.
        next.windowFrom = next.windowTo = 0;
    } else {
        // The running session, else the last one.
        std::optional<LogSession> session = session_store::running();
        if (!session) {
            const std::vector<LogSession> sessions = session_store::all();
            if (sessions.empty()) {
                // With no session stored there is no window to set, and the press changes nothing.
                return;
            }
            session = sessions.back();
        }
        next.hasWindow = true;
        next.windowFrom = session->start;
        next.windowTo = session->until();
    }
    setFilter(next);
}

void LogFieldTools::showSession(const LogSession& session) {
    openFilter();
    // Starts from an empty filter, so digits or chips chosen earlier cannot hide some of the
    // session's reads.
    LogFilter next;
    next.hasWindow = true;
    next.windowFrom = session.start;
    next.windowTo = session.until();
    if (searchField_ != nullptr) {
        // Emptied before setFilter(), so that if this reaches editBoxTextChanged(), the session's
        // filter is still the one set last.
        searchField_->setText("");
    }
    setFilter(next);
}

void LogFieldTools::sessionsChanged() {
    running_ = session_store::running();
    sessionReads_ = 0;
    // Both counts start from nothing and the list is walked again, as another session may have
    // another start.
    sessionAnimals_ = RepeatMap{};
    if (running_ && list_ != nullptr) {
        for (const TagItem& row : list_->getTagItems()) {
            countSessionRead(row.tag);
        }
    }
    updateCounts();
}

LogFieldTools::Counts LogFieldTools::countsIn(std::int64_t from, std::int64_t until) const {
    Counts counts;
    if (list_ == nullptr) {
        return counts;
    }
    // A map of its own, used just to count distinct animals, so the page's tallies are not
    // touched.
    RepeatMap animals;
    for (const TagItem& row : list_->getTagItems()) {
        const std::int64_t at = read_time::secondsOf(row.tag);
        // `from` is inside and `until` is not: for 100 to 200, a read at 200 belongs to the next
        // span, and spans that touch share no read.
        if (at >= from && at < until) {
            ++counts.reads;
            animals.add(row.tag);
        }
    }
    counts.animals = animals.animals();
    return counts;
}

// The chips are drawn from `filter_`, not from the press, so this has to follow a change of the
// filter.
void LogFieldTools::updateChips() {
    if (filterBar_ == nullptr) {
        return;
    }
    setChip(filterBar_, "Chip_FDXA", filter_.fdxA);
    setChip(filterBar_, "Chip_FDXB", filter_.fdxB);
    setChip(filterBar_, "Chip_Temperature", filter_.withTemperature);
    setChip(filterBar_, "Chip_Today", filter_.period == LogFilter::Period::Today);
    setChip(filterBar_, "Chip_SevenDays", filter_.period == LogFilter::Period::SevenDays);
    setChip(filterBar_, "Chip_Session", filter_.hasWindow);
    if (auto* search = dynamic_cast<engine::Button*>(searchButton_)) {
        search->setBright(true);
    }
}

void LogFieldTools::editBoxTextChanged(engine::EditBox* box, const std::string& text) {
    const std::string digits = searchDigits(text);
    // Written back only when something was dropped. Should setText() report the change, that
    // second call finds nothing more to drop and does not write again.
    if (digits != text && box != nullptr) {
        box->setText(digits);
    }
    LogFilter next = filter_;
    next.digits = digits;
    setFilter(next);
}

void LogFieldTools::editBoxReturn(engine::EditBox* box) {
    if (box != nullptr) {
        box->endEditing();
    }
}

void LogFieldTools::movePill(float dy) const {
    // The "new" pill sits at the top of the list, below the bar while it is open.
    if (page_ == nullptr) {
        return;
    }
    for (engine::Node* child : page_->getChildren()) {
        if (dynamic_cast<NewRowsPill*>(child) != nullptr) {
            // The shift is relative, so each move down needs its move up; `filterOpen_` keeps the
            // two in pairs.
            child->setPositionY(child->getPositionY() + dy);
        }
    }
}

// --- Alerts ---

void LogFieldTools::alert(const std::string& text) {
    lastAlert_ = text;
    // The result is not looked at: without a vibration the toast still carries the alert.
    alert_signal::signal();
    Toast::show(text);
    if (alertBack_) {
        alertBack_(text);
    }
}
