/*
 * Runs the whole desktop app against the mock BlueZ and gives tests the means to act and look like
 * a user. SetUp() starts the bus, the mock and then the session. Each frame() advances the app by
 * a virtual step and then gives the radio thread a little real time. Clicks go through the touch
 * dispatcher, and results are read from the visible node tree, the stored settings and the lines
 * the app told the user.
 */
#include "bluez/support/bluez_app.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/main_scene.h"
#include "desktop/app/bluez_side.h"
#include "desktop/app/desktop_session.h"
#include "desktop/bluez/bluez_phone.h"
#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "link/ble_handler.h"
#include "pages/memory/memory_scene.h"
#include "pages/reader/bt_item.h"
#include "text/language_csv_reader.h"

namespace bluez_test {

namespace {

// Set before anything in SetUp() can fail, so a failed launch also counts and later tests in the
// process are skipped.
bool launchedInThisProcess = false;
constexpr const char* kDialogNames[] = {"WARNNING_action", "warnningScene", "WANNING_NAME"};

// Visits visible nodes, parents before children. A hidden node hides its whole subtree. When visit
// returns false, only the children of that node are left out; its siblings are still visited.
template <class Visit>
void walkShown(engine::Node* node, const Visit& visit) {
    if (node == nullptr || !node->isVisible())
        return;
    if (!visit(node))
        return;
    for (engine::Node* child : node->getChildren())
        walkShown(child, visit);
}

engine::Node* scene() {
    return engine::Director::getInstance()->getRunningScene();
}

}  // namespace

void BluezApp::SetUp() {
    if (launchedInThisProcess)
        GTEST_SKIP() << "the app launches once per process; run each test on its own (CTest does)";
    launchedInThisProcess = true;
    ASSERT_TRUE(bus.start()) << "dbus-daemon did not start";
    MockBluezProcess::Options options;
    // The hook for derived fixtures, called before the mock starts because the options are passed
    // to it at start.
    prepare(options);
    ASSERT_TRUE(mock.start(bus.address(), options)) << "the mock BlueZ did not start";

    std::string pattern = testing::TempDir() + "vantrel-bluez-XXXXXX";
    // mkdtemp() replaces the X characters in place, so it needs the string's own writable buffer.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The closing slash matters: paths are built by plain concatenation, as in the next line.
    dir = pattern + "/";
    setenv("XDG_DOWNLOAD_DIR", (dir + "Downloads").c_str(), 1);
    desktop::DesktopSession::Settings settings;
    settings.options.dataDir = dir;
    settings.options.language = 2;
    settings.options.radio.bluez = true;
    settings.options.radio.busAddress = bus.address();
    settings.framePixels = {720, 1280};
    settings.resourcePaths = {VANTREL_RESOURCE_DIR};
    settings.tell = [this](const std::string& line) { told.push_back(line); };
    settings.warn = settings.tell;
    session = std::make_unique<desktop::DesktopSession>(settings);
    ASSERT_TRUE(session->start());
}

// gtest calls this even when SetUp() failed or skipped, so session may be null and dir empty. The
// session ends while the mock and the bus still run, and its data directory is removed last.
void BluezApp::TearDown() {
    session.reset();
    engine::SettingsStore::resetInstance();
    mock.kill();
    bus.stop();
    if (!dir.empty()) {
        // With an error code, remove_all() reports a failed deletion without throwing.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

void BluezApp::frame() {
    session->frame(kFrame);
    // Real time for the radio's thread and the mock to answer; the app's
    // own time stays the virtual clock.
    if (session->bluez() != nullptr)
        session->bluez()->phone().inbox().waitFor(std::chrono::milliseconds(5));
}

bool BluezApp::clickTab(const char* tab) {
    engine::Node* bar = MainScene::getInstance()->getChildByName("FileNode_1");
    auto* button = bar != nullptr ? bar->childNamed<engine::Widget>(tab) : nullptr;
    if (button == nullptr || !engine::TouchDispatcher::getInstance()->clickWidget(button))
        return false;
    // A tick of zero length lets the director run once after the click without moving time on.
    engine::Director::getInstance()->tick(0);
    return true;
}

void BluezApp::connectByClicks(const std::string& address) {
    ASSERT_TRUE(clickTab("Btn_Reader"));
    auto findRow = [&]() -> BTItem* {
        BTItem* row = nullptr;
        walkShown(scene(), [&](engine::Node* node) {
            auto* item = dynamic_cast<BTItem*>(node);
            if (item != nullptr && item->uuid == address)
                row = item;
            // Once the row is found, the walk goes no deeper.
            return row == nullptr;
        });
        return row;
    };
    ASSERT_TRUE(runUntil([&] { return findRow() != nullptr; }, 12)) << "no row for " << address;
    // Rows of scanners found a moment later move the list; a user taps once
    // it stands still.
    run(1.0f);
    // Looked up again, since the list may have changed during the second that passed.
    BTItem* row = findRow();
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->connectBtn, nullptr);
    ASSERT_TRUE(engine::TouchDispatcher::getInstance()->clickWidget(row->connectBtn))
        << "the row's connect button does not answer";
    ASSERT_TRUE(
        runUntil([&] { return BLEHandler::getInstance()->getConnectedUUID() == address; }, 10))
        << "connected: \"" << BLEHandler::getInstance()->getConnectedUUID() << "\"\n"
        << toldLines();
}

// Searches the lines told since launch, warnings included, and is case-sensitive.
bool BluezApp::toldSomething(const std::string& part) const {
    return std::any_of(told.begin(), told.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

std::string BluezApp::toldLines() const {
    std::string all;
    for (const std::string& line : told)
        all += line + "\n";
    return all;
}

std::vector<std::string> BluezApp::shownDialogs() const {
    std::vector<std::string> messages;
    walkShown(scene(), [&](engine::Node* node) {
        const bool dialog = std::find(std::begin(kDialogNames), std::end(kDialogNames),
                                      node->getName()) != std::end(kDialogNames);
        if (!dialog)
            return true;
        walkShown(node, [&](engine::Node* inner) {
            if (auto* text = dynamic_cast<engine::Text*>(inner);
                text != nullptr && inner->getName() == "Text_2")
                messages.push_back(text->getString());
            return true;
        });
        // The inner walk has already covered this dialog; going on into it could list a nested one
        // twice.
        return false;
    });
    return messages;
}

// Compares with the whole text in the app's current language, so a dialog that adds anything to it
// does not match.
bool BluezApp::dialogShown(const char* textId) const {
    const std::string text = LanguageCsvReader::getInstance()->getLanguageTextByID(textId);
    const auto shown = shownDialogs();
    return std::find(shown.begin(), shown.end(), text) != shown.end();
}

std::size_t BluezApp::storedTags() const {
    // Whole records only: 360 bytes count as 3 tags, and so do 370.
    return engine::SettingsStore::getInstance()->getDataSizeForKey("Reader_tag_data") / 120;
}

int BluezApp::downloadedRows() const {
    // Tags received but not yet turned into rows count too: 60 rows and 20 pending tags make 80.
    MemoryScene* memory = MemoryScene::getInstance();
    return memory->getRowCount() + static_cast<int>(memory->getPendingTags().size());
}

}  // namespace bluez_test
