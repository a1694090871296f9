#pragma once

#include <array>
#include <vector>

#include "engine/scene.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"

namespace engine {
class Button;
class ImageView;
}  // namespace engine

// The root of every page ("Public/Layer.csb"): the tab bar "FileNode_1" with
// its four tabs and the page stack. Pages sit at z-order 1, dialogs and the
// busy indicator at 2, the tab bar at 3. Only the top page of the stack is
// attached; the tab bar shows only over a tab's root page.
class MainScene : public engine::Layer {
  public:
    using CsbReader = CsbReaderFor<MainScene>;
    static constexpr const char* kLayoutFile = "Public/Layer.csb";
    static constexpr const char* kDelayToLoadKey = "delay_to_load";
    static constexpr int kPageZOrder = 1;
    static constexpr int kDialogZOrder = 2;
    static constexpr int kTabBarZOrder = 3;
    // In `tabButtons` order: "Btn_Reader", "Btn_LOG", "Btn_Settings", "Btn_Memory".
    static constexpr std::array<const char*, 4> kTabNames = {"Btn_Reader", "Btn_LOG",
                                                             "Btn_Settings", "Btn_Memory"};
    static constexpr engine::Vec2 kTabBarShown{360, 66};
    static constexpr engine::Vec2 kTabBarHidden{360, -360};

    static MainScene* getInstance();

    ~MainScene() override;
    virtual void initCsbNode();

    // Selects a tab: its root page becomes the only page. Ignored while
    // `isWaiting` is set.
    void btnClick(engine::Button* button);
    void replaceLayer(RFLayer* page);
    void jumpToLayer(RFLayer* page);
    void jumpBack();
    void checkInMainScene();
    RFLayer* getCurrectLayer() const { return currentLayer; }
    // A dialog or the busy indicator is up: the tab bar is dimmed and takes
    // no taps.
    bool isModalShown() const;
    void update(float dt) override;

    engine::Button* getSelectedTab() const { return selectedTab; }
    engine::Node* getTabBar() const { return tabBar; }
    const std::array<engine::Button*, 4>& getTabButtons() const { return tabButtons; }
    // Bottom first.
    const std::vector<RFLayer*>& getPageStack() const { return pageStack; }

    // The app-wide busy state: set while a page waits on the scanner or
    // shows a dialog; tab clicks are ignored meanwhile.
    bool isWaiting = false;

    // Closes every dialog and busy indicator, ends the busy state and shows
    // the log tab, as right after launch.
    void reset();

  private:
    void placeTabBar();
    void pushPage(RFLayer* page);

    engine::Button* selectedTab = nullptr;
    RFLayer* currentLayer = nullptr;
    engine::Node* tabBar = nullptr;           // a child
    engine::ImageView* modalCover = nullptr;  // a child of the tab bar
    std::vector<RFLayer*> pageStack;          // one reference each
    std::array<engine::Button*, 4> tabButtons{};
};
