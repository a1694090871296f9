#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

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
    // A click of the mouse at the middle of `node`, as the window gets it.
    void click(engine::Node* node) {
        const engine::Size size = node->getContentSize();
        const engine::Vec2 world =
            node->convertToWorldSpace(engine::Vec2{size.width / 2, size.height / 2});
        const engine::Vec2 pixel = engine::ViewTransform::current().toPixels(world);
        for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = static_cast<int>(pixel.x);
            event.button.y = static_cast<int>(pixel.y);
            loop_->handle(event);
        }
        run(0.1f);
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

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ",") + part;
    return text;
}

TEST(ScriptedSession, ThreeLiveTagsAreThereAgainAfterARestart) {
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
    std::vector<std::string> args = {self, "--gtest_filter=ScriptedSession.DISABLED_SecondStart",
                                     "--gtest_also_run_disabled_tests"};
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
    fs::remove_all(dir);
}

// The second start of the test above, in its own process.
TEST(ScriptedSession, DISABLED_SecondStart) {
    const char* dir = getenv(kDirVariable);
    const char* expected = getenv(kTagsVariable);
    ASSERT_NE(dir, nullptr);
    ASSERT_NE(expected, nullptr);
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

}  // namespace
