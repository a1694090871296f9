/*
 * Runs the phone app in a desktop process without owning a window: start() does the platform's
 * part of a launch, frame() moves the app and the radio on, and press() turns session keys into
 * scanner events, lifecycle changes or the help overlay. A started session has either a simulated
 * phone or a BlueZ side, and the code tells which by the pointer that is set. The order in start()
 * matters: data directory, store, radio side, sharing, frame size, then the app. Keys, imports and
 * lifecycle changes are ignored unless started_ is set, and finish() clears it.
 */
#include "desktop/app/desktop_session.h"

#include <cstdio>
#include <cstdlib>

#include "app/app_delegate.h"
#include "app/store_watch.h"
#include "desktop/app/bluez_side.h"
#include "desktop/app/desktop_share.h"
#include "desktop/app/simulated_phone.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/local_time.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/widgets/text.h"
#include "pages/lists/import_report.h"
#include "pages/lists/list_entry.h"
#include "sim/scanner_state.h"
#include "text/fill_text.h"
#include "text/language_csv_reader.h"
#include "views/toast.h"

namespace desktop {

namespace {

// "~/Downloads" rather than "/home/ann/Downloads": what a user recognises.
std::string shortFolder(std::string folder) {
    // Stops at one character, so the root "/" survives.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const char* home = std::getenv("HOME");
    const std::string prefix = home != nullptr ? home : "";
    // The match must end at a slash or at the end of the folder: with HOME "/home/ann",
    // "/home/anna/x" stays whole and "/home/ann" itself becomes "~".
    if (!prefix.empty() && folder.compare(0, prefix.size(), prefix) == 0 &&
        (folder.size() == prefix.size() || folder[prefix.size()] == '/'))
        return "~" + folder.substr(prefix.size());
    return folder;
}

// The desktop's stand-in for the share sheet leaves no trace in the window:
// a short notice says where the file went.
void showShareNotice(const std::string& name, const std::string& folder, bool saved) {
    const std::string pattern = LanguageCsvReader::getInstance()->getLanguageTextByID(
        saved ? "Toast_ExportSaved" : "Toast_ExportNotSaved");
    Toast::show(fillText(pattern, {name, shortFolder(folder)}));
}

// Above everything the app shows.
constexpr int kOverlayZOrder = 1000;
constexpr float kOverlayMargin = 24;
constexpr float kOverlayLine = 40;
constexpr float kOverlayText = 26;

// The clock takes a two-digit year, so 2031 goes in as 31. The time is local, not UTC.
std::int64_t phoneClockSeconds() {
    const engine::LocalTime now = engine::getLocalTime();
    return sim::clockSecondsOf(
        {now.year % 100, now.month, now.day, now.hour, now.minute, now.second});
}

}  // namespace

// Only stores the settings; whatever can fail waits for start(), which can return false.
DesktopSession::DesktopSession(Settings settings) : settings_(std::move(settings)) {}

DesktopSession::~DesktopSession() {
    // Closes the store while both radio sides and the share handler still exist; does nothing if
    // start() failed or finish() already ran.
    finish();
    if (overlay_ != nullptr) {
        // Our own reference keeps the layer valid for this call, so it must be given up last.
        overlay_->removeFromParent();
        overlay_->release();
    }
    share_.reset();
    phone_.reset();
    bluez_.reset();
}

void DesktopSession::tell(const std::string& line) const {
    if (settings_.tell) {
        settings_.tell(line);
    } else {
        std::printf("%s\n", line.c_str());
        // When stdout is a pipe it is fully buffered, and without the flush the line would show up
        // late.
        std::fflush(stdout);
    }
}

bool DesktopSession::start() {
    if (started_)
        return true;
    const Options& options = settings_.options;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths(settings_.resourcePaths);
    dataDir_ = options.dataDir.empty() ? userDataDirectory() : options.dataDir;
    // back() needs a non-empty string, which holds here: an empty option was just replaced by the
    // default, and that is never empty.
    if (dataDir_.back() != '/')
        dataDir_ += '/';
    if (!files->createDirectory(dataDir_)) {
        tell("Cannot create the data directory " + dataDir_);
        return false;
    }
    files->setWritablePath(dataDir_);
    // Before the first open: a damaged file must be salvaged record by record.
    store_watch::prepareStore();
    // Drops any store opened earlier, so the getInstance() below opens one with the path and the
    // rules set above.
    engine::SettingsStore::resetInstance();
    if (!engine::SettingsStore::getInstance()->isOpen()) {
        tell("Cannot open the settings store in " + dataDir_);
        return false;
    }
    // 0 leaves the stored language alone. The cast does no range check; parseCommandLine() has
    // already limited the number to 1 to 5.
    if (options.language != 0)
        LanguageCsvReader::setLanguageType(static_cast<ZetLanguageType>(options.language));

    // The Java side first: the app starts scanning as it launches.
    if (options.radio.bluez) {
        bluez_ = std::make_unique<BluezSide>(
            BluezSide::Settings{options.radio, settings_.warn, settings_.wake});
        bluez_->start();
    } else {
        SimulatedPhone::Settings phone;
        phone.scanners = options.scanners;
        phone.clockSeconds = phoneClockSeconds();
        phone_ = std::make_unique<SimulatedPhone>(phone);
    }
    share_ = std::make_unique<DesktopShare>(DesktopShare::Settings{
        settings_.shareDirectory.empty() ? downloadDirectory() : settings_.shareDirectory,
        options.openShared,
        settings_.tell,
        {},
        showShareNotice});

    // Comes before the launch, so the app builds its first scene with the frame size already set.
    engine::Director::getInstance()->setFrameSize(settings_.framePixels);
    // As the phone does when it loads the native library.
    vantrelAppEntry();
    // Looked up only after the entry function has run. A missing application and a failed launch
    // handler are reported with the same message.
    engine::Application* app = engine::Application::getInstance();
    if (app == nullptr || !app->onLaunch()) {
        tell("The app did not launch: are the resources in place? Searched: " +
             (settings_.resourcePaths.empty() ? std::string("nothing")
                                              : settings_.resourcePaths.front()));
        // The radio side and the share handler made above stay until the destructor; started_ is
        // still false, so keys and imports remain ignored.
        return false;
    }
    // Needs the launched app, because the overlay is attached to the running scene.
    buildOverlay();
    // Set before the import, since importList() refuses to work until then. A failed import is
    // told to the user but does not fail the start.
    started_ = true;
    if (!options.importFile.empty())
        importList(options.importFile);
    return true;
}

void DesktopSession::finish() {
    // Makes a second call harmless: a host may finish the session itself and the destructor calls
    // this again.
    if (!started_)
        return;
    started_ = false;
    engine::SettingsStore::resetInstance();
}

bool DesktopSession::importList(const std::string& path) {
    if (!started_)
        return false;
    const AnimalLists::ImportReport report = list_entry::importListFile(path);
    // The message goes out for failures as well as successes.
    tell(import_report::message(report));
    return report.ok();
}

void DesktopSession::frame(float dt) {
    engine::Director* director = engine::Director::getInstance();
    // BlueZ events arrive by one of two routes: the scheduler update inside tick() while the loop
    // runs, or this call while it is stopped. The flag picks the route, so they are not delivered
    // here and again in tick().
    if (bluez_)
        bluez_->frame(dt, director->isAnimating());
    if (director->isAnimating()) {
        director->tick(dt);
    } else if (phone_) {
        // The app's loop is stopped; the scanners and the position source
        // are not, and what they send waits in the link manager.
        phone_->radio().events().advance(dt);
    }
}

void DesktopSession::enterBackground() {
    // Repeated minimise events are swallowed, so the app's background and foreground handlers are
    // called strictly in turn.
    if (background_ || !started_)
        return;
    background_ = true;
    engine::Application::getInstance()->onEnterBackground();
    tell("The app is in the background");
}

void DesktopSession::enterForeground() {
    if (!background_ || !started_)
        return;
    background_ = false;
    engine::Application::getInstance()->onEnterForeground();
    tell("The app is back in the foreground");
}

void DesktopSession::press(SessionKey key) {
    if (!started_)
        return;
    std::string message;
    // Turns away the keys that would use the missing phone_ below. A new key that works without a
    // simulated phone has to be added to this condition.
    if (!phone_ && key != SessionKey::Help && key != SessionKey::Background) {
        tell("The keys F2 to F7 play a simulated scanner; this session talks to BlueZ");
        return;
    }
    switch (key) {
        case SessionKey::Help:
            // overlay_ is set here, because started_ becomes true only after buildOverlay().
            overlay_->setVisible(!overlay_->isVisible());
            break;
        case SessionKey::ReadTag:
            message = phone_->readTagNow();
            break;
        case SessionKey::LowBattery:
            message = phone_->lowBattery();
            break;
        case SessionKey::MemoryFull:
            message = phone_->memoryFull();
            break;
        case SessionKey::DropLink:
            message = phone_->dropLink();
            break;
        case SessionKey::Power:
            message = phone_->togglePower();
            break;
        case SessionKey::NextScanner:
            // Picks first, so the message names the new target.
            phone_->pickNextScanner();
            message = "The keys now act on " + phone_->describeTarget();
            break;
        case SessionKey::Background:
            if (background_) {
                enterForeground();
            } else {
                enterBackground();
            }
            break;
    }
    // Help and Background leave the message empty: the lifecycle calls tell their own line, and
    // the overlay keeps the last scanner message.
    if (!message.empty()) {
        lastMessage_ = message;
        tell(message);
    }
    refreshOverlay();
}

bool DesktopSession::isHelpShown() const {
    return overlay_ != nullptr && overlay_->isVisible();
}

void DesktopSession::buildOverlay() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    // The panel's height follows the key table: with eight keys, for example, it is 2 * 24 + 40 *
    // (8 + 3) = 488.
    const std::size_t keyCount = std::size(kSessionKeys);
    // Title, the keys, then the target and the last message on two lines.
    const float height = kOverlayMargin * 2 + kOverlayLine * static_cast<float>(keyCount + 3);
    overlay_ = engine::Layer::create();
    // Keeps the layer alive even when no scene takes it below; the destructor releases this
    // reference.
    overlay_->retain();
    overlay_->setName("desktop_keys_overlay");
    overlay_->setBackgroundColor(engine::Color4B{8, 20, 32, 255});
    overlay_->setContentSize(engine::Size{win.width, height});
    overlay_->setPosition(engine::Vec2{0, (win.height - height) / 2});
    // Rows count down from the top while positions are measured from the bottom: in a panel 488
    // high, row 0 is centred at 488 - 24 - 20 = 444.
    auto addLine = [&](const std::string& text, float row, engine::Color4B colour) {
        engine::Text* label = engine::Text::create(text, "", kOverlayText);
        label->setAnchorPoint(engine::Vec2{0, 0.5f});
        label->setColor(colour);
        label->setPosition(
            engine::Vec2{kOverlayMargin, height - kOverlayMargin - kOverlayLine * (row + 0.5f)});
        overlay_->addChild(label);
        return label;
    };
    const engine::Color4B white{255, 255, 255, 255};
    const engine::Color4B blue{116, 182, 228, 255};
    addLine("Desktop keys (F1 hides this)", 0, blue);
    float row = 1;
    for (const SessionKeyInfo& info : kSessionKeys) {
        addLine(std::string(info.label) + "   " + info.what, row, white);
        row += 1;
    }
    // Not retained: the label is a child of overlay_, which we hold. Its text is filled in by
    // refreshOverlay().
    overlayStatus_ = addLine("", row, blue);
    // Two lines from the top of its row down.
    overlayStatus_->setAnchorPoint(engine::Vec2{0, 1});
    // With eight keys `row` is 9 here, so the text starts at 488 - 24 - 370 = 94, which leaves 70
    // above the bottom margin for two lines.
    overlayStatus_->setPosition(
        engine::Vec2{kOverlayMargin, height - kOverlayMargin - kOverlayLine * (row + 0.25f)});
    overlay_->setVisible(false);
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        scene->addChild(overlay_, kOverlayZOrder);
    refreshOverlay();
}

void DesktopSession::refreshOverlay() {
    if (overlayStatus_ == nullptr)
        return;
    std::string status =
        "Keys act on: " + (phone_ ? phone_->describeTarget() : std::string("nothing (BlueZ)"));
    if (!lastMessage_.empty())
        status += "\n" + lastMessage_;
    overlayStatus_->setString(status);
}

}  // namespace desktop
