// Test-only natives for the JVM test of the whole app (class AppDriver),
// built into the test's twin of the phone library: they play the phone's
// platform (surface, frames) and the user's finger (a click on a node by
// its name); everything else goes through the Java stand-ins.
#include <functional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/java/java_bridge.h"
#include "engine/scene.h"
#include "engine/settings_store.h"
#include "engine/touch.h"
#include "engine/widgets/text.h"
#include "engine/widgets/widget.h"

namespace jv = engine::java;

namespace {

// Visible nodes named `name` in the running scene, in drawing order.
std::vector<engine::Node*> visibleNamed(const std::string& name) {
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
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        walk(scene);
    return found;
}

engine::Widget* clickable(engine::Node* node) {
    if (auto* widget = dynamic_cast<engine::Widget*>(node); widget && widget->isTouchEnabled())
        return widget;
    for (engine::Node* child : node->getChildren()) {
        if (engine::Widget* found = child->isVisible() ? clickable(child) : nullptr)
            return found;
    }
    return nullptr;
}

// The platform's side of start-up: the library is loaded (its entry has
// made the application object), now a 720 x 1280 surface and the launch.
jv::Value launch(const std::vector<jv::Value>& args) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({jv::asString(args[1])});
    files->setWritablePath(jv::asString(args[0]));
    engine::SettingsStore::resetInstance();
    engine::Director::getInstance()->setFrameSize(engine::Size{720, 1280});
    engine::Application* app = engine::Application::getInstance();
    return app != nullptr && app->onLaunch();
}

jv::Value frames(const std::vector<jv::Value>& args) {
    for (int i = 0; i < jv::asInt(args[0]); ++i)
        engine::Director::getInstance()->tick(1.0f / 30);
    return {};
}

jv::Value click(const std::vector<jv::Value>& args) {
    const std::vector<engine::Node*> nodes = visibleNamed(jv::asString(args[0]));
    engine::Widget* widget = nodes.empty() ? nullptr : clickable(nodes.front());
    return widget != nullptr && engine::TouchDispatcher::getInstance()->clickWidget(widget);
}

jv::Value texts(const std::vector<jv::Value>& args) {
    std::string joined;
    for (engine::Node* node : visibleNamed(jv::asString(args[0]))) {
        if (auto* text = dynamic_cast<engine::Text*>(node))
            joined += (joined.empty() ? "" : "\n") + text->getString();
    }
    return joined;
}

jv::Value storedLogBytes(const std::vector<jv::Value>& /*args*/) {
    return static_cast<int>(
        engine::SettingsStore::getInstance()->getDataSizeForKey("Reader_tag_data"));
}

bool registerAppDriver() {
    const std::string s = "Ljava/lang/String;";
    jv::registerBinding(jv::ClassBinding{"AppDriver",
                                         {},
                                         {
                                             {"launch", "(" + s + s + ")Z", launch},
                                             {"frames", "(I)V", frames},
                                             {"click", "(" + s + ")Z", click},
                                             {"texts", "(" + s + ")" + s, texts},
                                             {"storedLogBytes", "()I", storedLogBytes},
                                         }});
    return true;
}

[[maybe_unused]] const bool registered = registerAppDriver();

}  // namespace
