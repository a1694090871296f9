#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/main_scene.h"
#include "engine/widgets/button.h"
#include "engine/widgets/edit_box.h"
#include "fault_matrix/support/app_session.h"
#include "pages/memory/memory_scene.h"
#include "pages/reader/reader_infos.h"
#include "protocol/ble_receiver.h"
#include "protocol/command_codes.h"
#include "sim/tag_record.h"
#include "text/fill_text.h"
#include "views/my_scroll_view.h"
#include "views/tag_item.h"
#include "views/toast.h"

namespace {

using fault_matrix::AppSession;
using sim::Fault;
namespace code = command_code;

// What the user does.
enum class Flow {
    InfoRead,   // opens the scanner's information page: twelve get-requests
    Toggle,     // switches the scanner's sound on the information page
    SwitchOff,  // types a switch-off time, waits behind the busy indicator
    Download,   // opens the memory tab: a few hundred records, eight a request
    Erase,      // erases the scanner's memory from the memory tab
    LiveTags,   // the scanner reads tags; the log shows and stores them
};

// What goes wrong in the middle of it.
enum class Trouble {
    DropReply,     // the reply (or message) never comes
    LateReply,     // it comes 12 s late, past the 10 s time-outs
    CorruptReply,  // one digit of it is changed
    LostPiece,     // one notification piece of it is lost
    LinkDropped,   // the scanner drops the link instead
    PowerCycle,    // the scanner switches off instead, and on 3 s later
    Background,    // the app goes to the background for a while, then returns
    AwayLinkLost,  // the link drops while the app is in the background
    MemoryFull,    // the scanner warns that its memory is full
};

// One cell: a flow, a trouble, and what the user sees while it happens (a
// link lost while the app was away is told on its return): the
// language ids of the dialogs shown, in the order they first appear. After
// every cell, once those dialogs are closed, the app must be usable, the
// flow must succeed when repeated, and the stored log must hold every live
// tag that reached the app exactly once.
struct Cell {
    Flow flow;
    Trouble trouble;
    std::vector<std::string> seen;
};

const char* flowName(Flow flow) {
    switch (flow) {
        case Flow::InfoRead:
            return "InfoRead";
        case Flow::Toggle:
            return "Toggle";
        case Flow::SwitchOff:
            return "SwitchOff";
        case Flow::Download:
            return "Download";
        case Flow::Erase:
            return "Erase";
        case Flow::LiveTags:
            return "LiveTags";
    }
    return "?";
}

const char* troubleName(Trouble trouble) {
    switch (trouble) {
        case Trouble::DropReply:
            return "DropReply";
        case Trouble::LateReply:
            return "LateReply";
        case Trouble::CorruptReply:
            return "CorruptReply";
        case Trouble::LostPiece:
            return "LostPiece";
        case Trouble::LinkDropped:
            return "LinkDropped";
        case Trouble::PowerCycle:
            return "PowerCycle";
        case Trouble::Background:
            return "Background";
        case Trouble::AwayLinkLost:
            return "AwayLinkLost";
        case Trouble::MemoryFull:
            return "MemoryFull";
    }
    return "?";
}

using F = Flow;
using T = Trouble;
const std::string kFail = "SetFail";
const std::string kSuccess = "SetSuccess";
const std::string kNotConnected = "ConnectStateNo";
const std::string kFull = "MemoryWarnning";
// Short notices of the settings, noted as "toast: " and their text.
const std::string kNoReply = "toast:Toast_SetNoReply";
const std::string kSwitchOffSet = "toast:Toast_AutoOffSet:45";
const std::string kSoundOff = "toast:SoundDisable";
// A corrupted status byte reads as a refusal.
const std::string kRefusedSoundOn = "toast:Refused:SoundEnable";

// clang-format off
const Cell kMatrix[] = {
    // The read goes on past a missing reply: its time-out lets the next
    // request go, and the last reply ends the read.
    {F::InfoRead,  T::DropReply,    {}},
    {F::InfoRead,  T::LateReply,    {}},
    {F::InfoRead,  T::CorruptReply, {}},
    {F::InfoRead,  T::LostPiece,    {}},
    {F::InfoRead,  T::LinkDropped,  {kNotConnected}},
    {F::InfoRead,  T::PowerCycle,   {kNotConnected}},
    {F::InfoRead,  T::Background,   {}},
    {F::InfoRead,  T::AwayLinkLost, {kNotConnected}},
    {F::InfoRead,  T::MemoryFull,   {kFull}},
    // A switch gives no feedback of its own.
    {F::Toggle,    T::DropReply,    {kNoReply}},
    {F::Toggle,    T::LateReply,    {kNoReply}},
    {F::Toggle,    T::CorruptReply, {kRefusedSoundOn}},
    {F::Toggle,    T::LostPiece,    {kNoReply}},
    {F::Toggle,    T::LinkDropped,  {kNotConnected}},
    {F::Toggle,    T::PowerCycle,   {kNotConnected}},
    {F::Toggle,    T::Background,   {kSoundOff}},
    {F::Toggle,    T::AwayLinkLost, {kSoundOff, kNotConnected}},
    {F::Toggle,    T::MemoryFull,   {kSoundOff, kFull}},
    // The busy indicator gives way to a result within 10 s; a late reply
    // still reports its result.
    {F::SwitchOff, T::DropReply,    {kFail}},
    {F::SwitchOff, T::LateReply,    {kFail, kSwitchOffSet}},
    {F::SwitchOff, T::CorruptReply, {kFail}},
    {F::SwitchOff, T::LostPiece,    {kFail}},
    {F::SwitchOff, T::LinkDropped,  {kNotConnected}},
    {F::SwitchOff, T::PowerCycle,   {kNotConnected}},
    {F::SwitchOff, T::Background,   {kSwitchOffSet}},
    {F::SwitchOff, T::AwayLinkLost, {kSwitchOffSet, kNotConnected}},
    {F::SwitchOff, T::MemoryFull,   {kSwitchOffSet, kFull}},
    // A download that stops resumes on the next visit, after what it has.
    {F::Download,  T::DropReply,    {}},
    {F::Download,  T::LateReply,    {}},
    {F::Download,  T::CorruptReply, {}},
    {F::Download,  T::LostPiece,    {}},
    {F::Download,  T::LinkDropped,  {kNotConnected}},
    {F::Download,  T::PowerCycle,   {kNotConnected}},
    {F::Download,  T::Background,   {}},
    {F::Download,  T::AwayLinkLost, {kNotConnected}},
    {F::Download,  T::MemoryFull,   {kFull}},
    // The erase wait ends within 10 s of the scanner's last report; a report
    // that never comes or cannot be read ends it with a failure.
    {F::Erase,     T::DropReply,    {kFail}},
    {F::Erase,     T::LateReply,    {kFail, kSuccess}},
    {F::Erase,     T::CorruptReply, {kFail}},
    {F::Erase,     T::LostPiece,    {kFail}},
    // Back in time, the scanner's last report still ends the wait; a
    // scanner that was off for a while leaves the wait to its time-out.
    {F::Erase,     T::LinkDropped,  {kNotConnected, kSuccess}},
    {F::Erase,     T::PowerCycle,   {kNotConnected, kFail}},
    {F::Erase,     T::Background,   {kSuccess}},
    {F::Erase,     T::AwayLinkLost, {kNotConnected, kFail}},
    {F::Erase,     T::MemoryFull,   {kFull, kSuccess}},
    // Live tags: a lost tag stays in the scanner's memory; nothing is made up.
    {F::LiveTags,  T::DropReply,    {}},
    {F::LiveTags,  T::LateReply,    {}},
    {F::LiveTags,  T::CorruptReply, {}},
    {F::LiveTags,  T::LostPiece,    {}},
    {F::LiveTags,  T::LinkDropped,  {kNotConnected}},
    {F::LiveTags,  T::PowerCycle,   {kNotConnected}},
    {F::LiveTags,  T::Background,   {}},
    {F::LiveTags,  T::AwayLinkLost, {kNotConnected}},
    {F::LiveTags,  T::MemoryFull,   {kFull}},
};
// clang-format on

constexpr int kDownloadRecords = 300;
constexpr int kEraseRecords = 20;
constexpr int kLiveReads = 6;
// The live read, block request or erase report the trouble strikes.
constexpr int kStruckRead = 3;
constexpr int kStruckBlock = 5;

class FaultMatrix : public AppSession, public ::testing::WithParamInterface<Cell> {
  protected:
    void prepare(sim::ScannerState& state) override {
        state.memory.clear();
        if (GetParam().flow == Flow::Erase) {
            for (int n = 1; n <= kEraseRecords; ++n)
                state.memory.push_back(
                    sim::makeTagRecord(sim::kTypeFdxB, sim::ReadTime{24, 5, 16, 10, n / 60, n % 60},
                                       n, 985000000000ULL + static_cast<unsigned long long>(n)));
        }
    }

    // --- Waiting -----------------------------------------------------------

    // Nothing outstanding: no request, no download, no read.
    static bool settled() {
        MemoryScene* memory = MemoryScene::getInstance();
        return queuesIdle() && !memory->isDownloading && !ReaderInfos::getInstance()->isLoading;
    }
    void waitSettled(const char* what) {
        EXPECT_TRUE(runUntil([] { return settled(); }, 40)) << what << ": still busy";
    }

    // Runs `seconds`, noting every dialog message the first time it shows.
    void watch(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            noteDialogs();
            run(kFrame);
        }
        noteDialogs();
    }
    void noteDialogs() {
        std::vector<std::string> messages = shownDialogs();
        if (const Toast* toast = Toast::shownOver(mainScene());
            toast && isSettingNotice(toast->getText()))
            messages.push_back("toast: " + toast->getText());
        for (const std::string& message : messages) {
            if (std::find(seen.begin(), seen.end(), message) == seen.end())
                seen.push_back(message);
        }
    }
    // The notice an entry "toast:<id>[:<value>]" stands for.
    static std::string toastText(const std::string& entry) {
        const std::string rest = entry.substr(6);
        if (rest.rfind("Refused:", 0) == 0)
            return "toast: " + language("Toast_SetRefused") + " " +
                   language(rest.substr(8).c_str());
        const auto colon = rest.find(':');
        const std::string id = rest.substr(0, colon);
        const std::string text = language(id.c_str());
        return "toast: " +
               (colon == std::string::npos ? text : fillText(text, {rest.substr(colon + 1)}));
    }

    // The notices of a setting's change (not those of downloads and links).
    static bool isSettingNotice(const std::string& text) {
        const auto startsWith = [&](const char* id, bool withValue) {
            std::string prefix = language(id);
            if (withValue)
                prefix = prefix.substr(0, prefix.find("{0}"));
            return text.rfind(prefix, 0) == 0;
        };
        return startsWith("SoundEnable", false) || startsWith("SoundDisable", false) ||
               startsWith("Toast_SetNoReply", false) || startsWith("Toast_SetRefused", false) ||
               startsWith("Toast_AutoOffSet", true);
    }

    // --- Faults ------------------------------------------------------------

    Fault faultOf(Trouble trouble, int shortPiece) const {
        switch (trouble) {
            case Trouble::DropReply:
                return Fault::dropReply();
            case Trouble::LateReply:
                return Fault::delayed(12);
            case Trouble::CorruptReply:
                return Fault::corrupt();
            case Trouble::LostPiece:
                return Fault::dropPiece(1, shortPiece);
            case Trouble::LinkDropped:
                return Fault::disconnect();
            case Trouble::PowerCycle:
                return Fault::powerOff();
            case Trouble::Background:
            case Trouble::AwayLinkLost:
            case Trouble::MemoryFull:
                break;
        }
        return Fault::none();
    }

    // The `occurrence`-th request or message with `code` from now on gets
    // the fault; `shortPiece` is the piece length for replies of one piece.
    void strike(unsigned char code, int occurrence, int shortPiece = 0) {
        const Fault fault = faultOf(GetParam().trouble, shortPiece);
        auto count = std::make_shared<int>(0);
        scanner->setFaultHook(code, [count, occurrence, fault](const std::vector<unsigned char>&) {
            return ++*count == occurrence ? fault : Fault::none();
        });
    }

    // The trouble is a fault of the scanner's (not a trip to the background).
    bool struck() const {
        return GetParam().trouble != Trouble::Background &&
               GetParam().trouble != Trouble::AwayLinkLost &&
               GetParam().trouble != Trouble::MemoryFull;
    }

    bool linkTrouble() const {
        return GetParam().trouble == Trouble::LinkDropped ||
               GetParam().trouble == Trouble::PowerCycle;
    }

    // After a dropped link or a power cycle the remembered scanner is
    // connected again by itself, within the scan window the drop opened.
    void afterLinkTrouble() {
        if (GetParam().trouble == Trouble::PowerCycle) {
            watch(3);
            scanner->powerOn();
        }
        waitConnected();
    }

    // Until the scanner is connected again, noting the dialogs meanwhile.
    void waitConnected() {
        for (float t = 0; t < 20 && !connected(); t += kFrame) {
            noteDialogs();
            run(kFrame);
        }
        EXPECT_TRUE(connected()) << "not connected again";
    }

    // --- Information page ----------------------------------------------------

    void openInformation() {
        ASSERT_TRUE(clickTab("Btn_Settings"));
        run(kFrame);
        ASSERT_TRUE(click({"scannerSetting", "Btn"})) << "no scanner settings entry";
        run(kFrame);
        ASSERT_EQ(mainScene()->getCurrectLayer(), ReaderInfos::getInstance());
    }
    std::string rowText(const char* row) { return textAt({"ScrollView_1", row, "text"}); }

    // The page shows what the scanner holds now.
    void expectInformationShown() {
        const sim::ScannerState& state = scanner->state();
        EXPECT_FALSE(ReaderInfos::getInstance()->isLoading);
        EXPECT_EQ(rowText("Name"), state.name);
        EXPECT_EQ(rowText("AutoOff"), std::to_string(state.autoOffTime) + " s");
        EXPECT_EQ(rowText("Battery"), std::to_string(state.batteryLevel) + "%");
    }

    void runInfoRead() {
        openInformation();
        waitSettled("the read on opening");
        if (struck()) {
            strike(linkTrouble() ? code::kGetDateAndTime : code::kGetDeviceName, 1);
        }
        // The scanner changed since the last read.
        scanner->state().name = "Renamed Scanner";
        scanner->state().batteryLevel = 55;
        ASSERT_TRUE(click({"Top", "btnUpdate"}));
        troubleDuringFlow(20);
        expectUsable("after the read");

        scanner->state().batteryLevel = 42;
        openInformation();
        watch(3);
        expectInformationShown();
    }

    // --- A switch ------------------------------------------------------------

    bool soundShown() {
        auto* toggle = dynamic_cast<engine::Widget*>(find({"ScrollView_1", "Sound", "Btn"}));
        return toggle != nullptr && toggle->isBright();
    }

    void runToggle() {
        openInformation();
        waitSettled("the read on opening");
        const bool before = scanner->state().soundEnable;
        if (struck())
            strike(code::kSetSoundEnable, 1, 6);
        ASSERT_TRUE(click({"ScrollView_1", "Sound", "Btn"}));
        EXPECT_EQ(soundShown(), !before) << "the switch follows the click at once";
        troubleDuringFlow(15);
        expectUsable("after the switch");

        // Opened again, the page reads what the scanner holds; a click changes it.
        openInformation();
        waitSettled("the read on opening");
        const bool held = scanner->state().soundEnable;
        EXPECT_EQ(soundShown(), held);
        ASSERT_TRUE(click({"ScrollView_1", "Sound", "Btn"}));
        watch(2);
        EXPECT_EQ(scanner->state().soundEnable, !held);
        EXPECT_EQ(soundShown(), !held);
    }

    // --- The switch-off time ---------------------------------------------------

    void enterSwitchOff(const std::string& value) {
        openInformation();
        waitSettled("the read on opening");
        ASSERT_TRUE(click({"ScrollView_1", "AutoOff", "Btn"})) << "no switch-off row";
        run(kFrame);
        // The edit box that took the text field's place.
        engine::EditBox* box = firstEditBox(find({"inputNode"}));
        ASSERT_NE(box, nullptr) << "no edit box";
        box->beginEditing();
        while (!box->getText().empty())
            box->deleteBackward();
        box->typeText(value);
        box->pressReturn();
        run(kFrame);
    }
    static engine::EditBox* firstEditBox(engine::Node* root) {
        if (root == nullptr)
            return nullptr;
        for (engine::Node* child : root->getChildren()) {
            if (auto* box = dynamic_cast<engine::EditBox*>(child))
                return box;
            if (auto* box = firstEditBox(child))
                return box;
        }
        return nullptr;
    }

    void runSwitchOff() {
        enterSwitchOff("45");
        if (struck())
            strike(code::kSetAutoOffTime, 1, 6);
        ASSERT_TRUE(click({"btnSend"}));
        EXPECT_TRUE(busyIndicatorShown());
        EXPECT_TRUE(mainScene()->isWaiting);
        troubleDuringFlow(25);
        expectUsable("after the switch-off time");

        seen.clear();
        enterSwitchOff("50");
        ASSERT_TRUE(click({"btnSend"}));
        watch(3);
        EXPECT_EQ(seen, std::vector<std::string>{toastText("toast:Toast_AutoOffSet:50")});
        EXPECT_EQ(scanner->state().autoOffTime, 50);
        expectUsable("after the repeat");
    }

    // --- The memory download ---------------------------------------------------

    std::vector<int> memoryRecordNumbers() {
        std::vector<int> numbers;
        MyScrollView* list = nullptr;
        for (engine::Node* child : MemoryScene::getInstance()->getChildren()) {
            if ((list = dynamic_cast<MyScrollView*>(child)) != nullptr)
                break;
        }
        if (list == nullptr)
            return numbers;
        for (const TagItem& item : list->getTagItems())
            numbers.push_back(item.tag.recordNumber);
        return numbers;
    }
    static std::vector<int> oneTo(int count) {
        std::vector<int> numbers;
        for (int n = 1; n <= count; ++n)
            numbers.push_back(n);
        return numbers;
    }

    void runDownload() {
        // Stored while the app looked elsewhere.
        scanner->fillMemory(kDownloadRecords);
        if (struck())
            strike(code::kGetEightTags, kStruckBlock);
        ASSERT_TRUE(clickTab("Btn_Memory"));
        if (GetParam().trouble == Trouble::LateReply) {
            // The block times out; the user comes back to the tab at once, so
            // a new download runs when the late block turns up.
            MemoryScene* memory = MemoryScene::getInstance();
            EXPECT_TRUE(runUntil([memory] { return memory->isDownloading; }, 2));
            EXPECT_TRUE(runUntil([memory] { return !memory->isDownloading; }, 15));
            ASSERT_TRUE(clickTab("Btn_Reader"));
            ASSERT_TRUE(clickTab("Btn_Memory"));
        }
        troubleDuringFlow(25);
        expectUsable("after the download");
        // Whatever was shown was shown once.
        std::vector<int> shown = memoryRecordNumbers();
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(std::adjacent_find(shown.begin(), shown.end()), shown.end())
            << "a record is shown twice";

        // Back on the tab, the download resumes and completes.
        ASSERT_TRUE(clickTab("Btn_Memory"));
        watch(10);
        waitSettled("the download on return");
        EXPECT_EQ(memoryRecordNumbers(), oneTo(kDownloadRecords));
        expectUsable("after the repeat");
    }

    // --- The erase ---------------------------------------------------------------

    void eraseByClicks() {
        ASSERT_TRUE(clickTab("Btn_Memory"));
        run(0.5f);
        waitSettled("the count on the tab");
        ASSERT_TRUE(click({"TOP", "Btn_delete"}));
        run(kFrame);
        ASSERT_TRUE(click({"Btn_DeleteAll"})) << "no delete choice";
    }

    void runErase() {
        ASSERT_EQ(memoryRecordNumbers(), oneTo(kEraseRecords));
        scanner->setEraseSteps(3);
        scanner->setEraseStepInterval(0.5f);
        switch (GetParam().trouble) {
            case Trouble::LateReply:
                strike(code::kEraseAllTags, 1);
                break;
            case Trouble::LinkDropped:
            case Trouble::PowerCycle:
                strike(code::kEraseReport, 2);
                break;
            case Trouble::Background:
            case Trouble::AwayLinkLost:
            case Trouble::MemoryFull:
                break;
            default:
                strike(code::kEraseReport, 3, 8);
        }
        eraseByClicks();
        EXPECT_TRUE(busyIndicatorShown());
        troubleDuringFlow(25);
        expectUsable("after the erase");
        EXPECT_TRUE(scanner->state().memory.empty()) << "the scanner erased all the same";

        // The scanner stores new reads; erased again, all goes.
        scanner->clearFaults();
        scanner->fillMemory(5);
        seen.clear();
        eraseByClicks();
        watch(4);
        EXPECT_EQ(seen, std::vector<std::string>{language("SetSuccess")});
        EXPECT_TRUE(memoryRecordNumbers().empty());
        EXPECT_TRUE(scanner->state().memory.empty());
        expectUsable("after the repeat");
    }

    // --- Live tags ---------------------------------------------------------------

    // A live read while connected; the scanner's record number of it.
    int readTag() {
        scanner->readNow();
        return static_cast<int>(scanner->state().memory.size());
    }

    void runLiveTags() {
        ASSERT_TRUE(clickTab("Btn_LOG"));
        const Trouble trouble = GetParam().trouble;
        std::set<int> reached;
        std::set<int> mayReach;  // the struck read
        if (struck())
            strike(code::kTagRead, kStruckRead);
        for (int i = 1; i <= kLiveReads; ++i) {
            if (trouble == Trouble::Background && i == kStruckRead) {
                // Two reads while the app is away: held, then delivered.
                background(5, [&] {
                    reached.insert(readTag());
                    radio->events().advance(1);
                    reached.insert(readTag());
                });
                continue;
            }
            if (trouble == Trouble::MemoryFull && i == kStruckRead) {
                scanner->sendMemoryFullWarning();
            }
            if (trouble == Trouble::AwayLinkLost && i == kStruckRead) {
                // One read reaches the app while it is away, then the link
                // drops; the next read finds no link.
                background(5, [&] {
                    reached.insert(readTag());
                    radio->events().advance(1);
                    scanner->dropLink();
                    radio->events().advance(1);
                    mayReach.insert(readTag());
                });
                waitConnected();
                continue;
            }
            const bool linked = scanner->isConnected();
            const int record = readTag();
            if (linked && i == kStruckRead)
                mayReach.insert(record);
            else if (linked)
                reached.insert(record);
            watch(1);
        }
        troubleDuringFlow(15);
        expectUsable("after the live tags");
        // A late reply arrives whole; a corrupted one is no tag and is dropped.
        if (trouble == Trouble::LateReply) {
            reached.insert(mayReach.begin(), mayReach.end());
        }
        expectLogHolds(reached, mayReach);

        // More reads: each stored once.
        ASSERT_TRUE(clickTab("Btn_LOG"));
        for (int i = 0; i < 3; ++i) {
            reached.insert(readTag());
            watch(1);
        }
        expectLogHolds(reached, mayReach);
    }

    // The stored log holds every tag in `reached` once, nothing twice, and
    // nothing that is not one of the scanner's reads (`struck` may be there
    // or not).
    void expectLogHolds(const std::set<int>& reached, const std::set<int>& struck) {
        const std::vector<TagData> log = storedLog();
        std::map<int, int> stored;
        for (const TagData& tag : log)
            ++stored[tag.recordNumber];
        for (int record : reached)
            EXPECT_EQ(stored[record], 1) << "live read " << record;
        for (const auto& [record, times] : stored) {
            EXPECT_EQ(times, 1) << "record " << record << " stored " << times << " times";
            EXPECT_TRUE(reached.count(record) != 0 || struck.count(record) != 0)
                << "record " << record << " was never read live";
        }
        const auto& memory = scanner->state().memory;
        for (const TagData& tag : log) {
            if (tag.recordNumber < 1 || tag.recordNumber > static_cast<int>(memory.size()))
                continue;
            const sim::TagRecord& read = memory[static_cast<std::size_t>(tag.recordNumber - 1)];
            const bool struckRead = struck.count(tag.recordNumber) != 0;
            if (!struckRead || GetParam().trouble != Trouble::CorruptReply) {
                EXPECT_EQ(tag.tagType, read[0]) << "record " << tag.recordNumber;
            }
            EXPECT_EQ(tag.second, (read[6] >> 4) * 10 + (read[6] & 0x0F))
                << "record " << tag.recordNumber;
        }
    }

    // --- Common ------------------------------------------------------------------

    // The trouble has been armed and the flow started: let it happen, with
    // a trip to the background for that trouble, and the scanner back for
    // link troubles.
    void troubleDuringFlow(float settle) {
        if (GetParam().flow != Flow::LiveTags) {
            if (GetParam().trouble == Trouble::Background) {
                watch(0.1f);
                background(15);
            }
            if (GetParam().trouble == Trouble::MemoryFull) {
                watch(0.1f);
                scanner->sendMemoryFullWarning();
            }
            if (GetParam().trouble == Trouble::AwayLinkLost) {
                watch(0.1f);
                background(15, [this] { scanner->dropLink(); });
                waitConnected();
            }
        }
        if (linkTrouble()) {
            watch(1);
            afterLinkTrouble();
        }
        watch(settle);
        scanner->clearFaults();
        std::vector<std::string> expected;
        for (const std::string& id : GetParam().seen)
            expected.push_back(id.rfind("toast:", 0) == 0 ? toastText(id) : language(id.c_str()));
        EXPECT_EQ(seen, expected) << "the dialogs shown while it happened";
        seen.clear();
    }

    std::vector<std::string> seen;
};

TEST_P(FaultMatrix, UsableAgainAndTheRepeatSucceeds) {
    connectByClicks();
    waitSettled("the download and read on connecting");
    seen.clear();
    switch (GetParam().flow) {
        case Flow::InfoRead:
            runInfoRead();
            break;
        case Flow::Toggle:
            runToggle();
            break;
        case Flow::SwitchOff:
            runSwitchOff();
            break;
        case Flow::Download:
            runDownload();
            break;
        case Flow::Erase:
            runErase();
            break;
        case Flow::LiveTags:
            runLiveTags();
            break;
    }
}

void PrintTo(const Cell& cell, std::ostream* out) {
    *out << flowName(cell.flow) << " / " << troubleName(cell.trouble);
}

std::string cellName(const ::testing::TestParamInfo<Cell>& info) {
    return std::string(flowName(info.param.flow)) + "_" + troubleName(info.param.trouble);
}

INSTANTIATE_TEST_SUITE_P(Cells, FaultMatrix, ::testing::ValuesIn(kMatrix), cellName);

}  // namespace
