// Drawing: the draw walk per frame with the recording backend, a whole SDL
// software frame at 450 x 800, and loading a tag row from its cached layout.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "desktop/sdl/sdl_host.h"
#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/layout/layout_loader.h"
#include "engine/ref.h"
#include "engine/render/draw_walk.h"
#include "engine/render/recording_backend.h"
#include "engine/scene.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"

namespace {

using engine::Button;
using engine::ImageView;
using engine::Node;
using engine::Size;
using engine::Text;
using engine::Vec2;

// Counts the node itself and then everything below it, so a leaf gives 1. The node must not be
// null.
int countNodes(const Node* node) {
    int count = 1;
    for (const Node* child : node->getTreeChildren()) {
        count += countNodes(child);
    }
    return count;
}

// With the anchor at 0, 0 the position is the picture's lower left corner, as y grows upwards: the
// page header, 132 high at y 1148, ends at 1280.
ImageView* picture(const char* image, Size size, Vec2 at, bool nineSlice = false) {
    ImageView* view = ImageView::create(image, nineSlice);
    view->setContentSize(size);
    view->setAnchorPoint(Vec2{0, 0});
    view->setPosition(at);
    return view;
}

Text* label(const std::string& text, float size, Vec2 at, const char* font = "") {
    Text* t = Text::create(text, font, size);
    t->setAnchorPoint(Vec2{0, 0});
    t->setPosition(at);
    t->setColor(engine::Color4B{40, 44, 48, 255});
    return t;
}

// Sets no anchor, unlike picture and label, so the position refers to the button's default one.
// Callers pass the middle of the place meant for it, such as y 50 in a row 100 high.
Button* iconButton(const char* icon, Vec2 at) {
    Button* b = Button::create(icon);
    b->setContentSize(Size{96, 96});
    b->setPosition(at);
    return b;
}

// A settings-like page: header with a title and actions, ten-node rows, a
// tab bar with icons and labels.
engine::Layer* makePage(int rows) {
    engine::Layer* page = engine::Layer::create();
    page->setBackgroundColor(engine::Color4B{244, 246, 248, 255});
    page->addChild(picture("images/navy.png", {720, 132}, {0, 1148}));
    page->addChild(label("Settings", 40, {32, 1180}, "Sans Bold"));
    for (int i = 0; i < 3; ++i) {
        // The three actions run from right to left, at x 680, 580 and 480.
        page->addChild(
            iconButton("images/refresh.svg", {680.0f - 100.0f * static_cast<float>(i), 1214}));
    }
    for (int r = 0; r < rows; ++r) {
        Node* row = Node::create();
        row->setContentSize(Size{720, 100});
        // Nine slots, from y 1030 down to 230, are used over and over, so the tenth row lies on
        // the first. With 34 rows seven slots hold four rows and two hold three, which keeps all
        // of them on the page and drawn however many are asked for.
        row->setPosition(Vec2{0, 1030.0f - 100.0f * static_cast<float>(r % 9)});
        row->addChild(picture("images/row_card.png", {688, 92}, {16, 4}, true));
        row->addChild(label("Sound " + std::to_string(r), 30, {40, 30}));
        row->addChild(label("On", 28, {500, 30}));
        row->addChild(picture("images/chevron.svg", {48, 48}, {650, 26}));
        row->addChild(iconButton("images/toggle.svg", {580, 50}));
        page->addChild(row);
    }
    Node* tabs = Node::create();
    tabs->addChild(picture("images/navy.png", {720, 130}, {0, 0}));
    const char* names[] = {"Scanner", "Log", "Settings", "Memory"};
    for (int i = 0; i < 4; ++i) {
        // A tab button's pictures carry its icon.
        Button* tab = Button::create("images/tab_log.svg");
        tab->setDimmedImage("images/tab_log_dim.svg");
        tab->setContentSize(Size{180, 130});
        // Positions 90, 270, 450 and 630 are the middles of four tabs, each 180 wide, that fill
        // the width of 720.
        tab->setPosition(Vec2{90.0f + 180.0f * static_cast<float>(i), 65});
        // The second tab, Log, is the one not set bright, so the page holds a tab in each state.
        tab->setBright(i != 1);
        tab->addChild(label(names[i], 24, {50, 10}));
        tabs->addChild(tab);
    }
    page->addChild(tabs);
    return page;
}

// A list of tag rows: a card, a select box, the tag number in digits, its
// kind, date, temperature and position.
engine::Layer* makeList(int rows) {
    engine::Layer* page = engine::Layer::create();
    page->setBackgroundColor(engine::Color4B{244, 246, 248, 255});
    auto* list = engine::ScrollView::create();
    // 1018 high from y 130 ends at 1148, the same area that makePage leaves between its tab bar
    // and header.
    list->setContentSize(Size{720, 1018});
    list->setPosition(Vec2{0, 130});
    // Far taller than the view for a long list: 100 rows make 21200 units, of which 1018, not
    // quite five rows, fit on the screen at a time.
    list->setInnerContainerSize(Size{720, 212.0f * static_cast<float>(rows)});
    for (int r = 0; r < rows; ++r) {
        Node* row = Node::create();
        row->setContentSize(Size{720, 212});
        // Row 0 goes to the top because y grows upwards: with 100 rows it sits at 20988 and the
        // last row at 0.
        row->setPosition(Vec2{0, 212.0f * static_cast<float>(rows - 1 - r)});
        row->addChild(picture("images/row_card.png", {688, 200}, {16, 6}, true));
        row->addChild(iconButton("images/select_box_dim.svg", {80, 106}));
        // Starting from 100000 keeps the number's length the same from row to row; row 7 reads 985
        // 000000100007.
        row->addChild(label("985 000000" + std::to_string(100000 + r), 40, {150, 140}, "Mono"));
        row->addChild(label("FDX-B", 28, {150, 96}));
        row->addChild(label("2024-05-17 13:45:07", 28, {300, 96}));
        row->addChild(picture("images/thermometer.svg", {48, 48}, {150, 30}));
        row->addChild(label("37.5 °C", 28, {200, 40}));
        row->addChild(picture("images/gps.svg", {48, 48}, {360, 30}));
        row->addChild(label("52.5200, 13.4050", 28, {410, 40}));
        list->addChild(row);
    }
    page->addChild(list);
    return page;
}

// A running scene holding `page`, for the life of one benchmark.
class Stage {
  public:
    explicit Stage(engine::Layer* page) {
        engine::FileUtils::getInstance()->addSearchPath(VANTREL_RESOURCE_DIR);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        // The page must be in the scene before the pool is drained on the next line, since until
        // then nothing but the pool holds it.
        scene_->addChild(page);
        engine::AutoreleasePool::getInstance().drain();
    }
    ~Stage() {
        // Taking the scene away from the director comes first, so that the drain can free whatever
        // was let go along with it.
        engine::Director::getInstance()->runWithScene(nullptr);
        engine::AutoreleasePool::getInstance().drain();
    }
    // A copy would end the running scene a second time when it was destroyed.
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    engine::Scene* scene() const { return scene_; }

  private:
    // Not retained here; it stays valid while the director runs the scene, which is until the
    // destructor.
    engine::Scene* scene_ = nullptr;
};

void recordFrames(benchmark::State& state, engine::Layer* page) {
    Stage stage(page);
    engine::RecordingBackend backend;
    for (auto _ : state) {
        // Clearing first keeps the recording to one frame. Without it the commands would pile up
        // from frame to frame, and the draws counter read after the loop would cover the whole run
        // instead of the last frame.
        backend.clear();
        engine::drawTree(stage.scene(), backend);
        benchmark::DoNotOptimize(backend.commands().data());
    }
    // The scene node itself is part of the count, along with the page and everything in it.
    state.counters["nodes"] = countNodes(stage.scene());
    state.counters["draws"] = static_cast<double>(backend.drawCount());
}

void BM_DrawWalk_Page(benchmark::State& state) {
    recordFrames(state, makePage(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_DrawWalk_Page)->Arg(34);

void BM_DrawWalk_ScrollView(benchmark::State& state) {
    recordFrames(state, makeList(static_cast<int>(state.range(0))));
}
// Most of the 100 rows lie outside the view, so this shows what a long list costs the draw walk
// when little of it can be seen.
BENCHMARK(BM_DrawWalk_ScrollView)->Arg(100);

// Takes the function that makes the page rather than a finished page, so that nothing is built
// until the host is open and the design size is set. If the host cannot open, the benchmark is
// marked as failed and no page is made.
void sdlFrames(benchmark::State& state, engine::Layer* (*make)(int)) {
    desktop::SdlHost host;
    desktop::HostOptions options;
    options.offscreen = true;
    // The same shape as the design size of 720 x 1280, scaled by 0.625 in both directions.
    options.size = Size{450, 800};
    if (!host.open(options)) {
        state.SkipWithError("no SDL");
        return;
    }
    engine::Director::getInstance()->setDesignResolutionSize(Size{720, 1280});
    {
        // The block ends the stage, and with it the scene, while the host is still open and the
        // design size still holds.
        Stage stage(make(static_cast<int>(state.range(0))));
        host.render();  // pictures and text lines loaded once
        for (auto _ : state) {
            host.render();
        }
        state.counters["nodes"] = countNodes(stage.scene());
    }
    // The director outlives this benchmark, so the design size is put back rather than carried
    // over into the next one.
    engine::Director::getInstance()->setDesignResolutionSize(Size{});
    host.close();
}

void BM_SdlSoftwareFrame_Page_450x800(benchmark::State& state) {
    sdlFrames(state, makePage);
}
BENCHMARK(BM_SdlSoftwareFrame_Page_450x800)->Arg(34)->Unit(benchmark::kMicrosecond);

void BM_SdlSoftwareFrame_ScrollView_450x800(benchmark::State& state) {
    sdlFrames(state, makeList);
}
BENCHMARK(BM_SdlSoftwareFrame_ScrollView_450x800)->Arg(100)->Unit(benchmark::kMicrosecond);

// A tag row as a layout file: the nodes of makeList's rows.
const char* kTagRow = R"({"class": "Node", "name": "row", "size": [720, 212], "children": [
  {"class": "ImageView", "name": "card", "image": "images/row_card.png", "nineSlice": true,
   "capInsets": [24, 24, 24, 24], "size": [688, 200], "anchor": [0, 0], "position": [16, 6]},
  {"class": "Button", "name": "btnSelect", "normal": "images/select_box.svg",
   "dimmed": "images/select_box_dim.svg", "size": [96, 96], "position": [80, 106],
   "callback": "onSelect"},
  {"class": "Text", "name": "tagNumber", "fontName": "Mono", "fontSize": 40, "anchor": [0, 0],
   "position": [150, 140], "text": "985 000000123456"},
  {"class": "Text", "name": "tagType", "fontSize": 28, "anchor": [0, 0], "position": [150, 96],
   "text": "FDX-B"},
  {"class": "Text", "name": "date", "fontSize": 28, "anchor": [0, 0], "position": [300, 96],
   "text": "2024-05-17 13:45:07"},
  {"class": "ImageView", "name": "imgTemp", "image": "images/thermometer.svg", "anchor": [0, 0],
   "position": [150, 30]},
  {"class": "Text", "name": "temperature", "fontSize": 28, "anchor": [0, 0],
   "position": [200, 40], "text": "37.5"},
  {"class": "ImageView", "name": "img_gps", "image": "images/gps.svg", "anchor": [0, 0],
   "position": [360, 30]},
  {"class": "Text", "name": "gps", "fontSize": 28, "anchor": [0, 0], "position": [410, 40],
   "text": "52.5200, 13.4050", "layout": {"right": 32}}
]})";

// Both forms run the same loop; the uncached one empties the loader's cache before each load, and
// that clearing is part of its measured time.
void loadRows(benchmark::State& state, bool cached) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / "vantrel_screen_bench/").string();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->addSearchPath(VANTREL_RESOURCE_DIR);
    files->createDirectory(dir);
    // The JSON text goes to disk under a .csb name, and the loader is then given that path like
    // any other layout's. The folder has to exist before the write.
    files->writeStringToFile(kTagRow, dir + "TagRow.csb");
    const std::string path = dir + "TagRow.csb";
    engine::LayoutLoader* loader = engine::LayoutLoader::getInstance();
    int nodes = 0;
    // This load outside the timed loop counts the nodes and also leaves the layout in the cache,
    // so that the cached form starts warm. If it fails, the nodes counter stays 0.
    if (Node* row = loader->createNode(path)) {
        nodes = countNodes(row);
    }
    engine::AutoreleasePool::getInstance().drain();
    for (auto _ : state) {
        if (!cached) {
            engine::LayoutLoader::clearCache();
        }
        benchmark::DoNotOptimize(loader->createNode(path));
        // Draining inside the loop frees the row just made, so rows do not pile up over many
        // iterations. The measured time therefore covers destroying a row as well as making it.
        engine::AutoreleasePool::getInstance().drain();
    }
    state.counters["nodes"] = nodes;
    // The rate flag multiplies the node count by the iterations and divides by the time; inverting
    // that gives time per node. A row of 10 nodes that loads in 20 microseconds shows as 2
    // microseconds.
    state.counters["per_node"] = benchmark::Counter(
        static_cast<double>(nodes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // Passing an error code keeps a failed removal from throwing; a folder left behind does not
    // spoil the result.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void BM_LoadTagRow_Cached(benchmark::State& state) {
    loadRows(state, true);
}
BENCHMARK(BM_LoadTagRow_Cached);

void BM_LoadTagRow_ReadAndParsedEachTime(benchmark::State& state) {
    loadRows(state, false);
}
BENCHMARK(BM_LoadTagRow_ReadAndParsedEachTime);

}  // namespace

BENCHMARK_MAIN();
