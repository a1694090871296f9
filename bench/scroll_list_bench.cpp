// The tag list at 1 000, 100 000 and 1 000 000 rows: one added row, loading
// a whole log in one batch, and one frame while the list scrolls, with the
// number of row nodes alive. Adding a row and a frame should cost the same
// at every length, and the live nodes should stay a handful.
//
// The "Straightforward" cases run the plain forms of the same steps beside
// them (every row's height summed again on each add, every row looked at on
// each frame), on the same engine calls, to show what the running total and
// the visible range save.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/node_readers.h"
#include "engine/file_utils.h"
#include "engine/ref.h"
#include "engine/types.h"
#include "protocol/tag_data.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"
#include "views/tag_item.h"

namespace {

constexpr float kViewHeight = 1280 - 262;  // the log page's list
// At 40 units a frame the span of 4000 takes 100 frames one way and 200 there and back.
constexpr float kScrollStep = 40;          // units per frame
constexpr float kScrollSpan = 4000;        // scrolled back and forth near the top
// Added rows are cut off again after this many, so the list stays near the length under test: a
// list of 1000 never grows past 2000.
constexpr std::int64_t kRestoreEvery = 1000;

void setUpEngine() {
    // A static local is initialised once, so the search path and the node readers are set up on
    // the first call and later calls do nothing. That lets each benchmark call this without caring
    // which runs first.
    static const bool done = [] {
        engine::FileUtils::getInstance()->setSearchPaths({VANTREL_RESOURCE_DIR});
        registerAppNodeReaders();
        return true;
    }();
    (void)done;
}

// Makes rows that differ a little but follow a fixed pattern, so runs can be compared. Row and
// record numbers start at 1 and types cycle through 1, 2 and 3. The number's last byte wraps, so
// index 257 gets byte 1 and tag numbers repeat after 256 rows.
std::vector<TagData> tags(std::int64_t count) {
    std::vector<TagData> result(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < result.size(); ++i) {
        TagData& tag = result[i];
        tag.tagType = 1 + static_cast<int>(i % 3);
        tag.rowNumber = static_cast<int>(i) + 1;
        tag.recordNumber = static_cast<int>(i) + 1;
        tag.numberLength = 6;
        tag.number[5] = static_cast<unsigned char>(i);
        tag.year = 24;
    }
    return result;
}

// A list as the log page makes it, not on the stage: frames are driven by hand.
struct List {
    explicit List(std::int64_t rows) {
        setUpEngine();
        view = MyScrollView::create();
        // The frame loops drain the autorelease pool while the list is in use, so the list needs a
        // reference of its own. The destructor gives it back.
        view->retain();
        view->setContentSize(engine::Size{720, kViewHeight});
        view->addItems(tags(rows), LOGItem::getSize(), false, true);
        // Shows the top of the list: content is placed by its lower edge, so 100000 units in a
        // view of 1018 need y = -98982. A y of 0 would show the bottom.
        view->setInnerContainerPosition(
            engine::Vec2{0, kViewHeight - view->getInnerContainerSize().height});
    }
    ~List() {
        view->release();
        engine::AutoreleasePool::getInstance().drain();
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    MyScrollView* view = nullptr;
};

// Content position for frame k: back and forth over the top of the list.
float scrolledTo(const MyScrollView* view, std::int64_t frame) {
    const float top = kViewHeight - view->getInnerContainerSize().height;
    const auto period = static_cast<std::int64_t>(2 * kScrollSpan / kScrollStep);
    // Distance within the current round trip. Frame 100 reaches 4000, the far end; frame 150 gives
    // 6000, which the next line folds back to 2000; frame 200 starts again at 0.
    const float along = kScrollStep * static_cast<float>(frame % period);
    const float offset = along <= kScrollSpan ? along : 2 * kScrollSpan - along;
    // Stops at the bottom when the content is too short for the whole span. Content 3000 high
    // starts at -1982, and 2400 further on would be 418, so it is held at 0.
    return std::min(top + offset, 0.0f);
}

void BM_AddOneRow(benchmark::State& state) {
    const std::int64_t rows = state.range(0);
    List list(rows);
    const TagData tag = tags(1)[0];
    std::int64_t added = 0;
    for (auto _ : state) {
        list.view->addItem(tag, LOGItem::getSize(), false, true);
        if (++added == kRestoreEvery) {
            state.PauseTiming();
            std::int64_t index = 0;
            // Relies on the rows being visited once each, from first to last: the counter lets the
            // first ones, up to the starting length, stay and drops those added since. The clock
            // is paused, so the trimming is not charged to adding.
            list.view->removeTagItemsIf([&index, rows](const TagItem&) { return index++ >= rows; });
            added = 0;
            state.ResumeTiming();
        }
    }
}

void BM_BatchLoad(benchmark::State& state) {
    setUpEngine();
    const std::vector<TagData> log = tags(state.range(0));
    for (auto _ : state) {
        // Not retained, unlike in List: nothing drains the pool until the view is done with, and
        // the drain below then frees it with the clock paused. Creating the view is timed, freeing
        // it is not.
        MyScrollView* view = MyScrollView::create();
        view->setContentSize(engine::Size{720, kViewHeight});
        view->addItems(log, LOGItem::getSize(), false, true);
        benchmark::DoNotOptimize(view->getInnerContainerSize());
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Ends with the same rows as BM_BatchLoad but adds them through addItem, so the gap between the
// two is what batching saves.
void BM_LoadOneByOne(benchmark::State& state) {
    setUpEngine();
    const std::vector<TagData> log = tags(state.range(0));
    for (auto _ : state) {
        MyScrollView* view = MyScrollView::create();
        view->setContentSize(engine::Size{720, kViewHeight});
        for (const TagData& tag : log) {
            view->addItem(tag, LOGItem::getSize(), false, true);
        }
        benchmark::DoNotOptimize(view->getInnerContainerSize());
        state.PauseTiming();
        engine::AutoreleasePool::getInstance().drain();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ScrollFrame(benchmark::State& state) {
    List list(state.range(0));
    std::int64_t frame = 0;
    std::size_t mostNodes = 0;
    for (auto _ : state) {
        // The position is set before the update, because the rows that need nodes depend on where
        // the content stands. The drain after it belongs to the frame's cost, as nodes scrolled
        // out of view are let go there.
        list.view->setInnerContainerPosition(engine::Vec2{0, scrolledTo(list.view, frame++)});
        list.view->updateItems(1.0f / 30);
        engine::AutoreleasePool::getInstance().drain();
        // Keeps the highest count over the frames, so a brief peak still shows in live_nodes.
        mostNodes = std::max(mostNodes, list.view->getChildrenCount());
    }
    state.counters["live_nodes"] = static_cast<double>(mostNodes);
}

// --- The straightforward forms, on the same engine calls ---

// A row of the plain list: the record and its node, as rows once were.
struct PlainRow {
    TagData tag;
    float height = 0;
    bool selectionMode = false;
    bool selected = false;
    bool showPosition = false;
    // Null while the row has no node. The view owns the node as its child, so this has to be
    // cleared whenever the view drops it.
    LOGItem* node = nullptr;
};

// Rows kept beside a list, laid out and shown by walking all of them.
struct PlainList {
    explicit PlainList(std::int64_t count) {
        setUpEngine();
        view = MyScrollView::create();
        view->retain();
        view->setContentSize(engine::Size{720, kViewHeight});
        // Rows are pushed directly and laid out once afterwards; going through addItem would sum
        // the heights again for each row and make building a long list very slow.
        for (const TagData& tag : tags(count)) {
            rows.push_back(
                PlainRow{.tag = tag, .height = LOGItem::getSize().height, .showPosition = true});
        }
        resetInnerS();
        view->setInnerContainerPosition(
            engine::Vec2{0, kViewHeight - view->getInnerContainerSize().height});
    }
    ~PlainList() {
        view->release();
        engine::AutoreleasePool::getInstance().drain();
    }
    PlainList(const PlainList&) = delete;
    PlainList& operator=(const PlainList&) = delete;

    void addItem(const TagData& tag) {
        rows.push_back(
            PlainRow{.tag = tag, .height = LOGItem::getSize().height, .showPosition = true});
        resetInnerS();
    }
    // Lays the list out from nothing: drops the nodes, sums the heights of all rows and moves to
    // the top. The time grows with the row count, which is the cost this form is here to show.
    // Rows in view get new nodes at the next updateItems.
    void resetInnerS() {
        for (PlainRow& row : rows) {
            // Cleared along with removeAllChildren, or rows would go on pointing at nodes the view
            // has let go.
            row.node = nullptr;
        }
        view->removeAllChildren();
        float total = 0;
        for (const PlainRow& row : rows) {
            total += row.height;
        }
        view->setInnerContainerSize(engine::Size{0, total});
        const float h = view->getInnerContainerSize().height;
        // The target is the top of the list: content 5000 high gives -3982. Content that fits the
        // view stays at 0.
        view->scrollToPosition(engine::Vec2{0, h > kViewHeight ? -(h - kViewHeight) : 0}, 0.5f);
    }
    void updateItems() {
        const float contentHeight = view->getInnerContainerSize().height;
        const float py = view->getInnerContainerPosition().y;
        const float r = LOGItem::getSize().height;
        const float stack = static_cast<float>(rows.size()) * r;
        // When the rows do not fill the content, they are lifted so that the stack ends at its
        // top. Three rows of 200 in content 1018 high would start at 418.
        const float bottom = stack < contentHeight ? contentHeight - stack : 0;
        float offset = 0;
        for (PlainRow& row : rows) {
            const float h = row.height;
            if (row.node) {
                const float y = py + row.node->getPositionY();
                // Compares the row's centre, moved into view coordinates, with the view widened by
                // half a row at both ends. For a row 200 high, nodes go below -100 or above 1118.
                // Creation below needs a centre strictly between those limits, so a row exactly on
                // one is left as it is and does not flicker.
                if (y < -h / 2 || y > kViewHeight + h / 2) {
                    view->removeChild(row.node);
                    row.node = nullptr;
                }
            } else {
                // Heights add up from the bottom, so the first row in the vector is the lowest on
                // the screen.
                const float centre = bottom + offset + h / 2;
                if (-h / 2 < py + centre && py + centre < kViewHeight + h / 2) {
                    LOGItem* node = LOGItem::createLOGItem();
                    node->setShowPosition(row.showPosition);
                    node->initTagDatas(row.tag, view);
                    node->setPosition(engine::Vec2{LOGItem::getSize().width / 2, centre});
                    node->startSelect(row.selectionMode);
                    node->selectIt(row.selected);
                    view->addChild(node);
                    MyScrollView::setAllSwallowTouches(node, false);
                    row.node = node;
                }
            }
            // Runs for rows with and without a node alike; skipping one would put the rows after
            // it too low.
            offset += h;
        }
    }

    MyScrollView* view = nullptr;
    std::vector<PlainRow> rows;
};

void BM_AddOneRow_Straightforward(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    PlainList list(state.range(0));
    const TagData tag = tags(1)[0];
    std::int64_t added = 0;
    for (auto _ : state) {
        list.addItem(tag);
        if (++added == kRestoreEvery) {
            state.PauseTiming();
            // Cutting the vector is enough here, as this benchmark never calls updateItems and so
            // no row has a node. The next addItem sums the heights afresh.
            list.rows.resize(rows);
            added = 0;
            state.ResumeTiming();
        }
    }
}

// The work grows with the square of the length: adding 10000 rows one by one sums 50005000 heights
// in all.
void BM_LoadOneByOne_Straightforward(benchmark::State& state) {
    setUpEngine();
    const std::vector<TagData> log = tags(state.range(0));
    for (auto _ : state) {
        PlainList list(0);
        for (const TagData& tag : log) {
            list.addItem(tag);
        }
        benchmark::DoNotOptimize(list.view->getInnerContainerSize());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ScrollFrame_Straightforward(benchmark::State& state) {
    PlainList list(state.range(0));
    std::int64_t frame = 0;
    std::size_t mostNodes = 0;
    for (auto _ : state) {
        // Uses the same scroll path as BM_ScrollFrame, so the times and live_nodes of the two can
        // be set side by side.
        list.view->setInnerContainerPosition(engine::Vec2{0, scrolledTo(list.view, frame++)});
        list.updateItems();
        engine::AutoreleasePool::getInstance().drain();
        mostNodes = std::max(mostNodes, list.view->getChildrenCount());
    }
    state.counters["live_nodes"] = static_cast<double>(mostNodes);
}

}  // namespace

BENCHMARK(BM_AddOneRow)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchLoad)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOneByOne)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollFrame)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
// A fixed count keeps the run short, since each add walks the whole list, and lets the list grow
// by no more than 200 rows.
BENCHMARK(BM_AddOneRow_Straightforward)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
// A million rows one by one the plain way would take hours; 100 000 shows the trend.
BENCHMARK(BM_LoadOneByOne_Straightforward)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollFrame_Straightforward)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
