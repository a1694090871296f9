#pragma once

#include <functional>
#include <string>

#include "engine/types.h"
#include "protocol/scanner_info.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"

class ItemsNode;

namespace engine {
class ScrollView;
}

// The connected scanner's information and settings
// ("Reader/ScannerSetting.csb"), opened from the settings page. Every time it
// is attached it shows the record the app holds and reads the scanner afresh
// with twelve requests. Its rows are also the controls that change the
// scanner's clock, sound, write permission, temperature unit and automatic
// switch-off time.
class ReaderInfos : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<ReaderInfos>;
    static constexpr const char* kLayoutFile = "Reader/ScannerSetting.csb";
    static constexpr const char* kAutoOffInputFile = "Reader/Infos/InputView.csb";
    // The time-out of `showWaiting`.
    static constexpr const char* kStopLoadingKey = "SET_REPLY_TIME_OUT";
    static constexpr float kSetReplyTimeOut = 10.0f;
    // A drag of the list by more than this is not a click on a row.
    static constexpr float kScrollSlop = 30.0f;

    static ReaderInfos* getInstance();

    ~ReaderInfos() override;
    void onEnter() override;
    void onExit() override;
    void initCsbNode() override;

    void initWithUUID(const std::string& uuid);
    // Fills every row from `info`.
    void initWithScannerInfo(ScannerInfo info);
    // Reads the connected scanner afresh.
    void getDeviceInfos();
    void updataEnd();
    // Called by the scanner list after every connection change.
    void updateConnect(bool connected);
    // The busy indicator while a set-reply is awaited; `callback` (may be
    // empty) gets the outcome.
    void showWaiting(std::function<void(bool)> callback);
    void stopLoading(float dt);

    // No read and no set-reply awaited, as at start.
    void reset();

    // Set the first time a read starts; cleared only by `reset`.
    bool hasRequestedInfos = false;
    // A read, or the memory page's download, is in progress.
    bool isLoading = false;
    // The current touch has scrolled the list: row clicks are ignored.
    bool isScrolled = false;
    engine::ScrollView* infoList = nullptr;  // "ScrollView_1"
    engine::Vec2 touchStart;

  private:
    void trackTouches();
    void bindRows();
    void onConnectionChange(bool connected);
    void onRowClick(const std::string& rowName, ItemsNode* row, engine::Node* widget);
    void openAutoOffInput(ItemsNode* row, ScannerInfo* record);
    void onAutoOffEntered(ItemsNode* row, ScannerInfo* record, const std::string& text);
    // Takes its own copy of `callback`: it empties the handler that called it.
    void onSetResult(std::function<void(bool)> callback, bool ok);
};
