#pragma once

#include <functional>
#include <string>

#include "link/ble_info.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"

class BTItem;
class MyScrollView;

// The scanner list, root page of the tab "Btn_Reader" ("Reader/Reader.csb").
// One row per scanner the scan finds; while a scanner is connected, that
// scanner's row alone. It also owns the app-wide reactions to a low battery,
// a full memory, a lost connection and a refused request: a dialog over
// whatever page is showing.
class ReaderLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<ReaderLayer>;
    using ConnectBack = std::function<void(std::string name, std::string uuid, bool connected)>;
    static constexpr const char* kLayoutFile = "Reader/Reader.csb";
    static constexpr const char* kScanTimerKey = "UPDATE_SCAN_KEY";
    static constexpr float kScanWindowSeconds = 10.0f;

    static ReaderLayer* getInstance();

    ~ReaderLayer() override;
    void onEnter() override;
    void onExit() override;
    // Pull to refresh.
    void update(float dt) override;
    void initCsbNode() override;

    // Clears the list and opens a new scan window; nothing while
    // `isUpdating` is set.
    void updateDevice();
    void addOneDevice(const std::string& name, const std::string& uuid, bool connected);
    // The not-connected dialog over whatever page is showing.
    static void disconnectWarnning();
    // Back from the background: a link lost meanwhile was not reported to
    // this page (reports are ignored while the app is away), so the pages
    // still count on it; they hear of it now, as they would have then.
    void catchUpWithTheLink();

    // The user asked to disconnect `uuid`: its disconnection is told by a
    // short notice, not the warning of a lost link.
    void noteDisconnectAsked(const std::string& uuid, const std::string& name) {
        disconnectAsked = uuid;
        disconnectAskedName = name;
    }

    // Called at the end of every connection change.
    ConnectBack getConnectBack() const { return connectBack; }
    void setConnectBack(ConnectBack callback) { connectBack = std::move(callback); }

    // No scan running, no rows, nothing connected, as at start.
    void reset();

    bool isUpdating = false;
    bool isConnected = false;
    // A scan window is open: the refresh button turns.
    bool isSpinning = false;
    MyScrollView* deviceList = nullptr;  // a child of the page

  private:
    BTItem* findRow(const std::string& uuid) const;
    void addOthersHiddenLine();
    // The line above the list: searching, nothing found, or how to search.
    void showSearchState(const char* textId);
    void onDeviceFound(const BLEInfo& info);
    void onConnectState(const std::string& name, const std::string& uuid, bool connected);
    void onBatteryLevel(const std::string& uuid, int level, bool low);
    void onMemoryFull(const std::string& uuid);

    ConnectBack connectBack;
    // Until the next connection: a lost link may be reported more than once.
    std::string disconnectAsked;
    std::string disconnectAskedName;
};
