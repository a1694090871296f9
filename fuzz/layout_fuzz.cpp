// The layout loader on any JSON text, with the built-in classes, a custom
// reader (one that answers callback look-ups and one whose init fails) and
// nested files, followed by a layout pass and a frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout/layout_loader.h"
#include "engine/layout/node_reader.h"
#include "engine/node.h"
#include "engine/scene.h"

namespace {

// Setup runs once: it writes two small layout files, registers two custom readers and starts a
// scene. Each input is then parsed as a layout, and a tree that results is added to the running
// scene, laid out, ticked for one frame and removed again. Loader, director and scene live on
// between inputs, so a run has to detach its tree before it ends.
class CallbackRoot : public engine::Node {
  public:
    bool answersCallbackLookup() const override { return true; }
    ClickCallback onLocateClickCallback(const std::string& name) override {
        // An input can reach both outcomes of the look-up: an empty name finds nothing, any other
        // name gets a callback that does nothing.
        if (name.empty())
            return nullptr;
        return [](engine::Node*) {};
    }
};

class CallbackRootReader : public engine::NodeReader {
  public:
    engine::Node* createNode() override { return engine::createAutoreleased<CallbackRoot>(); }
};

class FailingNode : public engine::Node {
  public:
    bool init() override { return false; }
};

class FailingReader : public engine::NodeReader {
  public:
    engine::Node* createNode() override { return engine::createAutoreleased<FailingNode>(); }
};

void writeFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static bool done = false;
    if (done)
        return 0;
    done = true;
    char pattern[] = "/tmp/vantrel-layout-fuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        std::abort();
    const std::string root = std::string(dir) + "/";
    writeFile(
        root + "Row.csb",
        R"({"class":"Button","name":"Row","callback":"onRow","children":[{"class":"Text"}]})");
    // This file names itself as its own child, so loading it ends only if the loader stops the
    // recursion.
    writeFile(root + "Self.csb", R"({"class":"Node","children":[{"file":"Self.csb"}]})");
    engine::FileUtils::getInstance()->setSearchPaths({root});

    // Static because the loader is handed their addresses here and uses them for inputs that run
    // after this function has returned.
    static CallbackRootReader callbackReader;
    static FailingReader failingReader;
    auto* loader = engine::LayoutLoader::getInstance();
    loader->registerReader("FuzzRootReader", &callbackReader);
    loader->registerReader("FailingReader", &failingReader);

    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    if (size > 64 * 1024)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto* director = engine::Director::getInstance();
    engine::Node* node = engine::LayoutLoader::getInstance()->createNodeFromText(text);
    if (node) {
        director->getRunningScene()->addChild(node);
        engine::LayoutLoader::doLayout(node);
        director->tick(1.0f / 30);
        // Takes the tree out of the scene, which would otherwise hold it past the tick below and
        // grow with every input.
        node->removeFromParent();
    }
    // Runs for a null node too, so objects left in the pool by a failed load do not pile up.
    director->tick(0);  // drains the pool: the tree is freed here
    return 0;
}
