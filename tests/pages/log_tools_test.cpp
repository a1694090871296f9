/*
 * Checks how the tag log counts repeated reads, filters, flags fever and groups reads into
 * sessions, first on plain data and then through the pages. A page test writes settings and a log
 * image to the store, loads a page that starts from them, then clicks, types or feeds live reads
 * and compares labels, rows and stored bytes. The order matters: what the store holds at loading
 * shapes the page, and later changes made straight to the store are announced with reloadSettings
 * or sessionsChanged. The store, the shared log page and the scanner outlive a test, so each
 * TearDown puts back what its fixture changed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/layout_root.h"
#include "app/main_scene.h"
#include "app/scene_control.h"
#include "engine/file_utils.h"
#include "engine/java/inprocess_host.h"
#include "engine/local_time.h"
#include "engine/ref.h"
#include "engine/settings_store.h"
#include "engine/widgets/button.h"
#include "engine/widgets/edit_box.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "link/frame_codec.h"
#include "pages/log/alert_signal.h"
#include "pages/log/log_field_tools.h"
#include "pages/log/log_filter.h"
#include "pages/log/log_layer.h"
#include "pages/log/log_tools_settings.h"
#include "pages/log/read_time.h"
#include "pages/log/repeat_reads.h"
#include "pages/log/session_store.h"
#include "pages/log/stored_log.h"
#include "pages/memory/csv_export.h"
#include "pages/settings/log_tools_layer.h"
#include "pages/settings/sessions_layer.h"
#include "pages/support/page_fixture.h"
#include "protocol/ble_receiver.h"
#include "views/items_node.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"
#include "views/toast.h"

namespace {

using page_test::PageTest;

// A moment in May 2024; tagAt adds the year and month. The tests treat the 17th as today, matching
// the date that startPage and the filter test pass as the current day.
struct At {
    int day;
    int hour;
    int minute;
};

// Builds a record whose animal number carries the low 16 bits of number in its last two bytes,
// high byte first: 0x1234 gives 0x12 in number[4] and 0x34 in number[5], so its hex digits end in
// 1234. Higher bits are dropped there, though recordNumber keeps the full value, so numbers up to
// 0xFFFF give distinct animals.
TagData tagAt(int number, At at, int type = 1) {
    TagData tag;
    tag.tagType = type;
    tag.year = 24;
    tag.month = 5;
    tag.day = at.day;
    tag.hour = at.hour;
    tag.minute = at.minute;
    tag.number[4] = static_cast<unsigned char>(number >> 8);
    tag.number[5] = static_cast<unsigned char>(number);
    tag.numberLength = 6;
    // Type 2 carries a temperature and gets 38.0 in Celsius (unit 0), below the default fever
    // threshold. Other types get unit -1 and 999, which the fever test expects not to count as a
    // fever.
    tag.temperatureUnit = type == 2 ? 0 : -1;
    tag.temperature = type == 2 ? 38.0f : 999.0f;
    tag.recordNumber = number;
    return tag;
}

// Lays the records end to end as raw structs, the form in which startPage stores a log and
// csv_export::logText takes one. Ten records give 1200 bytes, at the 120 bytes a record that the
// stored log tests count.
std::vector<unsigned char> imageOf(const std::vector<TagData>& tags) {
    std::vector<unsigned char> bytes(tags.size() * sizeof(TagData));
    // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!tags.empty()) {
        std::memcpy(bytes.data(), tags.data(), bytes.size());
    }
    return bytes;
}

// Reads the log from the settings store, so a test sees what was saved and not what the page's
// list holds.
std::vector<unsigned char> storedBytes() {
    return engine::SettingsStore::getInstance()->getDataForKey(stored_log::kKey);
}

// Keeps the order of tags, so the indexes a filter returns are also positions in tags.
std::vector<TagItem> rowsOf(const std::vector<TagData>& tags) {
    std::vector<TagItem> rows;
    for (const TagData& tag : tags) {
        rows.push_back(TagItem{.tag = tag});
    }
    return rows;
}

// --- Repeated reads, without a page ---

// Rows for the marks to read back, as the page's list holds them.
struct CountedRows {
    std::vector<TagItem> rows;
    RepeatReads repeats;

    explicit CountedRows(RepeatWindow window = RepeatWindow::FiveMinutes) {
        // The callback gives the rows as they stand when it is called, so rows added later need no
        // new setRows. It captures this, which is why copying is deleted below: a copy's repeats
        // would go on reading the first object's rows.
        repeats.setRows([this] { return LogRows{rows, {}}; });
        repeats.setWindow(window);
    }
    CountedRows(const CountedRows&) = delete;
    CountedRows& operator=(const CountedRows&) = delete;

    // Puts the row in place before counting it, so the rows that repeats can look at already
    // include the read being counted. The mark holds the read's count within its window and the
    // time of that window's first read.
    ReadMark add(const TagData& tag) {
        rows.push_back(TagItem{.tag = tag});
        return repeats.addRow(tag);
    }
    // Same order as add, for a whole batch: the rows are complete before addRows counts them. The
    // marks are looked up afterwards through markOf.
    void addBatch(const std::vector<TagData>& batch) {
        for (const TagData& tag : batch) {
            rows.push_back(TagItem{.tag = tag});
        }
        repeats.addRows(batch);
    }
};

// Feeds one animal's reads in order and checks the count and the window each falls in. A window
// runs from its first read, not from the latest: with 30 minutes, 8:41 is 29 minutes after 8:12
// and counts as 3, while 8:42 is 30 minutes after it and starts again at 1, though the read before
// was a minute ago.
TEST(RepeatReads, WindowAndReadTimesGiveCountsAndFirstTimes) {
    struct Case {
        RepeatWindow window;
        std::vector<At> reads;  // all of one tag
        // In step with reads; the read that opens a window counts as 1.
        std::vector<unsigned> counts;
        std::vector<int> firstMinute;  // minute of day of the first read of each read's window
    };
    const Case cases[] = {
        // 5 min: a read 4 min after the first is a repeat; 5 min after starts anew.
        {RepeatWindow::FiveMinutes,
         {{17, 8, 12}, {17, 8, 16}, {17, 8, 17}},
         {1, 2, 1},
         {8 * 60 + 12, 8 * 60 + 12, 8 * 60 + 17}},
        {RepeatWindow::ThirtyMinutes,
         {{17, 8, 12}, {17, 8, 16}, {17, 8, 41}, {17, 8, 42}},
         {1, 2, 3, 1},
         {492, 492, 492, 522}},
        {RepeatWindow::OneHour, {{17, 8, 0}, {17, 8, 59}, {17, 9, 0}}, {1, 2, 1}, {480, 480, 540}},
        // The same day: midnight starts a new count.
        {RepeatWindow::SameDay, {{17, 0, 1}, {17, 23, 59}, {18, 0, 0}}, {1, 2, 1}, {1, 1, 0}},
        // A clock set back is never counted backwards.
        {RepeatWindow::OneHour,
         {{17, 9, 30}, {17, 9, 10}, {17, 9, 20}},
         {1, 1, 2},
         {570, 550, 550}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << static_cast<int>(c.window));
        // A new counter for each case, since all cases use tag 7 and its earlier reads would
        // otherwise be counted on.
        CountedRows log(c.window);
        RepeatReads& repeats = log.repeats;
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            const ReadMark mark = log.add(tagAt(7, c.reads[i]));
            EXPECT_EQ(mark.count, c.counts[i]) << "read " << i;
            // firstAt is in seconds counted from a midnight, so the remainder by 86400 is the
            // second of the day: 8:12 is 29520 seconds, and divided by 60 that is minute 492.
            EXPECT_EQ(static_cast<int>(mark.firstAt % 86400 / 60), c.firstMinute[i])
                << "read " << i;
        }
        // One animal, however many windows its reads opened; reads counts first reads and repeats
        // alike.
        EXPECT_EQ(repeats.animals(), 1u);
        EXPECT_EQ(repeats.reads(), c.reads.size());
    }
}

// An animal is its number bytes up to numberLength, together with that length. Tags a and b share
// their bytes but not the length, so both count 1; c differs from a in a byte past the length, so
// it is a's second read. The second half watches the table's memory while it grows to 100 000
// animals.
TEST(RepeatReads, AnimalsAreTheirNumbersOnlyAndStayWithinTheirMemory) {
    CountedRows log(RepeatWindow::SameDay);
    // The same number bytes with another length, and bytes past the length,
    // are another animal and the same animal respectively.
    TagData a = tagAt(1, {17, 8, 0});
    TagData b = a;
    b.numberLength = 5;
    TagData c = a;
    c.number[6] = 0xFF;  // beyond the six bytes in use
    EXPECT_EQ(log.add(a).count, 1u);
    EXPECT_EQ(log.add(b).count, 1u);
    EXPECT_EQ(log.add(c).count, 2u);
    EXPECT_EQ(log.repeats.animals(), 2u);

    RepeatMap map(RepeatWindow::SameDay);
    for (int n = 0; n < 100000; ++n) {
        TagData tag = tagAt(0, {17, 8, 0});
        // tagAt places 16 bits of a number and would repeat after 65 536 animals, so n is copied
        // over the first bytes instead. Their order does not matter, as long as different n give
        // different bytes.
        std::memcpy(tag.number, &n, sizeof n);
        map.add(tag);
        // Sampled at steps of 997 and at the end. The extra 1024 bytes (64 times 16) allow for a
        // small table that is still mostly empty: at n = 0 the limit is 1056 bytes for one animal.
        if (n % 997 == 0 || n == 99999) {
            ASSERT_LE(map.bytesUsed(), 32u * map.animals() + 64u * 16u) << n;
        }
    }
    EXPECT_EQ(map.animals(), 100000u);
    // At full size the fixed allowance no longer counts: at most 3 200 000 bytes for 100 000
    // animals.
    EXPECT_LE(map.bytesUsed(), 32u * map.animals());
}

TEST(RepeatReads, RoomTakenForTheRecordsIsGivenBackAndOnlyRepeatsKeepAMark) {
    // A herd of 500 read 100 000 times: room for 100 000 animals is taken
    // before the pass and given back after it.
    CountedRows log(RepeatWindow::SameDay);
    RepeatReads& repeats = log.repeats;
    constexpr int kReads = 100000;
    // Room is taken for as many animals as there are records, since how many of them differ is not
    // known before they are counted.
    repeats.reserve(kReads);
    std::vector<TagData> batch;
    // i % 500 goes round the herd and i / 5000 moves on a day after ten rounds, which gives days 1
    // to 20 with 5000 reads a day.
    for (int i = 0; i < kReads; ++i) {
        batch.push_back(tagAt(i % 500, {1 + i / 5000, 8, 0}));
        // 540 is no multiple of 500, so batches end in the middle of a round and repeats are
        // counted across their borders. The second condition hands over the short last batch: 185
        // full ones take 99 900 reads and 100 remain.
        if (batch.size() == 540 || i + 1 == kReads) {
            log.addBatch(batch);
            batch.clear();
        }
    }
    // Ends the pass and gives back the room not needed, so the check of bytesUsed has to come
    // after it.
    repeats.done();
    EXPECT_EQ(repeats.animals(), 500u);
    EXPECT_EQ(repeats.reads(), static_cast<std::size_t>(kReads));
    // Each day every animal is read ten times: nine of them are repeats.
    EXPECT_EQ(repeats.repeatRows(), static_cast<std::size_t>(kReads) * 9 / 10);
    // markOf takes a row index from 0. Rows 0 and 500 are the first and second read of animal 0 on
    // day 1. A row with no kept mark, or past the end, answers with count 1.
    EXPECT_EQ(repeats.markOf(0).count, 1u);
    EXPECT_EQ(repeats.markOf(500).count, 2u);
    EXPECT_EQ(repeats.markOf(5000 + 499).count, 1u);  // day 2's first read of 499
    // Animal 499's tenth read on day 20.
    EXPECT_EQ(repeats.markOf(kReads - 1).count, 10u);
    EXPECT_EQ(repeats.markOf(kReads).count, 1u);  // past the end
    // The animals within 20 bytes each (a 5-byte slot, at least a quarter
    // of the slots used); the marks 12 bytes a repeat, with at most as much again
    // of room to grow.
    EXPECT_LE(repeats.bytesUsed(), 20u * 500u + 2u * 12u * repeats.repeatRows());

    // Every record another animal, numbers far apart (so that many share
    // a slot's hash byte): the room taken is the room needed, and first
    // reads keep no mark at all.
    const auto scattered = [](int i) {
        TagData tag = tagAt(0, {17, 8, 0});
        // An odd multiplier is a one-to-one map of 48-bit numbers.
        const std::uint64_t number =
            (static_cast<std::uint64_t>(i) * 0x5DEECE66DULL) & 0xFFFFFFFFFFFFULL;
        // Writes the 48 bits high byte first, so b = 0 puts the lowest byte in number[5].
        for (int b = 0; b < 6; ++b) {
            tag.number[5 - b] = static_cast<unsigned char>(number >> (8 * b));
        }
        return tag;
    };
    CountedRows distinct;
    // The room is reserved for exactly the number of animals that follow, so the table need not
    // grow during the loop.
    distinct.repeats.reserve(20000);
    for (int i = 0; i < 20000; ++i) {
        distinct.add(scattered(i));
    }
    distinct.repeats.done();
    EXPECT_EQ(distinct.repeats.animals(), 20000u);
    EXPECT_EQ(distinct.repeats.repeatRows(), 0u);
    EXPECT_LE(distinct.repeats.bytesUsed(), 6u * distinct.repeats.animals());

    // Without marks only the animals are counted, through every growth of
    // the table.
    CountedRows counted(RepeatWindow::SameDay);
    counted.repeats.setKeepsMarks(false);
    for (int i = 0; i < 6000; ++i) {
        counted.add(scattered(i % 3000));
    }
    EXPECT_EQ(counted.repeats.animals(), 3000u);
    EXPECT_EQ(counted.repeats.repeatRows(), 0u);
    // Row 5999 is the second read of its animal, after row 2999. With marks kept it would say 2;
    // without them it answers like a first read.
    EXPECT_EQ(counted.repeats.markOf(5999).count, 1u);
}

// --- Filters, without a page ---

TEST(LogFilter, DigitsKindsTimesAndWindowsCombine) {
    // Rows: number, day, type.
    const std::vector<TagData> tags = {
        tagAt(0x1234, {17, 8, 0}, 1),   // 0: FDX-B, today
        tagAt(0x1299, {16, 8, 0}, 2),   // 1: FDX-B with temperature, yesterday
        tagAt(0x5612, {10, 8, 0}, 3),   // 2: FDX-A, a week ago
        tagAt(0x3412, {17, 9, 30}, 3),  // 3: FDX-A, today
    };
    const std::vector<TagItem> rows = rowsOf(tags);
    // The day from which the periods are reckoned. The 7 days take row 1, of the 16th, but not row
    // 2, of the 10th, which lies exactly seven days back.
    const FilterContext today{read_time::daysOf(2024, 5, 17)};
    // Starts from a filter that shows all rows, so a case names just the fields it changes.
    auto with = [](auto change) {
        LogFilter filter;
        change(filter);
        return filter;
    };
    // Digits match anywhere in the hex number: 12 is in 1234, 1299, 5612 and 3412 alike.
    // searchDigits drops spaces and hyphens from typed text, so 34 1-2 becomes 3412 and finds row
    // 3.
    const struct {
        const char* what;
        LogFilter filter;
        // Row indexes from 0, in the log's order. Kinds are joined by "or", so FDX-A with
        // temperature gives rows 1, 2 and 3. Digits, kind and period must all hold: in the
        // combined case row 2 has 12 in it and is FDX-A, but is dropped as a week old.
        std::vector<std::uint32_t> shown;
    } cases[] = {
        {"nothing", LogFilter{}, {0, 1, 2, 3}},
        {"digits anywhere", with([](LogFilter& f) { f.digits = "12"; }), {0, 1, 2, 3}},
        {"digits", with([](LogFilter& f) { f.digits = searchDigits("1234"); }), {0}},
        {"hex typed small", with([](LogFilter& f) { f.digits = searchDigits("34 1-2"); }), {3}},
        {"FDX-A", with([](LogFilter& f) { f.fdxA = true; }), {2, 3}},
        {"FDX-B", with([](LogFilter& f) { f.fdxB = true; }), {0, 1}},
        {"temperature", with([](LogFilter& f) { f.withTemperature = true; }), {1}},
        {"FDX-A or temperature",
         with([](LogFilter& f) { f.fdxA = f.withTemperature = true; }),
         {1, 2, 3}},
        {"today", with([](LogFilter& f) { f.period = LogFilter::Period::Today; }), {0, 3}},
        {"7 days", with([](LogFilter& f) { f.period = LogFilter::Period::SevenDays; }), {0, 1, 3}},
        {"a window",
         with([](LogFilter& f) {
             // The window includes its start and leaves out its end: row 0 at 8:00 is shown, row 3
             // at 9:30 is not.
             f.hasWindow = true;
             f.windowFrom = read_time::secondsOf(tagAt(0, {17, 8, 0}));
             f.windowTo = read_time::secondsOf(tagAt(0, {17, 9, 30}));
         }),
         {0}},
        {"combined",
         with([](LogFilter& f) {
             f.digits = "12";
             f.fdxA = true;
             f.period = LogFilter::Period::Today;
         }),
         {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(filterRows(rows, c.filter, today), c.shown);
    }

    // Narrowing a result gives what a fresh filter gives.
    LogFilter wide;
    wide.digits = "12";
    LogFilter narrow = wide;
    narrow.digits = "123";
    // narrows says that whatever the new filter shows is already in the old result: a number with
    // 123 in it also has 12 in it, but not the other way round. That is the condition for
    // narrowRows to start from the earlier result; here both ways give row 0.
    ASSERT_TRUE(narrow.narrows(wide));
    EXPECT_FALSE(wide.narrows(narrow));
    EXPECT_EQ(narrowRows(rows, filterRows(rows, wide, today), narrow, today),
              filterRows(rows, narrow, today));
}

// --- Fever ---

TEST(Fever, ThresholdInCelsiusAndFahrenheitAtAndJustBelow) {
    // temperature is in the tag's own unit: 0 is Celsius, 1 Fahrenheit, and -1, unknown, is
    // compared as Celsius. A value equal to the threshold is already a fever.
    struct Case {
        float temperature;
        int unit;
        bool fever;
    };
    // 39.5 °C is 103.1 °F.
    const Case cases[] = {{39.5f, 0, true},  {39.4f, 0, false},  {41.0f, 0, true},
                          {103.1f, 1, true}, {103.0f, 1, false}, {39.5f, -1, true},
                          {999.0f, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.temperature << " unit " << c.unit);
        TagData tag = tagAt(1, {17, 8, 0}, 2);
        tag.temperature = c.temperature;
        tag.temperatureUnit = c.unit;
        EXPECT_EQ(fever::isFever(tag, 395), c.fever);
    }
    // The tag type has its say too: a type 1 tag is no fever even with 40.0 in its temperature
    // field.
    TagData withoutSensor = tagAt(1, {17, 8, 0}, 1);
    withoutSensor.temperature = 40.0f;
    EXPECT_FALSE(fever::isFever(withoutSensor, 395));
    // 39.5 times 1.8 plus 32 is 103.1, the value a Fahrenheit tag is held against.
    EXPECT_FLOAT_EQ(fever::thresholdIn(395, 1), 103.1f);

    // A threshold set in Fahrenheit: exact in it, the nearest tenth in Celsius.
    const LogToolsSettings::FeverThreshold fahrenheit{1032, 1};  // 39.56 °C
    // 103.2 °F is 39.56 °C, so Celsius reads are held against 39.6, and 39.5, a fever in the cases
    // above, falls short here. Unit -1 goes by the Celsius value again.
    const Case inFahrenheit[] = {{103.2f, 1, true},
                                 {103.1f, 1, false},
                                 {39.6f, 0, true},
                                 {39.5f, 0, false},
                                 {39.6f, -1, true}};
    for (const Case& c : inFahrenheit) {
        SCOPED_TRACE(testing::Message() << c.temperature << " unit " << c.unit << " (°F set)");
        TagData tag = tagAt(1, {17, 8, 0}, 2);
        tag.temperature = c.temperature;
        tag.temperatureUnit = c.unit;
        EXPECT_EQ(fever::isFever(tag, fahrenheit), c.fever);
    }
}

// stepFever takes a direction and the unit to step in. That unit becomes feverUnit and holds the
// exact value, while the other field is worked out from it to the nearest tenth, so the two stay a
// pair. The default 39.5 °C is 103.1 °F, hence 1032 and 396 after one step up in Fahrenheit.
TEST(Fever, TheThresholdStepsATenthInTheScannersUnitWithinItsRange) {
    LogToolsSettings settings;  // 39.5 °C
    settings.stepFever(+1, 1);
    EXPECT_EQ(settings.feverUnit, 1);
    EXPECT_EQ(settings.feverTenthsF, 1032);
    EXPECT_EQ(settings.feverTenthsC, 396);  // 39.56 °C to the tenth
    settings.stepFever(-1, 1);
    settings.stepFever(-1, 1);
    // 103.0 °F is 39.44 °C, held as 39.4, and the next step in Celsius goes on from that rounded
    // value.
    EXPECT_EQ(settings.feverTenthsF, 1030);
    // Back in Celsius: from 103.0 °F as Celsius shows it, 39.4.
    settings.stepFever(+1, 0);
    EXPECT_EQ(settings.feverUnit, 0);
    EXPECT_EQ(settings.feverTenthsC, 395);
    EXPECT_EQ(settings.feverTenthsF, 1031);
    // An unknown unit steps in Celsius; the ends hold.
    settings.feverTenthsC = LogToolsSettings::kHighestFeverTenthsC;
    settings.stepFever(+1, -1);
    EXPECT_EQ(settings.feverTenthsC, LogToolsSettings::kHighestFeverTenthsC);
    // feverTenthsC still holds the highest value from the step before. The last check therefore
    // shows that the Celsius field is worked out anew even when the Fahrenheit value cannot move.
    settings.feverUnit = 1;
    settings.feverTenthsF = LogToolsSettings::kLowestFeverTenthsF;
    settings.stepFever(-1, 1);
    EXPECT_EQ(settings.feverTenthsF, LogToolsSettings::kLowestFeverTenthsF);
    EXPECT_EQ(settings.feverTenthsC, LogToolsSettings::kLowestFeverTenthsC);
}

// --- On the log page ---

class LogTools : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        // Takes the place of the Java method behind the alert signal and counts its calls. The
        // lambda captures this, so TearDown has to remove it before the fixture object is gone.
        engine::java::inprocess::hostClass(alert_signal::kClass)
            .staticMethod(alert_signal::kMethod, alert_signal::kSignature,
                          [this](const std::vector<engine::java::Value>& /*args*/) {
                              ++signals;
                              return engine::java::Value{};
                          });
    }

    void TearDown() override {
        engine::java::inprocess::hostClass(alert_signal::kClass)
            .remove(alert_signal::kMethod, alert_signal::kSignature);
        // The store outlives the test, so the default settings go back in for whichever test runs
        // next.
        ASSERT_TRUE(LogToolsSettings{}.save());
        // Tests here put log pages of their own into the scene, so the shared page is set to
        // listen for live reads again before the base fixture closes down.
        LOGLayer::getInstance()->listenForLiveTags();
        PageTest::TearDown();
    }

    // Starts a log page as an app start would. Settings and log are written before loading,
    // because the page counts and marks the stored reads by them as it starts. The result is null
    // if the layout did not load: a gtest ASSERT needs a void function, so this one uses EXPECT
    // and its callers assert on the pointer.
    LOGLayer* startPage(const std::vector<TagData>& stored, const LogToolsSettings& settings) {
        EXPECT_TRUE(settings.save());
        const std::vector<unsigned char> bytes = imageOf(stored);
        EXPECT_TRUE(engine::SettingsStore::getInstance()->setDataForKey(
            stored_log::kKey, bytes.data(), bytes.size()));
        auto* page = loadLayoutRoot<LOGLayer>(LOGLayer::kLayoutFile);
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            mainScene()->replaceLayer(page);
            // Fixes today at 17 May 2024, so the Today and 7 days filters do not depend on the
            // real date.
            page->getFieldTools()->setToday([] { return read_time::daysOf(2024, 5, 17); });
        }
        // Gives the page its turns after loading without letting time pass.
        tick(0);
        tick(0);
        return page;
    }

    // rowNumber counts from 1 while markOf counts from 0, so row 3 here is markOf(2). The search
    // covers the list's present children, so a record without a node at the moment gives null.
    static LOGItem* shownRow(const MyScrollView* list, int rowNumber) {
        for (engine::Node* node : list->getChildren()) {
            auto* row = dynamic_cast<LOGItem*>(node);
            if (row != nullptr && row->getTagData().rowNumber == rowNumber) {
                return row;
            }
        }
        return nullptr;
    }

    // A missing row or child counts as not visible. A false answer therefore does not prove that
    // the row exists; a test that needs this asserts on shownRow first.
    static bool visible(engine::Node* row, const char* name) {
        engine::Node* node = row != nullptr ? row->getChildByName(name) : nullptr;
        return node != nullptr && node->isVisible();
    }

    static std::string label(engine::Node* parent, const std::string& path) {
        auto* text = dynamic_cast<engine::Text*>(child(parent, path));
        return text != nullptr ? text->getString() : "<none>";
    }

    // Thirty minutes put the tests' reads, a few minutes apart, into one window. The fever fields
    // keep their defaults.
    static LogToolsSettings marking(RepeatMode mode = RepeatMode::Mark) {
        LogToolsSettings settings;
        settings.repeatMode = mode;
        settings.repeatWindow = RepeatWindow::ThirtyMinutes;
        return settings;
    }

    int signals = 0;
};

// Animal 5 is read at 8:12 and again at 8:20, so row 3 shows a 2 and the time of row 1. The header
// counts animals and reads in either mode; the badge depends on the mode.
TEST_F(LogTools, MarkedRepeatsShowTheirBadgeAndTheHeaderCountsAnimals) {
    const std::vector<TagData> stored = {tagAt(5, {17, 8, 12}), tagAt(6, {17, 8, 13}),
                                         tagAt(5, {17, 8, 20})};
    LOGLayer* page = startPage(stored, marking());
    ASSERT_NE(page, nullptr);
    LOGItem* first = shownRow(page->getList(), 1);
    LOGItem* repeat = shownRow(page->getList(), 3);
    ASSERT_NE(repeat, nullptr);
    EXPECT_FALSE(visible(first, "Badge_repeat"));
    EXPECT_TRUE(visible(repeat, "Badge_repeat"));
    EXPECT_EQ(label(repeat, "Badge_repeat/Text_repeat"), "2\u00d7");
    EXPECT_EQ(label(repeat, "Text_firstAt"), "first at\n08:12");
    EXPECT_EQ(label(page, "TOP/Label_LogCounts"), "2 animals\n3 reads");

    // Showing every read: no badge, the counts stay.
    LogToolsSettings every = marking(RepeatMode::EveryRead);
    ASSERT_TRUE(every.save());
    page->getFieldTools()->reloadSettings();
    tick(0);
    EXPECT_FALSE(visible(shownRow(page->getList(), 3), "Badge_repeat"));
    EXPECT_EQ(label(page, "TOP/Label_LogCounts"), "2 animals\n3 reads");

    // A page started showing every read counts no marks; marking counts them.
    page = startPage(stored, marking(RepeatMode::EveryRead));
    ASSERT_NE(page, nullptr);
    // The log holds a repeat, but no marks are kept while every read is shown. Turning marking on
    // has to go over the rows already there, or row 3 would get no badge.
    EXPECT_EQ(page->getFieldTools()->repeats().repeatRows(), 0u);
    ASSERT_TRUE(marking().save());
    page->getFieldTools()->reloadSettings();
    tick(0);
    EXPECT_TRUE(visible(shownRow(page->getList(), 3), "Badge_repeat"));
    EXPECT_EQ(label(shownRow(page->getList(), 3), "Badge_repeat/Text_repeat"), "2\u00d7");
}

// Each of the two numbers takes its own singular or plural: one animal read twice is "1 animal"
// over "2 reads".
TEST_F(LogTools, OneAnimalOrOneReadIsCountedInTheSingular) {
    struct Case {
        std::vector<TagData> stored;
        const char* counts;
    };
    const Case cases[] = {
        {{tagAt(5, {17, 8, 12})}, "1 animal\n1 read"},
        {{tagAt(5, {17, 8, 12}), tagAt(5, {17, 8, 13})}, "1 animal\n2 reads"},
        {{tagAt(5, {17, 8, 12}), tagAt(6, {17, 8, 13})}, "2 animals\n2 reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        LOGLayer* page = startPage(c.stored, marking());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(label(page, "TOP/Label_LogCounts"), c.counts);
    }
}

TEST_F(LogTools, AlertOnARepeatSignalsAndCountsOnAcrossARestart) {
    // Two reads of the simulated scanner's tag 123456 are stored (as the
    // app stored them: the first live read tells its record); the app
    // starts again and reads it once more.
    readLive(record(0, 0));
    // The record as the page decoded it. The stored copies must have the same number bytes and
    // length as the next live read, since a number that differed would start a count of its own.
    const TagData sent = LOGLayer::getInstance()->getList()->getTagItems().back().tag;
    std::vector<TagData> stored = {sent, sent};
    // The stored reads are now at 13:00 and 13:01, and the live one at 13:02 is the third within
    // 30 minutes.
    stored[1].minute = 1;
    LOGLayer* page = startPage(stored, marking(RepeatMode::Alert));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getFieldTools()->repeats().markOf(1).count, 2u);

    // Starts the count of signals at zero just before the live repeat, so what came before plays
    // no part.
    signals = 0;
    readLive(record(2, 0));
    EXPECT_EQ(page->getFieldTools()->repeats().markOf(2).count, 3u);
    EXPECT_EQ(page->getFieldTools()->lastAlert(), "Already read at 13:00 \u00b7 read 3 times");
    EXPECT_EQ(signals, 1);
    const Toast* toast = Toast::shownOver(mainScene());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getText(), "Already read at 13:00 \u00b7 read 3 times");
    // Another animal is no alert.
    readLive(record(2, 5, 777));
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(label(page, "TOP/Label_LogCounts"), "2 animals\n4 reads");
}

TEST_F(LogTools, AChangeThatCannotBeStoredIsNotShownAndSaysSo) {
    // The page is not put into a scene here, so the RefPtr is what holds it during the test.
    engine::RefPtr<LogToolsLayer> page(loadLayoutRoot<LogToolsLayer>(LogToolsLayer::kLayoutFile));
    ASSERT_TRUE(page);
    auto* list = page->childNamed<engine::ScrollView>("ScrollView_1");
    ItemsNode* row = list != nullptr ? list->childNamed<ItemsNode>("Fever_Alert") : nullptr;
    ASSERT_NE(row, nullptr);
    // What a click on the row's button calls.
    const auto tap = [row] { row->getBtnBack()(row); };
    // Remembered so that the test works whichever way the setting stands at the start.
    const bool before = page->shown().feverAlert;

    // A store that cannot be opened: every write fails.
    auto* files = engine::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    // No directory can be made under /proc, so a store opened there cannot be written. The reset
    // that follows drops the open store, and the next getInstance opens one at the path now set.
    files->setWritablePath("/proc/vantrel-unwritable/");
    engine::SettingsStore::resetInstance();
    tap();
    // The real path comes back before the first check, so that load() below reads the real store
    // and a failing check cannot leave the broken one to later tests.
    files->setWritablePath(writable);
    engine::SettingsStore::resetInstance();

    EXPECT_EQ(page->shown().feverAlert, before);
    EXPECT_EQ(LogToolsSettings::load().feverAlert, before);
    EXPECT_NE(openMessage(), nullptr);
    // Closes the message, so the later check that none is open speaks for the second tap.
    dismissDialogs();

    // With the store back, the same change is stored and shown.
    tap();
    EXPECT_EQ(page->shown().feverAlert, !before);
    EXPECT_EQ(LogToolsSettings::load().feverAlert, !before);
    EXPECT_EQ(openMessage(), nullptr);
    // Puts the setting back as it was found.
    tap();
}

// 39.5 meets the default threshold of 39.5 °C and 39.4 misses it by a tenth, so row 1 is marked
// and row 2 is not. One setting governs both the highlight of rows and the signal on live reads.
TEST_F(LogTools, FeverReadsAreHighlightedAndAlertWhileTheAlertIsOn) {
    TagData hot = tagAt(1, {17, 8, 0}, 2);
    hot.temperature = 39.5f;
    TagData warm = tagAt(2, {17, 8, 1}, 2);
    warm.temperature = 39.4f;
    LogToolsSettings settings;
    settings.feverAlert = true;
    LOGLayer* page = startPage({hot, warm}, settings);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(visible(shownRow(page->getList(), 1), "Mark_fever"));
    EXPECT_TRUE(visible(shownRow(page->getList(), 1), "bg_fever"));
    EXPECT_FALSE(visible(shownRow(page->getList(), 2), "Mark_fever"));

    // Live reads: the sensor byte 0xFF is 51.9 °C (125.3 °F), 100 is 34.5 °C.
    signals = 0;
    // The cooler tag comes first, to show that a live read with a temperature does not signal by
    // itself.
    readLive(sim::makeTagRecord(sim::kTypeFdxBWithTemperature, {24, 5, 17, 9, 0, 0}, 0, 42, 100));
    EXPECT_EQ(signals, 0);
    readLive(sim::makeTagRecord(sim::kTypeFdxBWithTemperature, {24, 5, 17, 9, 0, 1}, 0, 43, 0xFF));
    EXPECT_EQ(signals, 1);
    // rfind from position 0 can match just at the start, so this asks for a message beginning with
    // "Fever: " and leaves the rest of its text open.
    EXPECT_EQ(page->getFieldTools()->lastAlert().rfind("Fever: ", 0), 0u)
        << page->getFieldTools()->lastAlert();

    // Off: no mark.
    ASSERT_TRUE(LogToolsSettings{}.save());
    page->getFieldTools()->reloadSettings();
    tick(0);
    EXPECT_FALSE(visible(shownRow(page->getList(), 1), "Mark_fever"));
}

class FilteredLog : public LogTools {
  protected:
    // Ten rows: numbers 0x100..0x109, every third FDX-A.
    std::vector<TagData> tenRows() {
        // FDX-A falls on indexes 0, 3, 6 and 9, spread through the log, so mixing up places in the
        // view with places in the log would hit wrong records: the second shown row is index 3 of
        // the log.
        std::vector<TagData> tags;
        for (int i = 0; i < 10; ++i) {
            tags.push_back(tagAt(0x100 + i, {17, 8, i}, i % 3 == 0 ? 3 : 1));
        }
        return tags;
    }
};

// Follows the page's own steps: the first press of Btn_delete starts choosing, Btn_All takes the
// rows, the second press asks, and Btn_Delete in the question confirms. With a filter on, Btn_All
// must take the four shown rows alone, or the six others would be lost with them.
TEST_F(FilteredLog, DeleteOfAFilteredViewRemovesExactlyTheShownRows) {
    const std::vector<TagData> stored = tenRows();
    LOGLayer* page = startPage(stored, LogToolsSettings{});
    ASSERT_NE(page, nullptr);
    LogFieldTools* tools = page->getFieldTools();
    tools->openFilter();
    LogFilter fdxA;
    fdxA.fdxA = true;
    tools->setFilter(fdxA);
    ASSERT_EQ(page->getList()->getShownRowCount(), 4u);  // rows 0, 3, 6, 9
    EXPECT_EQ(label(page, "TOP/Label_LogCounts"), "4 animals\n4 reads");
    run(0.6f);

    ASSERT_TRUE(click(child(page, "TOP/Btn_delete")));
    ASSERT_TRUE(click(child(page, "TOP/Btn_All")));
    ASSERT_TRUE(click(child(page, "TOP/Btn_delete")));
    // The lookup needs the name exactly as the node carries it, spelling included.
    auto* confirmation = page->getChildByName("WARNNING_action");
    ASSERT_NE(confirmation, nullptr);
    ASSERT_TRUE(click(confirmation->getChildByName("Btn_Delete")));
    run(1.0f);

    std::vector<TagData> kept;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (i % 3 != 0) {
            kept.push_back(stored[i]);
        }
    }
    // The stored log afterwards: the unshown records, byte for byte but for
    // their row numbers, which are 1 to 6 again.
    const std::vector<unsigned char> after = storedBytes();
    // One stored record takes 120 bytes, so the six kept ones make 720.
    ASSERT_EQ(after.size(), kept.size() * 120);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        TagData expected = kept[i];
        // tagAt leaves rowNumber alone and the page numbers the rows, so the expected record gets
        // its new number before the bytes are compared: index 1 of the old log is now row 1.
        expected.rowNumber = static_cast<int>(i) + 1;
        EXPECT_EQ(std::memcmp(after.data() + i * 120, &expected, 120), 0) << "record " << i;
    }
    // The filter goes on: nothing FDX-A is left.
    EXPECT_EQ(page->getList()->getShownRowCount(), 0u);
    EXPECT_TRUE(child(page, "Label_NoMatch")->isVisible());
}

// Compares the exported file with what logText makes of the same records, so a filtered export
// must match the ordinary format without the test spelling it out.
TEST_F(FilteredLog, ExportOfAFilteredViewIsTheWholeExportOfItsRows) {
    const std::vector<TagData> stored = tenRows();
    LOGLayer* page = startPage(stored, LogToolsSettings{});
    ASSERT_NE(page, nullptr);
    LogFieldTools* tools = page->getFieldTools();
    tools->openFilter();
    LogFilter digits;
    // The last four hex digits of 0x105, found in one of the ten numbers.
    digits.digits = "0105";
    tools->setFilter(digits);
    ASSERT_EQ(page->getList()->getShownRowCount(), 1u);
    shared.clear();
    ASSERT_TRUE(click(child(page, "TOP/Btn_send")));
    // The same choice of file as for the whole log.
    ASSERT_NE(openMessage(), nullptr);
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_ExportCsv")));

    ASSERT_EQ(shared.size(), 1u);
    std::vector<TagData> shownTags;
    // getTagItems gives the whole log even while a filter is on, so the shown record is picked by
    // recordNumber. It comes from the page and not from stored, because the page fills in fields
    // such as the row number.
    for (const TagItem& item : page->getList()->getTagItems()) {
        if (item.tag.recordNumber == 0x105) {
            shownTags.push_back(item.tag);
        }
    }
    const std::vector<unsigned char> image = imageOf(shownTags);
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(shared[0]),
              csv_export::logText(csv_export::logHeader(), image.data(), image.size()));
    // The stored log is untouched.
    EXPECT_EQ(storedBytes().size(), stored.size() * 120);
}

// The numbers run from 0x200 to 0x227: 2 is in all 40, 22 in eight and 225 in one. Closing the
// search has to bring back the whole list at the place where the user left it.
TEST_F(FilteredLog, TypedDigitsNarrowAndClosingRestoresThePlace) {
    std::vector<TagData> stored;
    for (int i = 0; i < 40; ++i) {
        stored.push_back(tagAt(0x200 + i, {17, 8, i}));
    }
    LOGLayer* page = startPage(stored, LogToolsSettings{});
    ASSERT_NE(page, nullptr);
    MyScrollView* list = page->getList();
    run(1.0f);
    // Stops any scrolling left over from the start, which would move the list away from the
    // position set next.
    list->stopAutoScroll();
    list->setInnerContainerPosition({0, -3000});
    tick(0);
    // Read back after a tick and not taken as -3000, in case the list has kept the position within
    // its own limits.
    const float before = list->getInnerContainerPosition().y;

    LogFieldTools* tools = page->getFieldTools();
    ASSERT_TRUE(click(child(page, "TOP/Btn_search")));
    ASSERT_TRUE(tools->isFilterOpen());
    auto* field =
        dynamic_cast<engine::EditBox*>(child(page, "FilterBar/SearchFieldSlot/SearchField"));
    ASSERT_NE(field, nullptr);
    // Typing goes through the field itself, so this also covers the way from the field to the
    // filter, which setFilter would pass by.
    field->beginEditing();
    field->typeText("2");
    EXPECT_EQ(list->getShownRowCount(), 40u);
    field->typeText("2");
    EXPECT_EQ(list->getShownRowCount(), 8u);  // 0x220 to 0x227
    field->typeText("5");
    EXPECT_EQ(list->getShownRowCount(), 1u);
    EXPECT_EQ(tools->filter().digits, "225");
    run(0.5f);
    // One shown row leaves one live row node; those of the hidden rows must be gone.
    ASSERT_EQ(list->getLiveRowCount(), 1u);

    ASSERT_TRUE(click(child(page, "TOP/Btn_search")));
    EXPECT_FALSE(tools->isFilterOpen());
    EXPECT_FALSE(list->isShowingSubset());
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, before);
    // Checked once more after time has passed, to catch a late movement that shifts the list
    // again.
    run(0.6f);
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, before);
}

}  // namespace

namespace {

// --- Sessions ---

std::int64_t at(At when) {
    // Goes by way of a tag, whose number does not matter, to get the scale of read times and
    // session bounds: seconds from 2000-01-01 00:00, as defaultName(0) shows in the last test.
    return read_time::secondsOf(tagAt(0, when));
}

class Sessions : public LogTools {
  protected:
    void TearDown() override {
        // A stored session would still be running in the next test. The delete may report false
        // when there was none, so an absent key passes too.
        EXPECT_TRUE(engine::SettingsStore::getInstance()->deleteValueForKey(session_store::kKey) ||
                    !engine::SettingsStore::getInstance()->hasKey(session_store::kKey));
        LogTools::TearDown();
    }
};

// The session starts at 9:00, so the read at 8:12 in the first case is left out of the header. An
// animal read twice within the session counts once: the third case has 2 animals in 3 reads.
TEST_F(Sessions, TheRunningSessionsHeaderCountsItsAnimalsAndReads) {
    const struct {
        std::vector<TagData> stored;
        const char* header;
    } cases[] = {
        {{tagAt(1, {17, 8, 12}), tagAt(2, {17, 9, 10})}, "\u25cf Gate\n1 animal \u00b7 1 read"},
        {{tagAt(2, {17, 9, 10}), tagAt(2, {17, 9, 20})}, "\u25cf Gate\n1 animal \u00b7 2 reads"},
        {{tagAt(2, {17, 9, 10}), tagAt(3, {17, 9, 20}), tagAt(2, {17, 9, 30})},
         "\u25cf Gate\n2 animals \u00b7 3 reads"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        LOGLayer* page = startPage(c.stored, LogToolsSettings{});
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(session_store::start("Gate", at({17, 9, 0})).has_value());
        // The session was written straight to the store, so the page is told to take it up and
        // redo its header.
        page->getFieldTools()->sessionsChanged();
        EXPECT_EQ(label(page, "TOP/Label_LogCounts"), c.header);
        // Otherwise the next round's page would start with this session already running.
        ASSERT_TRUE(engine::SettingsStore::getInstance()->deleteValueForKey(session_store::kKey));
    }
}

// The longer counts line does not fit at the layout's type size. The text has to shrink until name
// and counts stand in two lines, and a shorter header later must return to the layout's size, not
// stay at the reduced one.
TEST_F(Sessions, ALongerHeaderTakesSmallerTypeRatherThanAThirdLine) {
    std::vector<TagData> stored;
    for (int i = 0; i < 150; ++i) {
        stored.push_back(tagAt(1000 + i, {17, 9, 10}));
    }
    LOGLayer* page = startPage(stored, LogToolsSettings{});
    ASSERT_NE(page, nullptr);
    auto* counts = dynamic_cast<engine::Text*>(child(page, "TOP/Label_LogCounts"));
    ASSERT_NE(counts, nullptr);
    // Measured before the session starts, while the header still has the layout's size.
    const float layoutSize = counts->getFontSize();
    ASSERT_TRUE(session_store::start("Gate", at({17, 9, 0})).has_value());
    page->getFieldTools()->sessionsChanged();
    ASSERT_EQ(counts->getString(), "\u25cf Gate\n150 animals \u00b7 150 reads");
    EXPECT_LT(counts->getFontSize(), layoutSize);
    EXPECT_EQ(counts->getTextLayout().lines.size(), 2u);
    // Short again: the layout's size again.
    ASSERT_TRUE(session_store::end(at({17, 10, 0})));
    page->getFieldTools()->sessionsChanged();
    EXPECT_EQ(counts->getString(), "150 animals\n150 reads");
    EXPECT_EQ(counts->getFontSize(), layoutSize);
}

// Takes one session through its life against reads at 7:59, 8:05, 8:30 and 9:10. A session is a
// range of time over the log and not a copy of reads, so ending it changes what it counts, and
// removing it must leave the log's bytes as they were.
TEST_F(Sessions, StartEndRenameDeleteKeepTheirOwnKeyAndNeverTheReads) {
    const std::vector<TagData> stored = {tagAt(1, {17, 7, 59}), tagAt(2, {17, 8, 5}),
                                         tagAt(1, {17, 8, 30}), tagAt(3, {17, 9, 10})};
    LOGLayer* page = startPage(stored, LogToolsSettings{});
    ASSERT_NE(page, nullptr);
    const std::optional<LogSession> weighing = session_store::start("", at({17, 8, 0}));
    ASSERT_TRUE(weighing.has_value());
    EXPECT_EQ(weighing->name, "2024-05-17 08:00");
    EXPECT_TRUE(weighing->isRunning());
    page->getFieldTools()->sessionsChanged();
    // Reads from its start on: 08:05, 08:30, 09:10.
    EXPECT_EQ(label(page, "TOP/Label_LogCounts"),
              "\u25cf 2024-05-17 08:00\n3 animals \u00b7 3 reads");

    ASSERT_TRUE(session_store::end(at({17, 9, 0})));
    // Tab and newline part the fields and lines of the stored form, so a name cannot hold them.
    // Each becomes a space, which is why the name below ends in one.
    ASSERT_TRUE(session_store::rename(weighing->id, "Weighing\tday\n"));
    const std::optional<LogSession> ended = session_store::byId(weighing->id);
    ASSERT_TRUE(ended.has_value());
    EXPECT_EQ(ended->name, "Weighing day ");
    EXPECT_EQ(ended->end, at({17, 9, 0}));
    // Ended at 9:00, the session loses the read at 9:10 and keeps those at 8:05 and 8:30, of two
    // animals.
    const LogFieldTools::Counts counts =
        page->getFieldTools()->countsIn(ended->start, ended->until());
    EXPECT_EQ(counts.reads, 2u);
    EXPECT_EQ(counts.animals, 2u);

    // Shown in the log: the session's reads only; the stored log stays.
    page->getFieldTools()->showSession(*ended);
    EXPECT_EQ(page->getList()->getShownRowCount(), 2u);
    const std::vector<unsigned char> before = storedBytes();
    ASSERT_TRUE(session_store::remove(weighing->id));
    EXPECT_TRUE(session_store::all().empty());
    EXPECT_EQ(storedBytes(), before);
}

TEST_F(Sessions, AnUnfinishedSessionGoesOnAfterARestart) {
    // Stored before the page is loaded, like a session left running when the app closed. The page
    // has to find it at its start: the read at 8:01 is in it, the one at 7:00 is before it.
    ASSERT_TRUE(session_store::start("Treatment", at({17, 8, 0})).has_value());
    LOGLayer* page = startPage({tagAt(1, {17, 8, 1}), tagAt(2, {17, 7, 0})}, LogToolsSettings{});
    ASSERT_NE(page, nullptr);
    // Counted in the start-up pass.
    EXPECT_EQ(page->getFieldTools()->runningSessionReads(), 1u);
    readLive(record(30, 0));  // 2024-05-17 13:30, in the session
    EXPECT_EQ(page->getFieldTools()->runningSessionReads(), 2u);
    EXPECT_EQ(label(page, "TOP/Label_LogCounts"), "\u25cf Treatment\n2 animals \u00b7 2 reads");

    // Starting another ends it where the new one begins.
    const std::optional<LogSession> next = session_store::start("Move", at({17, 14, 0}));
    ASSERT_TRUE(next.has_value());
    // The older session comes first. Starting "Move" gave the running one an end equal to the new
    // start, so the two meet at 14:00 without a gap or an overlap.
    const std::vector<LogSession> all = session_store::all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].end, at({17, 14, 0}));
    EXPECT_EQ(session_store::running()->name, "Move");
}

// --- The Sessions page's own taps, on the app's log ---

class SessionsPage : public Sessions {
  protected:
    void SetUp() override {
        Sessions::SetUp();
        // The page takes the start and end of a session from the local time source, so a test
        // moves time on by setting clock.minute. The lambda reads this fixture, so the source must
        // not outlast it.
        engine::setLocalTimeSource([this] { return clock; });
    }

    void TearDown() override {
        // An empty source takes the fixture's clock out of use while the fixture still exists.
        engine::setLocalTimeSource({});
        Sessions::TearDown();
    }

    // The page as Settings opens it: a new one each time.
    SessionsLayer* open() {
        auto* page = loadLayoutRoot<SessionsLayer>(SessionsLayer::kLayoutFile);
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            SceneControl::getInstance()->jumpToLayer(page);
        }
        tick(0);
        return page;
    }

    // This and the helpers below look their nodes up at each call, because a tap can change which
    // nodes the page holds. sessionRow gives null once its session is deleted.
    static engine::Node* control(SessionsLayer* page) {
        return child(page, "ScrollView_1/SessionControl");
    }
    static engine::Node* sessionRow(SessionsLayer* page, std::uint32_t id) {
        return child(page, "ScrollView_1/Session_" + std::to_string(id));
    }
    static bool tap(engine::Node* row, const char* action) {
        return click(child(row, std::string(action) + "/Btn"));
    }
    // Null while the page shows no name field, which is how the tests tell that a session is
    // running and no next one has been asked for.
    static engine::EditBox* startField(SessionsLayer* page) {
        return dynamic_cast<engine::EditBox*>(child(control(page), "SessionStartName"));
    }

    // Set in the same hour as the live reads: record(3, 0) is read at 13:03, so clock and reads
    // can be placed against each other by the minute.
    engine::LocalTime clock{2024, 5, 17, 13, 0, 0};
};

// "Start session" does one of two things. With the name field showing it starts a session, ending
// a running one at the same moment; with a session running and no field, it just opens the field.
// A blank name becomes the time of the start.
TEST_F(SessionsPage, StartedUnderTheTypedNameOrTheMomentItStarts) {
    SessionsLayer* page = open();
    ASSERT_NE(page, nullptr);
    // No session: the name field beside "Start session", no "End session".
    ASSERT_NE(startField(page), nullptr);
    EXPECT_EQ(startField(page)->getText(), "");
    EXPECT_EQ(startField(page)->getPlaceHolder(), "2024-05-17 13:00");
    EXPECT_FALSE(child(control(page), "Btn_EndSession")->isVisible());

    // Left as given, and started a few minutes later: named by its start.
    clock.minute = 4;
    // The placeholder still dates from 13:00, when the page opened, but the name is made at the
    // tap, so it says 13:04.
    ASSERT_TRUE(tap(control(page), "Btn_StartSession"));
    ASSERT_TRUE(session_store::running().has_value());
    EXPECT_EQ(session_store::running()->name, "2024-05-17 13:04");
    EXPECT_EQ(session_store::running()->start, at({17, 13, 4}));
    // Running: no field, "End session" beside "Start session".
    EXPECT_EQ(startField(page), nullptr);
    EXPECT_TRUE(child(control(page), "Btn_EndSession")->isVisible());

    // During one, "Start session" first asks for the next one's name.
    ASSERT_TRUE(tap(control(page), "Btn_StartSession"));
    ASSERT_NE(startField(page), nullptr);
    EXPECT_TRUE(startField(page)->isEditing());
    EXPECT_EQ(session_store::all().size(), 1u);
    startField(page)->typeText("Weighing");
    clock.minute = 10;
    // The second tap does the work: the first session ends at 13:10 and "Weighing" takes over as
    // the running one.
    ASSERT_TRUE(tap(control(page), "Btn_StartSession"));
    const std::vector<LogSession> sessions = session_store::all();
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].end, at({17, 13, 10}));
    EXPECT_EQ(sessions[1].name, "Weighing");
    EXPECT_TRUE(sessions[1].isRunning());
    EXPECT_EQ(label(control(page), "Text_SessionState"), "Running: Weighing");

    // Spaces alone are no name.
    ASSERT_TRUE(tap(control(page), "Btn_EndSession"));
    EXPECT_FALSE(session_store::running().has_value());
    ASSERT_NE(startField(page), nullptr);
    startField(page)->setText("   ");
    clock.minute = 20;
    ASSERT_TRUE(tap(control(page), "Btn_StartSession"));
    ASSERT_TRUE(session_store::running().has_value());
    EXPECT_EQ(session_store::running()->name, "2024-05-17 13:20");
}

// Live reads reach the log page while the Sessions page is open. The session runs from 13:02 to
// 13:06, so the reads at 13:03, 13:04 and 13:05 are in it and those at 13:01 and 13:07 are not.
// Animal 222 is read twice, which makes 2 animals in 3 reads.
TEST_F(SessionsPage, EndShowExportRenameAndDeleteFromTheirRows) {
    LOGLayer* log = LOGLayer::getInstance();
    readLive(record(1, 0, 111));  // 13:01, before the session
    SessionsLayer* page = open();
    ASSERT_NE(page, nullptr);
    clock.minute = 2;
    ASSERT_TRUE(tap(control(page), "Btn_StartSession"));
    readLive(record(3, 0, 222));
    readLive(record(4, 0, 222));
    readLive(record(5, 0, 333));
    EXPECT_EQ(label(log, "TOP/Label_LogCounts"),
              "\u25cf 2024-05-17 13:02\n2 animals \u00b7 3 reads");
    clock.minute = 6;
    ASSERT_TRUE(tap(control(page), "Btn_EndSession"));
    readLive(record(7, 0, 444));  // after it
    const std::uint32_t id = session_store::all().back().id;
    EXPECT_EQ(session_store::all().back().end, at({17, 13, 6}));

    page = open();  // the counts as the page shows them anew
    ASSERT_NE(sessionRow(page, id), nullptr);
    EXPECT_EQ(label(sessionRow(page, id), "Text_SessionCounts"), "2 animals \u00b7 3 reads");

    // Rename: the field over the name; the new name when editing ends.
    ASSERT_TRUE(tap(sessionRow(page, id), "Act_Rename"));
    // The tap on Act_Rename brings the field up, so it is looked up after the tap; the second
    // rename below does the same.
    auto* field = dynamic_cast<engine::EditBox*>(child(sessionRow(page, id), "SessionNameField"));
    ASSERT_NE(field, nullptr);
    field->setText("Crush");
    field->pressReturn();
    tick(0);
    EXPECT_EQ(session_store::byId(id)->name, "Crush");
    EXPECT_EQ(label(sessionRow(page, id), "Text_SessionName"), "Crush");
    // An emptied name keeps the old one.
    ASSERT_TRUE(tap(sessionRow(page, id), "Act_Rename"));
    field = dynamic_cast<engine::EditBox*>(child(sessionRow(page, id), "SessionNameField"));
    ASSERT_NE(field, nullptr);
    field->setText("");
    field->pressReturn();
    tick(0);
    EXPECT_EQ(session_store::byId(id)->name, "Crush");

    // Export: the whole log's choice; the CSV holds the session's reads only.
    shared.clear();
    ASSERT_TRUE(tap(sessionRow(page, id), "Act_Export"));
    ASSERT_NE(openMessage(), nullptr);
    ASSERT_NE(openMessage()->getChildByName("Btn_ExportXlsx"), nullptr);
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_ExportCsv")));
    ASSERT_EQ(shared.size(), 1u);
    // The log also holds reads from before and after the session, so three records show that the
    // export kept to its range.
    EXPECT_EQ(exportedRecordNumbers(shared[0]).size(), 3u);
    // And the spreadsheet.
    shared.clear();
    ASSERT_TRUE(tap(sessionRow(page, id), "Act_Export"));
    ASSERT_NE(openMessage(), nullptr);
    ASSERT_TRUE(click(openMessage()->getChildByName("Btn_ExportXlsx")));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_NE(shared[0].find(".xlsx"), std::string::npos);

    // Show: the log tab, filtered to the session.
    ASSERT_TRUE(tap(sessionRow(page, id), "Act_Show"));
    tick(0);
    EXPECT_EQ(mainScene()->getCurrectLayer(), log);
    EXPECT_EQ(log->getList()->getShownRowCount(), 3u);
    // Takes the session filter off again, so the log is back to showing all its rows.
    log->getFieldTools()->closeFilter();

    // Delete: the session goes, every read stays.
    page = open();
    // Taken just before the delete, so the log is compared with itself, whatever number of reads
    // it holds.
    const std::size_t rows = log->getList()->getTagItemCount();
    const std::vector<unsigned char> before = storedBytes();
    ASSERT_TRUE(tap(sessionRow(page, id), "Act_Delete"));
    EXPECT_FALSE(session_store::byId(id).has_value());
    EXPECT_EQ(sessionRow(page, id), nullptr);
    EXPECT_EQ(log->getList()->getTagItemCount(), rows);
    EXPECT_EQ(storedBytes(), before);
}

// --- The Log tools page's own taps ---

class LogToolsPage : public LogTools {
  protected:
    void TearDown() override {
        // The scanner belongs to the shared receiver and would carry a test's unit into later
        // tests.
        BLEReceiver::getInstance()->getScanner(kUuid)->temperatureUnit = unitBefore;
        LogTools::TearDown();
    }

    LogToolsLayer* open() {
        auto* page = loadLayoutRoot<LogToolsLayer>(LogToolsLayer::kLayoutFile);
        EXPECT_NE(page, nullptr);
        if (page != nullptr) {
            SceneControl::getInstance()->jumpToLayer(page);
        }
        tick(0);
        return page;
    }
    static bool tapRow(LogToolsLayer* page, const std::string& path) {
        return click(child(page, "ScrollView_1/" + path + "/Btn"));
    }

    // Read while the fixture object is built, which gtest does before SetUp and the test body, so
    // it is the unit from before the test's own changes.
    int unitBefore = BLEReceiver::getInstance()->getScanner(kUuid)->temperatureUnit;
};

// A tap has to save the choice and also reach the shared log page, with no reloadSettings from the
// test. The same checks therefore run on what the store holds and on what the log's tools hold.
TEST_F(LogToolsPage, EachRowStoresItsChoiceAndTheLogFollowsAtOnce) {
    LogToolsLayer* page = open();
    ASSERT_NE(page, nullptr);
    LogFieldTools* tools = LOGLayer::getInstance()->getFieldTools();
    ASSERT_TRUE(tapRow(page, "Repeat_Alert"));
    ASSERT_TRUE(tapRow(page, "Window_Day"));
    ASSERT_TRUE(tapRow(page, "Fever_Alert"));
    for (const LogToolsSettings& now : {LogToolsSettings::load(), tools->settings()}) {
        EXPECT_EQ(now.repeatMode, RepeatMode::Alert);
        EXPECT_EQ(now.repeatWindow, RepeatWindow::SameDay);
        EXPECT_TRUE(now.feverAlert);
    }
    EXPECT_EQ(tools->repeats().window(), RepeatWindow::SameDay);
    // The repeat rows are choices that replace one another, so this one ends Alert. Fever_Alert is
    // a switch: its second tap turns it off.
    ASSERT_TRUE(tapRow(page, "Repeat_Every"));
    ASSERT_TRUE(tapRow(page, "Fever_Alert"));
    EXPECT_EQ(LogToolsSettings::load().repeatMode, RepeatMode::EveryRead);
    EXPECT_FALSE(tools->settings().feverAlert);
}

// A step is a tenth in the scanner's unit, and that unit stands on the first line. In Fahrenheit
// 103.1 becomes 103.2, which is 39.56 and shows as 39.6 °C; in Celsius 39.5 becomes 39.6, which is
// 103.28 and shows as 103.3 °F.
TEST_F(LogToolsPage, TheThresholdStepsInTheConnectedScannersUnit) {
    const struct {
        int unit;
        const char* afterUp;
        int tenthsC;
    } cases[] = {
        {1, "103.2 \u00b0F\n39.6 \u00b0C", 396},
        {0, "39.6 \u00b0C\n103.3 \u00b0F", 396},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unit);
        // Back to 39.5 °C for each round, or the second would step on from the first one's result.
        ASSERT_TRUE(LogToolsSettings{}.save());
        BLEReceiver::getInstance()->getScanner(kUuid)->temperatureUnit = c.unit;
        LogToolsLayer* page = open();
        ASSERT_NE(page, nullptr);
        // The threshold is the last row: scrolled up into view.
        auto* rows = dynamic_cast<engine::ScrollView*>(child(page, "ScrollView_1"));
        ASSERT_NE(rows, nullptr);
        rows->scrollBy(2000);
        tick(0);
        ASSERT_TRUE(click(child(page, "ScrollView_1/Fever_Threshold/Step_Up/Btn")));
        EXPECT_EQ(label(page, "ScrollView_1/Fever_Threshold/Text_FeverValue"), c.afterUp);
        EXPECT_EQ(LogToolsSettings::load().feverTenthsC, c.tenthsC);
        EXPECT_EQ(LOGLayer::getInstance()->getFieldTools()->settings().feverUnit, c.unit);
    }
}

// A stored line is id, start, end and name, parted by tabs, with end 0 for a running session. The
// second line has no number as its id, the third ends at 250 before its start at 300, and the
// fourth stops after the start. They are dropped one by one, without costing the lines around
// them.
TEST(SessionStore, DamagedLinesAreSkippedAndNamesNeverBreakTheFormat) {
    const std::string text =
        "1\t100\t200\tKept\n"
        "x\t1\t2\tBad id\n"
        "2\t300\t250\tEnds before it starts\n"
        "3\t400\n"
        "4\t500\t0\tRunning\twith a tab\n";
    const std::vector<LogSession> sessions = session_store::decode(text);
    ASSERT_EQ(sessions.size(), 2u);
    EXPECT_EQ(sessions[0].name, "Kept");
    EXPECT_TRUE(sessions[1].isRunning());
    // The name is the last field, so a further tab belongs to it and is read as a space.
    EXPECT_EQ(sessions[1].name, "Running with a tab");
    // Both sessions, the running one with its end of 0 included, come through being written and
    // read again.
    EXPECT_EQ(session_store::decode(session_store::encode(sessions)).size(), 2u);
    EXPECT_EQ(session_store::defaultName(0), "2000-01-01 00:00");
    EXPECT_EQ(session_store::defaultName(at({17, 8, 12})), "2024-05-17 08:12");
}

}  // namespace
