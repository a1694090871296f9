#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"
#include "engine/widgets/edit_box.h"
#include "pages/log/log_filter.h"
#include "pages/log/log_tools_settings.h"
#include "pages/log/repeat_reads.h"
#include "pages/log/session_store.h"
#include "protocol/tag_data.h"

class LOGItem;
class MyScrollView;

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

// The tag log's field tools, beside the log page proper: repeated reads
// (marks and alert), the fever highlight, the header's counts, and search
// with filters over the rows. The page tells it what happens to its rows
// through the hooks below; everything else is kept here.
class LogFieldTools : public engine::EditBoxDelegate {
  public:
    static constexpr const char* kFilterBarLayout = "LOG/FilterBar.csb";
    static constexpr float kFilterBarHeight = 240.0f;

    // Told of an alert (a repeat, a fever read) with its text, after the
    // toast and the platform's short signal.
    using AlertBack = std::function<void(const std::string& text)>;

    LogFieldTools();
    ~LogFieldTools() override;

    // Finds the header's search button and counts label under `page`,
    // builds the filter bar and decorates the list's rows.
    void attach(engine::Node* page, MyScrollView* list);
    // Run before the filter opens: it needs every row of the log.
    void setBeforeFilterBack(std::function<void()> back) { beforeFilter_ = std::move(back); }

    // --- Hooks of the page ---
    // A long log shows its newest rows first; the rest follows: until then
    // the rows' marks wait.
    void olderRowsComing() { loading_ = true; }
    // The start-up pass is about to read `records` stored tags.
    void loadStarting(std::size_t records);
    // Rows just appended by the start-up pass (same pass, no second one).
    void rowsLoaded(const std::vector<TagData>& tags);
    // The start-up pass is over (the log may have been refused whole).
    void loadFinished();
    // A live tag became the newest row.
    void liveRowAdded();
    // Rows were removed: marks and filter are counted again.
    void rowsRemoved();
    // The page entered or left selection mode.
    void selectionChanged(bool selecting);

    // The stored choices were changed (the settings page): marks are counted
    // again with the new window and the rows shown anew.
    void reloadSettings();
    const LogToolsSettings& settings() const { return settings_; }

    // --- Search and filters ---
    bool isFilterOpen() const { return filterOpen_; }
    void openFilter();
    // Closes the bar, clears the filter and brings back the whole log at
    // the place it was.
    void closeFilter();
    void setFilter(const LogFilter& filter);
    const LogFilter& filter() const { return filter_; }
    bool isFiltered() const;
    // The tags shown now, oldest first (the whole log when not filtered).
    std::vector<TagData> shownTags() const;

    // --- Sessions ---
    // Shows the reads of `session` (opens the bar with its window chosen).
    void showSession(const LogSession& session);
    // A session was started, ended, renamed or deleted: the header follows.
    void sessionsChanged();
    // Reads and distinct animals of the log within [from, until).
    struct Counts {
        std::size_t animals = 0;
        std::size_t reads = 0;
    };
    Counts countsIn(std::int64_t from, std::int64_t until) const;
    // Reads and animals of the running session, kept up by every row added.
    std::size_t runningSessionReads() const { return sessionReads_; }
    std::size_t runningSessionAnimals() const { return sessionAnimals_.animals(); }

    const RepeatReads& repeats() const { return repeats_; }
    // "124 animals · 131 reads" for what is shown.
    std::string countsText() const;
    std::size_t shownAnimals() const;

    void setAlertBack(AlertBack back) { alertBack_ = std::move(back); }
    const std::string& lastAlert() const { return lastAlert_; }

    // The phone's "today" for the time chips; the local clock by default.
    void setToday(std::function<std::int64_t()> today) { today_ = std::move(today); }

    void editBoxTextChanged(engine::EditBox* box, const std::string& text) override;
    void editBoxReturn(engine::EditBox* box) override;

  private:
    void decorate(LOGItem* row, std::size_t index) const;
    void updateCounts();
    void fitCountsToTwoLines();
    void updateNoMatch();
    void applyFilter(const LogFilter& filter);
    void updateChips();
    void toggleKind(bool LogFilter::*kind);
    void togglePeriod(LogFilter::Period period);
    void alert(const std::string& text);
    void movePill(float dy) const;
    void toggleSession();
    void countSessionRead(const TagData& tag);
    // The marks and animals counted again from the list's rows.
    void countAllRows();
    FilterContext context() const;

    MyScrollView* list_ = nullptr;
    engine::Node* page_ = nullptr;
    engine::Button* searchButton_ = nullptr;
    engine::Text* counts_ = nullptr;
    float countsFontSize_ = 0;  // the layout's
    engine::Node* noMatch_ = nullptr;
    engine::Node* filterBar_ = nullptr;  // a child of the page while attached
    engine::EditBox* searchField_ = nullptr;

    LogToolsSettings settings_;
    RepeatReads repeats_;
    // A long log is coming in: its older rows are not yet the list's.
    bool loading_ = false;
    bool countAgain_ = false;
    LogFilter filter_;
    bool filterOpen_ = false;
    bool selecting_ = false;
    // Where the whole log was scrolled when the bar opened.
    engine::Vec2 placeBeforeFilter_;
    float listHeight_ = 0;
    AlertBack alertBack_;
    std::string lastAlert_;
    std::function<std::int64_t()> today_;
    // Distinct animals among the rows shown while filtered.
    RepeatMap shownAnimals_;
    std::optional<LogSession> running_;
    std::size_t sessionReads_ = 0;
    RepeatMap sessionAnimals_;  // the running session's, kept up by every row
    std::function<void()> beforeFilter_;
};
