// vantrel-shot: renders one layout file to a PNG without a display, so a
// layout can be looked at before the page that uses it exists.
//
//   vantrel-shot LAYOUT OUT.png [--language N] [--height 1280|1600]
//                [--frames N] [--resources DIR]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/node_readers.h"
#include "desktop/sdl/sdl_host.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout/layout_loader.h"
#include "engine/scene.h"
#include "text/language_csv_reader.h"

namespace {

// parse overwrites only what the command line names, so the values here are the defaults: with no
// flags the picture is 720 x 1280, taken after three frames.
struct Options {
    std::string layout;
    std::string output;
    int language = 0;  // 0: the stored (default) language
    int height = 1280;
    int frames = 3;
    std::string resources = VANTREL_RESOURCE_DIR;
};

// Returns the exit status for a bad command line, so main can pass it straight on; 2 stands for a
// layout that gives no node, 3 for a host that does not open or a picture that is not saved.
int usage() {
    std::fprintf(stderr,
                 "usage: vantrel-shot LAYOUT OUT.png [--language N] [--height 1280|1600]\n"
                 "                    [--frames N] [--resources DIR]\n"
                 "  LAYOUT      a layout file under the resources, e.g. Public/Layer.csb\n"
                 "  --language  1 Simplified Chinese, 2 English, 3 German, 4 French, 5 Spanish\n"
                 "  --height    design height for 720 wide (the PNG is 720 x height)\n"
                 "  --frames    frames of 1/30 s run before the picture is taken (3)\n");
    return 1;
}

// The whole text must be one decimal number: "12x" fails because strtol stops at the x, and empty
// text because it does not move at all. A number too big for long comes back clamped to the limit
// of long, which the range check then refuses. `out` keeps its value on failure.
bool number(const char* text, int low, int high, int& out) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < low || value > high) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// A flag takes the argument after it by moving `i` on. A flag that stands last has no value,
// matches none of the flag branches and ends in the final else, as do unknown flags and a third
// plain argument.
bool parse(int argc, char** argv, Options& options) {
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--language" && hasValue) {
            if (!number(argv[++i], 1, 5, options.language)) {
                return false;
            }
        } else if (arg == "--height" && hasValue) {
            if (!number(argv[++i], 200, 4000, options.height)) {
                return false;
            }
        } else if (arg == "--frames" && hasValue) {
            if (!number(argv[++i], 0, 10000, options.frames)) {
                return false;
            }
        } else if (arg == "--resources" && hasValue) {
            options.resources = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && positional < 2) {
            (positional++ == 0 ? options.layout : options.output) = std::string(arg);
        } else {
            return false;
        }
    }
    return positional == 2;
}

// A settings store of its own, so that taking a picture never touches the
// user's stored language or log.
std::string scratchDirectory() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        base = "/tmp";
    }
    // mkdtemp writes the name it picked over the X's in place, so `pattern` holds the real folder
    // afterwards.
    std::string pattern = (base / "vantrel-shot-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        return "";
    }
    return pattern + "/";
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        return usage();
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->addSearchPath(options.resources);
    // Comes before the host opens and the language is set, so that what they put under the
    // writable path lands in the scratch folder.
    const std::string scratch = scratchDirectory();
    if (!scratch.empty()) {
        files->setWritablePath(scratch);
    }

    desktop::SdlHost host;
    desktop::HostOptions hostOptions;
    hostOptions.offscreen = true;
    hostOptions.size = engine::Size{720, static_cast<float>(options.height)};
    if (!host.open(hostOptions)) {
        return 3;
    }
    engine::Director* director = engine::Director::getInstance();
    // Frame and design area have the same size, so the content scale is min(720/720, 1280/1280) =
    // 1 and one design unit is one pixel of the PNG.
    director->setDesignResolutionSize(engine::Size{720, static_cast<float>(options.height)});

    registerAppNodeReaders();
    // parse lets only 1 to 5 through, so 0 can only be the default.
    if (options.language != 0) {
        LanguageCsvReader::setLanguageType(static_cast<ZetLanguageType>(options.language));
    }

    // From here on a failure sets the status instead of returning, so the scene, the host and the
    // scratch folder are cleaned up either way.
    int status = 0;
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    engine::Node* root = engine::LayoutLoader::getInstance()->createNode(options.layout);
    if (!root) {
        std::fprintf(stderr, "vantrel-shot: %s gives no layout\n", options.layout.c_str());
        status = 2;
    } else {
        scene->addChild(root);
        // A page fills the window, as its own set-up would size it.
        if (dynamic_cast<engine::Layer*>(root)) {
            root->setContentSize(director->getWinSize());
        }
        // Called directly although each tick has a layout pass: with --frames 0 no tick runs
        // before the picture.
        engine::LayoutLoader::doLayout(scene);
        LanguageCsvReader::getInstance()->resetLanguage(scene);
        // Virtual time, not waited for: the default three frames move actions and timers on by
        // 3/30 = 0.1 s.
        for (int i = 0; i < options.frames; ++i) {
            director->tick(1.0f / 30.0f);
        }
        if (!host.saveScreenshot(options.output)) {
            status = 3;
        }
    }
    // The scene exits and is released while the host is still open; the tick of zero length then
    // drains the autorelease pool without moving time on.
    director->runWithScene(nullptr);
    director->tick(0);
    host.close();
    if (!scratch.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(scratch, ignored);
    }
    return status;
}
