#pragma once

#include <functional>
#include <string>

#include "engine/types.h"
#include "protocol/scanner_info.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"

namespace engine {
class ScrollView;
}

// The connected scanner's information and settings
// ("Reader/ScannerSetting.csb"), opened from the settings page.
class ReaderInfos : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<ReaderInfos>;
    static constexpr const char* kLayoutFile = "Reader/ScannerSetting.csb";

    static ReaderInfos* getInstance();

    ~ReaderInfos() override;
    void onEnter() override;
    void onExit() override;
    void initCsbNode() override;

    void initWithUUID(const std::string& uuid);
    void initWithScannerInfo(ScannerInfo info);
    // Reads the connected scanner afresh.
    void getDeviceInfos();
    void updataEnd();
    // Called by the scanner list after every connection change.
    void updateConnect(bool connected);
    // The busy indicator while a set-reply is awaited; `callback` gets the
    // outcome.
    void showWaiting(std::function<void(bool)> callback);
    void stopLoading(float dt);

    // Set the first time a read starts; never cleared.
    bool hasRequestedInfos = false;
    // A read, or the memory page's download, is in progress.
    bool isLoading = false;
    // The current touch has scrolled the list: row clicks are ignored.
    bool isScrolled = false;
    engine::ScrollView* infoList = nullptr;  // "ScrollView_1"
    engine::Vec2 touchStart;
};
