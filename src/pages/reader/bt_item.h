#pragma once

#include <string>

#include "engine/node.h"
#include "views/csb_reader.h"

namespace engine {
class Button;
class ImageView;
class Text;
}  // namespace engine

// One row of the scanner list ("Reader/ListItem.csb"): the scanner's name,
// its state in words, its connect button ("Connect" / "Disconnect", bright:
// connected), Bluetooth, battery and memory symbols. A tap on the button or
// anywhere on the row asks the link manager to connect or disconnect; the
// row says "Connecting…" until the link manager reports the new state, and
// "Could not connect" when no report has come in time.
class BTItem : public engine::Node {
  public:
    using CsbReader = CsbReaderFor<BTItem>;
    static constexpr const char* kLayoutFile = "Reader/ListItem.csb";
    static constexpr const char* kConnectWaitKey = "connect_wait";
    static constexpr float kConnectWait = 15.0f;
    // A touch that moved the list further than this is a scroll, not a tap.
    static constexpr float kDragDistance = 20.0f;

    ~BTItem() override;
    virtual void initCsbNode();
    bool answersCallbackLookup() const override { return true; }
    // "btnClick": the connect button's handler; any other name: none.
    ClickCallback onLocateClickCallback(const std::string& callbackName) override;

    void setConnectState(bool connected);
    bool isConnecting() const { return connecting; }
    // Fills "battery"/"LoadingBar" to `level` percent, red when `low`.
    void setBatteryLevel(int level, bool low);
    void setMemoryWarnning();

    engine::Text* nameText = nullptr;  // "Text_2"
    std::string uuid;
    engine::Button* connectBtn = nullptr;        // "Btn_Connect"
    engine::ImageView* bluetoothIcon = nullptr;  // "img_Bluetooth_8"

  private:
    void onClick();
    void onBoardTouch(int type);
    void showConnecting();
    void onConnectWaitOver();
    void setStateText(const std::string& text);

    bool connecting = false;
    unsigned long long lastClickFrame = ~0ULL;
    float touchStartY = 0;
    bool touchMoved = false;
};
