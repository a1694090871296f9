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
// its connect button (bright: connected), Bluetooth, battery and memory
// symbols. A click asks the link manager to connect or disconnect; the row
// changes only when the link manager reports the new state.
class BTItem : public engine::Node {
  public:
    using CsbReader = CsbReaderFor<BTItem>;
    static constexpr const char* kLayoutFile = "Reader/ListItem.csb";

    ~BTItem() override;
    virtual void initCsbNode();
    bool answersCallbackLookup() const override { return true; }
    // "btnClick": the connect button's handler; any other name: none.
    ClickCallback onLocateClickCallback(const std::string& callbackName) override;

    void setConnectState(bool connected);
    // Fills "battery"/"LoadingBar" to `level` percent, red when `low`.
    void setBatteryLevel(int level, bool low);
    void setMemoryWarnning();

    engine::Text* nameText = nullptr;  // "Text_2"
    std::string uuid;
    engine::Button* connectBtn = nullptr;        // "Btn_Connect"
    engine::ImageView* bluetoothIcon = nullptr;  // "img_Bluetooth_8"

  private:
    void onClick();
};
