#pragma once

#include <functional>
#include <string>

#include "views/csb_reader.h"
#include "views/rf_layer.h"

class MyScrollView;

// The scanner list, root page of the tab "Btn_Reader" ("Reader/Reader.csb").
class ReaderLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<ReaderLayer>;
    using ConnectBack = std::function<void(std::string name, std::string uuid, bool connected)>;
    static constexpr const char* kLayoutFile = "Reader/Reader.csb";
    static constexpr const char* kScanTimerKey = "UPDATE_SCAN_KEY";

    static ReaderLayer* getInstance();

    ~ReaderLayer() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void initCsbNode() override;

    // Clears the list and opens a new scan window; nothing while
    // `isUpdating` is set.
    void updateDevice();
    void addOneDevice(const std::string& name, const std::string& uuid, bool connected);
    // The not-connected dialog over whatever page is showing.
    static void disconnectWarnning();

    ConnectBack getConnectBack() const { return connectBack; }
    void setConnectBack(ConnectBack callback) { connectBack = std::move(callback); }

    bool isUpdating = false;
    bool isConnected = false;
    bool isSpinning = false;
    MyScrollView* deviceList = nullptr;  // a child of the page

  private:
    ConnectBack connectBack;
};
