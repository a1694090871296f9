#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/types.h"
#include "pages/reader/setting_change.h"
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
// switch-off time; each change is confirmed by a short notice once the
// scanner's status reply says it took, and put back when it did not.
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
    // The question whether to set the scanner's clock from the phone's.
    static constexpr const char* kClockOfferFile = "Reader/Infos/ClockOffer.csb";
    // A scanner clock further off the phone's than this is worth setting.
    static constexpr long long kClockOfferSeconds = 60;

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

    // Sets the scanner's clock to the phone's time ("Sync now").
    void syncClock();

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
    void onSetResult(const std::function<void(bool)>& callback, bool ok);

    // Sends `change` to the connected scanner; its status reply confirms it.
    void sendChange(const SettingChange& change);
    // Every set-status reply comes here and goes to the change it answers.
    void routeSetResults();
    void onSetStatus(bool ok);
    void confirmChange(const SettingChange& change);
    // Puts the record and the control back to what the scanner had; says why
    // unless `quiet` (the switch-off time says it in its dialog).
    void undoChange(const SettingChange& change, bool refused, bool quiet = false);
    void offerClockSync(const ScannerInfo& record);

    // The change whose reply has just arrived, until its status is read
    // (the reply completes the request before its status is dispatched).
    std::optional<SettingChange> statusOwner;
    // The switch-off time sent with the busy indicator, until its result.
    std::optional<SettingChange> waitedChange;
    std::function<void(bool)> waitCallback;
    bool awaitingSetReply = false;
    // The clock question comes once per visit of the page.
    bool clockOffered = false;
};
