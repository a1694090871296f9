#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "desktop/app/desktop_session.h"
#include "desktop/app/simulated_phone.h"
#include "desktop/app/window_loop.h"
#include "desktop/sdl/sdl_host.h"
#include "engine/director.h"
#include "engine/render/view_transform.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/widgets/text.h"
#include "link/ble_handler.h"
#include "pages/reader/bt_item.h"
#include "text/language_csv_reader.h"
#include "views/log_item.h"
#include "views/my_scroll_view.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kDirVariable = "VANTREL_SCRIPTED_SESSION_DIR";
constexpr const char* kTagsVariable = "VANTREL_SCRIPTED_SESSION_TAGS";

// The app as `vantrel` runs it, in an offscreen phone-sized window; the
// script talks to it only through window events: clicks at pixels, keys.
class Session {
  public:
    explicit Session(const std::string& dataDir) {
        desktop::HostOptions window;
        window.offscreen = true;
        window.size = engine::Size{450, 800};
        opened_ = host_.open(window);
        desktop::DesktopSession::Settings settings;
        settings.options.dataDir = dataDir;
        settings.framePixels = host_.frameSize();
        settings.resourcePaths = {VANTREL_RESOURCE_DIR};
        settings.shareDirectory = dataDir + "/shared";
        settings.tell = [](const std::string&) {};
        session_ = std::make_unique<desktop::DesktopSession>(settings);
        started_ = opened_ && session_->start();
        if (started_) {
            // Tags come from the script's key presses alone.
            for (const auto& scanner : session_->phone().radio().scanners())
                scanner->setAutoRead(0, 0);
        }
        loop_ = std::make_unique<desktop::WindowLoop>(host_, *session_);
    }
    ~Session() {
        loop_.reset();
        session_.reset();
        host_.close();
    }
    bool started() const { return started_; }

    void run(float seconds) {
        for (float t = 0; t < seconds; t += 1.0f / 30)
            loop_->step(1.0f / 30);
    }
    // A click of the mouse at the middle of `node`, as the window gets it,
    // and a tenth of a second.
    void click(engine::Node* node) {
        press(node);
        run(0.1f);
    }
    // The click alone: no frame has run since.
    void press(engine::Node* node) {
        const engine::Vec2 pixel = pixelOf(node);
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = static_cast<int>(pixel.x);
            event.button.y = static_cast<int>(pixel.y);
            loop_->handle(event);
        }
    }
    // The mouse pressed at `from`, moved to `to` over a few frames, let go
    // (pixels of the window).
    void drag(const engine::Vec2& from, const engine::Vec2& to) {
        SDL_Event down{};
        down.type = SDL_MOUSEBUTTONDOWN;
        down.button.button = SDL_BUTTON_LEFT;
        down.button.x = static_cast<int>(from.x);
        down.button.y = static_cast<int>(from.y);
        loop_->handle(down);
        constexpr int kSteps = 10;
        for (int i = 1; i <= kSteps; ++i) {
            const float f = static_cast<float>(i) / kSteps;
            SDL_Event move{};
            move.type = SDL_MOUSEMOTION;
            move.motion.x = static_cast<int>(from.x + (to.x - from.x) * f);
            move.motion.y = static_cast<int>(from.y + (to.y - from.y) * f);
            loop_->handle(move);
            loop_->step(1.0f / 30);
        }
        SDL_Event up{};
        up.type = SDL_MOUSEBUTTONUP;
        up.button.button = SDL_BUTTON_LEFT;
        up.button.x = static_cast<int>(to.x);
        up.button.y = static_cast<int>(to.y);
        loop_->handle(up);
    }
    void frame() { loop_->step(1.0f / 30); }
    static engine::Vec2 pixelOf(engine::Node* node) {
        const engine::Size size = node->getContentSize();
        const engine::Vec2 world =
            node->convertToWorldSpace(engine::Vec2{size.width / 2, size.height / 2});
        return engine::ViewTransform::current().toPixels(world);
    }
    void key(SDL_Keycode code) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = code;
        loop_->handle(event);
    }

    // Visible nodes named `name`, in drawing order.
    static std::vector<engine::Node*> all(const std::string& name) {
        std::vector<engine::Node*> found;
        std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
            for (engine::Node* child : node->getChildren()) {
                if (!child->isVisible())
                    continue;
                if (child->getName() == name)
                    found.push_back(child);
                walk(child);
            }
        };
        walk(engine::Director::getInstance()->getRunningScene());
        return found;
    }
    // The first visible node of class T, in drawing order.
    template <class T>
    static T* firstOf() {
        std::function<T*(engine::Node*)> walk = [&](engine::Node* node) -> T* {
            for (engine::Node* child : node->getChildren()) {
                if (!child->isVisible())
                    continue;
                if (auto* found = dynamic_cast<T*>(child))
                    return found;
                if (T* below = walk(child))
                    return below;
            }
            return nullptr;
        };
        return walk(engine::Director::getInstance()->getRunningScene());
    }
    static engine::Node* first(const std::string& name) {
        const auto found = all(name);
        return found.empty() ? nullptr : found.front();
    }
    // The tag numbers the log shows, top row first.
    static std::vector<std::string> loggedTags() {
        std::vector<std::string> tags;
        for (engine::Node* node : all("Text_digit")) {
            if (auto* text = dynamic_cast<engine::Text*>(node))
                tags.push_back(text->getString());
        }
        return tags;
    }

  private:
    desktop::SdlHost host_;
    std::unique_ptr<desktop::DesktopSession> session_;
    std::unique_ptr<desktop::WindowLoop> loop_;
    bool opened_ = false;
    bool started_ = false;
};

float worldY(const engine::Node* node) {
    return node->convertToWorldSpace(engine::Vec2{0, 0}).y;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ",") + part;
    return text;
}

// The second start of the test below, in its own process: the same test,
// run again with the first start's data directory and rows in its
// environment.
void secondStart(const char* dir, const char* expected) {
    Session app(dir);
    ASSERT_TRUE(app.started());
    // After that clean end the whole-file check waits for the first frame.
    EXPECT_TRUE(engine::SettingsStore::getInstance()->isCheckOwed());
    app.run(1.5f);
    engine::SettingsStore::getInstance()->finishOwedCheck();
    EXPECT_FALSE(engine::SettingsStore::getInstance()->isCheckOwed());
    EXPECT_EQ(engine::SettingsStore::getInstance()->recoveryCount(), 0u);
    EXPECT_EQ(joined(Session::loggedTags()), expected);
}

TEST(ScriptedSession, ThreeLiveTagsAreThereAgainAfterARestart) {
    if (const char* dir = getenv(kDirVariable)) {
        const char* expected = getenv(kTagsVariable);
        ASSERT_NE(expected, nullptr);
        secondStart(dir, expected);
        return;
    }
    std::string pattern = testing::TempDir() + "vantrel-scripted-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    std::vector<std::string> tags;
    {
        Session app(dir);
        ASSERT_TRUE(app.started());
        app.run(1.5f);
        ASSERT_NE(Session::first("Btn_Reader"), nullptr);
        app.click(Session::first("Btn_Reader"));
        app.run(1.0f);
        // The first scanner's row, by its connect button.
        engine::Node* connect = Session::first("Btn_Connect");
        ASSERT_NE(connect, nullptr) << "no scanner row";
        app.click(connect);
        app.run(1.0f);
        ASSERT_FALSE(BLEHandler::getInstance()->getConnectedUUID().empty());

        for (int i = 0; i < 3; ++i) {
            app.key(SDLK_F2);
            app.run(1.2f);
        }
        app.click(Session::first("Btn_LOG"));
        app.run(0.5f);
        tags = Session::loggedTags();
        ASSERT_EQ(tags.size(), 3u) << joined(tags);
    }
    // The window's end closed the store: everything in the main file, and
    // the end marked clean for the next start.
    EXPECT_TRUE(fs::exists(dir + "/settings.db.closed"));
    EXPECT_TRUE(!fs::exists(dir + "/settings.db-wal") ||
                fs::file_size(dir + "/settings.db-wal") == 0);

    // A new process on the same data directory: the app as it starts again.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {
        self, "--gtest_filter=ScriptedSession.ThreeLiveTagsAreThereAgainAfterARestart"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    setenv(kDirVariable, dir.c_str(), 1);
    setenv(kTagsVariable, joined(tags).c_str(), 1);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the restarted app did not show the three rows (its output is above)";
    unsetenv(kDirVariable);
    unsetenv(kTagsVariable);
    fs::remove_all(dir);
}

// A newcomer's first minutes, by mouse and keys alone: the name on a
// scanner's row connects it, with "Connecting…" at once and the battery
// within two seconds; in the log, read back through older rows while new
// tags arrive, the list stays put and offers them; the offer goes to the top.
TEST(ScriptedSession, AFirstRunConnectsByTheRowsNameAndTheLogKeepsItsPlace) {
    std::string pattern = testing::TempDir() + "vantrel-first-run-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string dir = pattern;
    {
        Session app(dir);
        ASSERT_TRUE(app.started());
        LanguageCsvReader* language = LanguageCsvReader::getInstance();
        app.run(1.5f);
        app.click(Session::first("Btn_Reader"));
        app.run(1.0f);
        BTItem* row = Session::firstOf<BTItem>();
        ASSERT_NE(row, nullptr) << "no scanner row";
        ASSERT_NE(row->nameText, nullptr);
        auto state = [&row] {
            auto* label = row->childNamed<engine::Text>("Text_State");
            return label != nullptr ? label->getString() : std::string("<none>");
        };

        app.press(row->nameText);
        app.frame();
        EXPECT_EQ(state(), language->getLanguageTextByID("Row_Connecting"));
        // "Connected · {0} %" with a number in its place.
        const std::string withBattery = language->getLanguageTextByID("Row_ConnectedBattery");
        const std::size_t slot = withBattery.find("{0}");
        ASSERT_NE(slot, std::string::npos);
        auto isConnectedWithBattery = [&](const std::string& text) {
            const std::string before = withBattery.substr(0, slot);
            const std::string after = withBattery.substr(slot + 3);
            if (text.size() <= before.size() + after.size() || text.rfind(before, 0) != 0 ||
                text.compare(text.size() - after.size(), after.size(), after) != 0)
                return false;
            const std::string number =
                text.substr(before.size(), text.size() - before.size() - after.size());
            return std::all_of(number.begin(), number.end(),
                               [](char c) { return c >= '0' && c <= '9'; });
        };
        // The rows are made again on connection: follow the one left.
        int frames = 0;
        std::string shown;
        for (; frames < 60; ++frames) {
            app.frame();
            row = Session::firstOf<BTItem>();
            shown = row != nullptr ? state() : "";
            if (isConnectedWithBattery(shown))
                break;
        }
        EXPECT_TRUE(isConnectedWithBattery(shown)) << shown;
        EXPECT_LT(frames, 60) << "not connected with a battery level within 2 s";
        ASSERT_FALSE(BLEHandler::getInstance()->getConnectedUUID().empty());

        app.click(Session::first("Btn_LOG"));
        for (int i = 0; i < 8; ++i) {
            app.key(SDLK_F2);
            app.run(1.2f);
        }
        ASSERT_GE(Session::loggedTags().size(), 4u);
        auto* list = Session::firstOf<MyScrollView>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->isNearTop());

        // Down to the older rows: the mouse drags the list up.
        const engine::Vec2 middle = Session::pixelOf(list);
        app.drag(engine::Vec2{middle.x, middle.y + 250}, engine::Vec2{middle.x, middle.y - 250});
        app.run(1.0f);
        ASSERT_FALSE(list->isNearTop());
        // The row in the middle of the list, and where it is on screen.
        const float listMiddle =
            list->convertToWorldSpace(engine::Vec2{0, 0}).y + list->getContentSize().height / 2;
        auto rowNear = [&](float y) {
            LOGItem* nearest = nullptr;
            for (engine::Node* node : Session::all("Text_digit")) {
                auto* item = dynamic_cast<LOGItem*>(node->getParent());
                if (item != nullptr && (nearest == nullptr || std::fabs(worldY(item) - y) <
                                                                  std::fabs(worldY(nearest) - y)))
                    nearest = item;
            }
            return nearest;
        };
        LOGItem* watched = rowNear(listMiddle);
        ASSERT_NE(watched, nullptr);
        const int watchedRow = watched->getTagData().rowNumber;
        const float watchedAt = worldY(watched);

        app.key(SDLK_F2);
        app.run(1.2f);
        LOGItem* again = nullptr;
        for (engine::Node* node : Session::all("Text_digit")) {
            auto* item = dynamic_cast<LOGItem*>(node->getParent());
            if (item != nullptr && item->getTagData().rowNumber == watchedRow)
                again = item;
        }
        ASSERT_NE(again, nullptr) << "the watched row left the screen";
        EXPECT_NEAR(worldY(again), watchedAt, 0.5f) << "the list moved";
        engine::Node* pill = Session::first("Btn_NewRows");
        ASSERT_NE(pill, nullptr) << "no \"new\" offer";

        app.click(pill);
        app.run(1.0f);
        EXPECT_TRUE(list->isNearTop());
        EXPECT_EQ(Session::first("Btn_NewRows"), nullptr);
    }
    fs::remove_all(dir);
}

}  // namespace
