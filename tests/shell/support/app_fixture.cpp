/*
 * Launches the app once for the whole test program and gives each test a main scene brought back
 * to its starting state. AppEnvironment prepares paths, settings, screen size and radio before
 * launch, then copies the scene's first state into `start` before any test can alter it. AppTest
 * resets the scene before and after each test and offers helpers for time, clicks and lookups. The
 * state lives in this file's globals, because tests reach it through static functions.
 */
#include "shell/support/app_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <system_error>
#include <typeinfo>

#include "app/app_delegate.h"
#include "app/main_scene.h"
#include "engine/application.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/ref.h"
#include "engine/settings_store.h"
#include "engine/touch.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "views/rf_layer.h"

namespace shell_test {

namespace {

StartState start;
std::unique_ptr<sim::SimulatedRadio> theRadio;
std::string dataDir;

// For a class outside any namespace, "8LOGLayer" becomes "LOGLayer". A namespaced class starts
// with a letter in this mangling, so nothing would be stripped from its name. The node must not be
// null, since typeid on a dereferenced null pointer throws.
std::string className(const engine::Node* node) {
    const std::string raw = typeid(*node).name();
    // Itanium mangling of a plain class: its name's length, then the name.
    std::size_t i = 0;
    while (i < raw.size() && raw[i] >= '0' && raw[i] <= '9') {
        ++i;
    }
    return raw.substr(i);
}

// The probe is shared with the test, so the flag can still be read after the page that set it is
// gone.
class ProbePage : public RFLayer {
  public:
    explicit ProbePage(std::shared_ptr<PageProbe> probe) : probe_(std::move(probe)) {}
    ~ProbePage() override { probe_->destroyed = true; }

  private:
    std::shared_ptr<PageProbe> probe_;
};

}  // namespace

void AppEnvironment::SetUp() {
    std::string pattern = testing::TempDir() + "vantrel-shell-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, hence the writable buffer. If it
    // fails, dataDir stays empty and TearDown has no directory to remove.
    if (mkdtemp(pattern.data()) != nullptr) {
        dataDir = pattern + "/";
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({VANTREL_SOURCE_DIR "/tests/shell/data", VANTREL_RESOURCE_DIR});
    files->setWritablePath(dataDir);
    engine::SettingsStore::resetInstance();
    engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
    theRadio = std::make_unique<sim::SimulatedRadio>();

    vantrelAppEntry();
    start.launched = engine::Application::getInstance()->onLaunch();
    MainScene* scene = MainScene::getInstance();
    // After a failed launch the snapshot keeps its defaults, and the assertion in AppTest::SetUp()
    // then fails each test that uses the fixture.
    if (!start.launched || scene == nullptr) {
        return;
    }
    if (scene->getSelectedTab() != nullptr) {
        start.selectedTab = scene->getSelectedTab()->getName();
    }
    for (engine::Button* button : scene->getTabButtons()) {
        // A missing button still adds an entry, false here and a transparent colour below, so both
        // lists keep their positions in tab order.
        start.bright.push_back(button != nullptr && button->isBright());
        engine::Color4B colour{0, 0, 0, 0};
        if (button != nullptr) {
            for (engine::Node* node : button->getChildren()) {
                if (node->isTextLabel()) {
                    colour = node->getColor();
                    break;
                }
            }
        }
        start.labelColours.push_back(colour);
    }
    for (RFLayer* page : scene->getPageStack()) {
        start.stack.push_back(className(page));
    }
    start.delayToLoadScheduled = scene->isScheduled(MainScene::kDelayToLoadKey);
}

void AppEnvironment::TearDown() {
    engine::Director::getInstance()->tick(0);
    // Before the bridge's own statics go at exit.
    theRadio.reset();
    engine::SettingsStore::resetInstance();
    if (!dataDir.empty()) {
        // With an error_code, remove_all reports a failure there instead of throwing, so a
        // leftover directory doesn't disturb the end of the run.
        std::error_code ignored;
        std::filesystem::remove_all(dataDir, ignored);
    }
}

const StartState& AppEnvironment::startState() {
    return start;
}

// Valid only between the environment's SetUp and TearDown; outside that span there is no radio to
// refer to.
sim::SimulatedRadio& AppEnvironment::radio() {
    return *theRadio;
}

void AppTest::SetUp() {
    ASSERT_TRUE(start.launched);
    // The reset drops open pages, and the tick of zero seconds lets the engine finish a frame
    // without moving virtual time.
    mainScene()->reset();
    tick(0);
}

void AppTest::TearDown() {
    // Closes whatever a test left open.
    mainScene()->reset();
    tick(0);
}

MainScene* AppTest::mainScene() {
    return MainScene::getInstance();
}

engine::Button* AppTest::tab(const char* name) {
    for (engine::Button* button : mainScene()->getTabButtons()) {
        if (button != nullptr && button->getName() == name) {
            return button;
        }
    }
    return nullptr;
}

void AppTest::tick(float dt) {
    engine::Director::getInstance()->tick(dt);
}

void AppTest::run(float seconds) {
    engine::Director::getInstance()->advance(seconds);
}

// A node that is null or not a widget turns into a null pointer in the cast.
bool AppTest::click(engine::Node* widget) {
    return engine::TouchDispatcher::getInstance()->clickWidget(
        dynamic_cast<engine::Widget*>(widget));
}

// Follows names separated by slashes, one level each: "inputNode/title" finds inputNode, then its
// child title. An empty path returns `parent` itself, and the first name not found ends the walk
// with null.
engine::Node* AppTest::child(engine::Node* parent, const std::string& path) {
    std::istringstream parts(path);
    std::string part;
    engine::Node* node = parent;
    while (node != nullptr && std::getline(parts, part, '/')) {
        node = node->getChildByName(part);
    }
    return node;
}

RFLayer* createProbePage(const std::shared_ptr<PageProbe>& probe) {
    auto* page = new ProbePage(probe);
    page->init();
    // Gives up the creator's reference, so the caller must push the page or hold it in a RefPtr
    // before the next tick if it is to survive.
    page->autorelease();
    return page;
}

}  // namespace shell_test

// Registered before main() runs the tests.
static ::testing::Environment* const appEnvironment =
    ::testing::AddGlobalTestEnvironment(new shell_test::AppEnvironment());
