#include "app/main_scene.h"

#include "app/modal_cover.h"
#include "app/node_readers.h"
#include "app/store_watch.h"
#include "engine/layout/layout_loader.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "pages/log/log_layer.h"
#include "pages/memory/memory_scene.h"
#include "pages/reader/reader_layer.h"
#include "pages/settings/setting_layer.h"
#include "protocol/ble_receiver.h"
#include "text/language_csv_reader.h"
#include "views/rf_layer.h"

namespace {

MainScene* instance = nullptr;

constexpr engine::Color4B kSelectedLabel{255, 255, 255, 255};
constexpr engine::Color4B kOtherLabel{116, 182, 228, 255};

// The root page of the tab at `index` (in `tabButtons` order).
RFLayer* rootPage(std::size_t index) {
    switch (index) {
        case 0:
            return ReaderLayer::getInstance();
        case 1:
            return LOGLayer::getInstance();
        case 2:
            return SettingLayer::getInstance();
        case 3:
            return MemoryScene::getInstance();
        default:
            return nullptr;
    }
}

engine::Node* firstTextLabel(engine::Node* node) {
    for (engine::Node* child : node->getChildren()) {
        if (child->isTextLabel()) {
            return child;
        }
    }
    return nullptr;
}

}  // namespace

MainScene* MainScene::getInstance() {
    if (instance != nullptr) {
        return instance;
    }
    engine::LayoutLoader* loader = engine::LayoutLoader::getInstance();
    loader->registerReader("MainSceneReader", CsbReader::getInstance());
    auto* scene = dynamic_cast<MainScene*>(loader->createNode(kLayoutFile));
    if (scene == nullptr) {
        return nullptr;
    }
    scene->retain();
    // In the slot before the set-up runs, so pages made during it that ask
    // for the main scene get this one.
    instance = scene;
    scene->initCsbNode();
    return instance;
}

MainScene::~MainScene() {
    for (RFLayer* page : pageStack) {
        page->release();
    }
}

void MainScene::initCsbNode() {
    registerAppNodeReaders();
    BLEReceiver::getInstance();

    tabBar = getChildByName("FileNode_1");
    if (tabBar != nullptr) {
        tabBar->setLocalZOrder(kTabBarZOrder);
        for (std::size_t i = 0; i < kTabNames.size(); ++i) {
            tabButtons[i] = tabBar->childNamed<engine::Button>(kTabNames[i]);
        }
        modalCover = modal_cover::addCover(tabBar);
    }
    scheduleUpdate();

    btnClick(tabButtons[1]);
    for (engine::Button* button : tabButtons) {
        if (button != nullptr) {
            button->addClickEventListener(
                [this, button](engine::Node* /*sender*/) { btnClick(button); });
        }
    }

    // The memory page and the scanner list install their scanner callbacks
    // before the user opens them.
    scheduleOnce(
        [](float /*dt*/) {
            MemoryScene::getInstance();
            ReaderLayer::getInstance();
        },
        1.0f, kDelayToLoadKey);

    LanguageCsvReader::getInstance()->resetLanguage(this);

    // Opening the store above may have had to rebuild a damaged file; it
    // may find damage later too.
    store_watch::start(this);
}

bool MainScene::isModalShown() const {
    return modal_cover::isModalShown(this, currentLayer);
}

void MainScene::update(float /*dt*/) {
    if (modalCover != nullptr) {
        const bool shown = isModalShown();
        if (modalCover->isVisible() != shown) {
            modalCover->setVisible(shown);
        }
    }
}

void MainScene::reset() {
    // Dialogs and busy indicators are the children at the dialog z-order.
    std::vector<engine::Node*> dialogs;
    for (engine::Node* child : getChildren()) {
        if (child->getLocalZOrder() == kDialogZOrder) {
            dialogs.push_back(child);
        }
    }
    for (engine::Node* dialog : dialogs) {
        dialog->removeFromParent();
    }
    // A dialog raised by the page itself (the delete confirmation) would keep
    // the tab bar refusing the switch back to the log.
    modal_cover::removeModals(currentLayer);
    isWaiting = false;
    btnClick(tabButtons[1]);
}

void MainScene::btnClick(engine::Button* button) {
    // Under a dialog the page stays as it is, whatever sets the busy flag.
    if (isWaiting || button == nullptr || isModalShown()) {
        return;
    }
    // A tab whose page could not be made (its layout is missing or broken,
    // as reported at launch) stays out of reach; the page shown stays.
    RFLayer* page = nullptr;
    for (std::size_t i = 0; i < tabButtons.size(); ++i) {
        if (tabButtons[i] == button) {
            page = rootPage(i);
        }
    }
    if (page == nullptr) {
        return;
    }
    selectedTab = button;
    for (std::size_t i = 0; i < tabButtons.size(); ++i) {
        engine::Button* tab = tabButtons[i];
        if (tab == nullptr) {
            continue;
        }
        const bool clicked = tab == button;
        tab->setBright(!clicked);
        engine::Node* label = firstTextLabel(tab);
        if (label != nullptr) {
            label->setColor(clicked ? kSelectedLabel : kOtherLabel);
        }
        if (clicked) {
            replaceLayer(page);
        }
    }
}

void MainScene::replaceLayer(RFLayer* page) {
    if (page == nullptr) {
        return;
    }
    // The page may be one of those dropped below, held by nothing else.
    engine::RefPtr<RFLayer> keep(page);
    std::vector<RFLayer*> dropped;
    dropped.swap(pageStack);
    for (RFLayer* old : dropped) {
        old->removeFromParentAndCleanup(true);
    }
    pushPage(page);
    for (RFLayer* old : dropped) {
        old->release();
    }
}

void MainScene::jumpToLayer(RFLayer* page) {
    if (page == nullptr) {
        return;
    }
    if (pageStack.empty()) {
        replaceLayer(page);
        return;
    }
    pageStack.back()->removeFromParentAndCleanup(true);
    pushPage(page);
}

void MainScene::jumpBack() {
    if (pageStack.size() < 2) {
        return;
    }
    RFLayer* top = pageStack.back();
    top->removeFromParentAndCleanup(true);
    pageStack.pop_back();
    currentLayer = pageStack.back();
    addChild(currentLayer, kPageZOrder);
    placeTabBar();
    // Last: a page loaded for one use is destroyed here.
    top->release();
}

void MainScene::checkInMainScene() {
    placeTabBar();
}

void MainScene::pushPage(RFLayer* page) {
    addChild(page, kPageZOrder);
    pageStack.push_back(page);
    page->retain();
    currentLayer = page;
    placeTabBar();
}

void MainScene::placeTabBar() {
    if (tabBar != nullptr) {
        tabBar->setPosition(pageStack.size() == 1 ? kTabBarShown : kTabBarHidden);
    }
}
