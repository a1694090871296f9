/*
 * Launches the whole app against a simulated radio and gives tests the means to act on it and look
 * at it by node name. SetUp prepares paths, clock and scanner before the launch, since the app may
 * use them as it starts; TearDown takes the radio down before the temp dir. Lookups start from
 * whatever scene is running and skip hidden nodes, so a helper sees only what is shown at that
 * moment. State changes show up after frames have run, which is why the clicking helpers tick or
 * run the director before returning.
 */
#include "fault_matrix/support/app_session.h"

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/app_delegate.h"
#include "app/main_scene.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/local_time.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "link/ble_handler.h"
#include "pages/reader/reader_layer.h"
#include "protocol/ble_sender.h"
#include "text/language_csv_reader.h"

namespace fault_matrix {

namespace {

constexpr const char* kStoredLogKey = "Reader_tag_data";
// Matched exactly against node names, so the spelling here must stay as the nodes carry it.
constexpr const char* kDialogNames[] = {"WARNNING_action", "warnningScene", "WANNING_NAME"};

// Kept outside the fixture because googletest makes a new fixture object for each test, which
// would forget an earlier launch.
bool launchedInThisProcess = false;

// The root itself is never matched, and a hidden node hides its whole subtree. A match deep under
// the first child wins over a direct second child of the same name, because each subtree is
// finished before the next sibling is looked at.
engine::Node* findBelow(engine::Node* root, std::string_view name) {
    if (root == nullptr || !root->isVisible())
        return nullptr;
    for (engine::Node* child : root->getChildren()) {
        if (!child->isVisible())
            continue;
        if (child->getName() == name)
            return child;
        if (engine::Node* found = findBelow(child, name))
            return found;
    }
    return nullptr;
}

bool isDialogName(const std::string& name) {
    for (const char* dialog : kDialogNames) {
        if (name == dialog)
            return true;
    }
    return false;
}

// Every shown dialog, in drawing order (the last is in front).
void collectDialogs(engine::Node* root, std::vector<engine::Node*>& out) {
    if (root == nullptr || !root->isVisible())
        return;
    for (engine::Node* child : root->getChildren()) {
        if (!child->isVisible())
            continue;
        if (isDialogName(child->getName())) {
            out.push_back(child);
            // The search does not go inside a dialog, so one nested in another is not listed
            // separately.
            continue;
        }
        collectDialogs(child, out);
    }
}

// A null node and a node that is not a text both fail the cast and give an empty string.
std::string labelText(engine::Node* node) {
    auto* text = dynamic_cast<engine::Text*>(node);
    return text != nullptr ? text->getString() : std::string();
}

std::string dialogMessage(engine::Node* dialog) {
    return labelText(findBelow(dialog, "Text_2"));
}

engine::Scene* runningScene() {
    return engine::Director::getInstance()->getRunningScene();
}

}  // namespace

void AppSession::SetUp() {
    // The skip leaves SetUp with radio still null; TearDown still runs and relies on that to do
    // nothing.
    if (launchedInThisProcess) {
        GTEST_SKIP() << "the app launches once per process; run each test on its own (CTest does)";
    }
    launchedInThisProcess = true;

    // mkdtemp replaces the X characters in place, so the string must be writable and afterwards
    // holds the real directory name.
    std::string pattern = testing::TempDir() + "vantrel-faults-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern + "/";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({VANTREL_RESOURCE_DIR});
    files->setWritablePath(dir);
    engine::SettingsStore::resetInstance();
    // The phone's clock follows the virtual clock from a fixed moment.
    engine::setLocalTimeSource([] {
        const int elapsed = static_cast<int>(engine::Director::getInstance()->getTotalTime());
        // Elapsed virtual seconds are added to 14:00:00; 3725 s gives second 5, minute 2 and hour
        // 15. The date is fixed and hours do not carry into it, so a session has to stay under ten
        // virtual hours.
        engine::LocalTime t{2024, 5, 17, 14, 0, 0};
        t.second = elapsed % 60;
        t.minute = (elapsed / 60) % 60;
        t.hour += elapsed / 3600;
        return t;
    });
    engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});

    radio = std::make_unique<sim::SimulatedRadio>();
    sim::ScannerState state = sim::defaultScannerState(kScannerUuid, kScannerName);
    // Its clock agrees with the phone's, so the page asks nothing about it.
    const engine::LocalTime phone = engine::getLocalTime();
    state.clockSeconds = sim::clockSecondsOf(
        {phone.year % 100, phone.month, phone.day, phone.hour, phone.minute, phone.second});
    state.clockSetAt = 0;
    // Runs after the defaults are filled in and before the radio receives the state, so a test can
    // override anything, the clock included.
    prepare(state);
    scanner = &radio->addScanner(state);
    // A radio round trip takes a little time, as over the air.
    radio->setAllLinkDelays(kLinkDelay);

    // The entry has to come first: the application object launched on the next line is made by it.
    vantrelAppEntry();
    ASSERT_TRUE(engine::Application::getInstance()->onLaunch());
    // The memory page and the scanner list are made one second after start.
    run(1.2f);
    ASSERT_NE(mainScene(), nullptr);
}

void AppSession::TearDown() {
    if (!radio)
        return;
    // One frame without time passing, while the radio still exists for whatever that frame
    // touches.
    engine::Director::getInstance()->tick(0);
    // Before the bridge's own statics go at exit.
    radio.reset();
    engine::SettingsStore::resetInstance();
    // The error_code overload keeps a failed cleanup from throwing and failing the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void AppSession::run(float seconds) {
    engine::Director::getInstance()->advance(seconds, kFrame);
}

// Each step commits to the first match and does not go back: if that node lacks the next name, the
// result is null even when a later node of the same name has it. An empty path gives the running
// scene.
engine::Node* AppSession::find(std::initializer_list<std::string_view> path) {
    engine::Node* node = runningScene();
    for (std::string_view name : path) {
        node = findBelow(node, name);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

bool AppSession::click(std::initializer_list<std::string_view> path) {
    auto* widget = dynamic_cast<engine::Widget*>(find(path));
    if (widget == nullptr)
        return false;
    const bool clicked = engine::TouchDispatcher::getInstance()->clickWidget(widget);
    // Runs a frame after the click without moving virtual time, so clicking alone brings no
    // timeout closer.
    engine::Director::getInstance()->tick(0);
    return clicked;
}

bool AppSession::clickTab(const char* tab) {
    return click({"FileNode_1", tab});
}

std::string AppSession::textAt(std::initializer_list<std::string_view> path) {
    return labelText(find(path));
}

std::string AppSession::language(const char* id) {
    return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
}

// A dialog without a shown message label still adds an empty string, so an empty result really
// means no dialog.
std::vector<std::string> AppSession::shownDialogs() {
    std::vector<engine::Node*> dialogs;
    collectDialogs(runningScene(), dialogs);
    std::vector<std::string> messages;
    for (engine::Node* dialog : dialogs)
        messages.push_back(dialogMessage(dialog));
    return messages;
}

std::vector<std::string> AppSession::closeDialogs() {
    std::vector<std::string> closed;
    // A dialog's answer may open the next one; a loop that never ends is a fault.
    for (int round = 0; round < 20; ++round) {
        // Collected anew each round, as the previous click may have removed nodes or opened
        // others.
        std::vector<engine::Node*> dialogs;
        collectDialogs(runningScene(), dialogs);
        if (dialogs.empty())
            return closed;
        engine::Node* front = dialogs.back();
        // Read before the click, which may take the dialog and its label away.
        const std::string message = dialogMessage(front);
        auto* cancel = dynamic_cast<engine::Widget*>(findBelow(front, "Btn_Cancel"));
        if (cancel == nullptr || !engine::TouchDispatcher::getInstance()->clickWidget(cancel)) {
            ADD_FAILURE() << "the dialog \"" << message << "\" does not close with its button";
            return closed;
        }
        closed.push_back(message);
        // Gives the dialog a frame to go; otherwise the next round could find it again and record
        // it twice.
        run(kFrame);
    }
    ADD_FAILURE() << "dialogs keep opening";
    return closed;
}

bool AppSession::busyIndicatorShown() {
    return findBelow(runningScene(), "loading_action") != nullptr;
}

bool AppSession::queuesIdle() {
    BLESender* sender = BLESender::getInstance();
    return sender->getQueueMode() == BLESender::QueueMode::Idle &&
           sender->getForegroundQueue().requests.empty() &&
           sender->getBackgroundQueue().requests.empty() && sender->getForegroundQueue().isIdle &&
           sender->getBackgroundQueue().isIdle;
}

// Dialogs are closed first because they are allowed here; what remains afterwards is checked. On
// success the app is left on the settings tab, so a test that goes on must pick its own tab.
void AppSession::expectUsable(const std::string& when) {
    SCOPED_TRACE(when);
    closeDialogs();
    run(kFrame);
    EXPECT_TRUE(shownDialogs().empty());
    EXPECT_FALSE(mainScene()->isWaiting) << "the tab bar does not react";
    EXPECT_FALSE(busyIndicatorShown()) << "a busy indicator is left";
    EXPECT_TRUE(queuesIdle()) << "queue mode "
                              << static_cast<int>(BLESender::getInstance()->getQueueMode());
    // The tab bar answers a click.
    EXPECT_TRUE(clickTab("Btn_Settings"));
    run(kFrame);
    ASSERT_NE(mainScene()->getSelectedTab(), nullptr);
    EXPECT_EQ(mainScene()->getSelectedTab()->getName(), "Btn_Settings");
}

// A failed ASSERT returns only from this helper, so the calling test goes on unless it checks for
// fatal failures itself.
void AppSession::connectByClicks() {
    ASSERT_TRUE(clickTab("Btn_Reader"));
    ASSERT_TRUE(runUntil([] { return find({"Btn_Connect"}) != nullptr; }, 12)) << "no scanner row";
    ASSERT_TRUE(click({"Btn_Connect"}));
    ASSERT_TRUE(runUntil([this] { return connected(); }, 5)) << "not connected";
    // Four link delays of 0.05 s, leaving time for exchanges that follow the connection.
    run(0.2f);
}

// Both sides must agree: the link handler holds this scanner's id and the reader page has taken
// note of it.
bool AppSession::connected() const {
    ReaderLayer* readers = ReaderLayer::getInstance();
    return BLEHandler::getInstance()->getConnectedUUID() == kScannerUuid && readers != nullptr &&
           readers->isConnected;
}

void AppSession::background(float seconds, const std::function<void()>& during) {
    engine::Application::getInstance()->onEnterBackground();
    if (during)
        during();
    // Only the radio's events advance here; the director gets no tick until the app is back in the
    // foreground. Time moves in whole frames, so a part frame is rounded up.
    for (float t = 0; t < seconds; t += kFrame)
        radio->events().advance(kFrame);
    engine::Application::getInstance()->onEnterForeground();
    run(kFrame);
}

std::vector<TagData> AppSession::storedLog() {
    const std::vector<unsigned char> bytes =
        engine::SettingsStore::getInstance()->getDataForKey(kStoredLogKey);
    // Integer division drops a trailing partial record, and the copy below takes only whole ones.
    // The bytes are read as TagData in memory layout, so the stored form must match that struct.
    std::vector<TagData> records(bytes.size() / sizeof(TagData));
    if (!records.empty())
        std::memcpy(records.data(), bytes.data(), records.size() * sizeof(TagData));
    return records;
}

MainScene* AppSession::mainScene() {
    return MainScene::getInstance();
}

}  // namespace fault_matrix
