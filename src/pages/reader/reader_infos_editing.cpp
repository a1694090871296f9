// The rows of the information page as controls: a tap changes one setting
// in the app's record of the scanner at once and sends the matching
// set-request; the switch-off time is typed in on the number entry page and
// confirmed by the scanner within 10 s. A change counts only when the
// scanner's status reply says it took: then a short notice says the new
// value; refused or unanswered, the control goes back and the notice says so.
#include <string>
#include <utility>

#include "app/layout_root.h"
#include "app/main_scene.h"
#include "app/scene_control.h"
#include "engine/local_time.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "engine/widgets/widget.h"
#include "pages/reader/reader_infos.h"
#include "pages/reader/reader_page_helpers.h"
#include "pages/reader/scanner_values.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "text/fill_text.h"
#include "text/language_csv_reader.h"
#include "views/input_view.h"
#include "views/items_node.h"
#include "views/loading.h"
#include "views/toast.h"
#include "views/view_helpers.h"
#include "views/warnning_view.h"

namespace {

// Three digits are enough for the largest accepted value, 255, but they also let 256 to 999
// through. The range check in `onAutoOffEntered` turns those away.
constexpr int kAutoOffMaxLength = 3;
constexpr int kAutoOffMin = 3;
constexpr int kAutoOffMax = 255;

std::string text(const char* id) {
    return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
}

// The value of the text's leading decimal digits; 0 without any. Stops
// growing past the accepted range, so no text can overflow it.
int leadingNumber(const std::string& entered) {
    // "12a" gives 12 and "abc" gives 0. For "999" the value runs 9, 99, 999, passes 255 and comes
    // back as 256, which the caller rejects as out of range. The check after each digit keeps the
    // value at 2559 or less, however long the text is.
    int value = 0;
    for (const char c : entered) {
        if (c < '0' || c > '9') {
            break;
        }
        value = value * 10 + (c - '0');
        if (value > kAutoOffMax) {
            return kAutoOffMax + 1;
        }
    }
    return value;
}

void setValueText(ItemsNode* row, const std::string& value) {
    if (auto* label = row != nullptr ? row->childNamed<engine::Text>("text") : nullptr) {
        label->setString(value);
    }
}

// Flips the bright state of the clicked switch; the new state.
bool flip(engine::Node* widget) {
    auto* toggle = dynamic_cast<engine::Widget*>(widget);
    if (toggle == nullptr) {
        return false;
    }
    toggle->setBright(!toggle->isBright());
    return toggle->isBright();
}

// The unit a tap on the °C | °F switch asks for: its half names it, any
// other part of the row switches to the other unit.
int chosenUnit(const engine::Node* widget, int current) {
    const std::string name = widget != nullptr ? widget->getName() : std::string();
    if (name == "Btn_C") {
        return 0;
    }
    if (name == "Btn_F") {
        return 1;
    }
    return current == 1 ? 0 : 1;
}

// Shows the outcome of a set-request. `isWaiting` stays set while the dialog is open, so taps on
// the rows are ignored until the user closes it.
void addResultDialog(WarnningView* dialog) {
    if (dialog == nullptr) {
        return;
    }
    dialog->callBack = [](bool /*confirmed*/) { MainScene::getInstance()->isWaiting = false; };
    MainScene::getInstance()->addChild(dialog, MainScene::kDialogZOrder);
}

// Asks the scanner for the one setting `kind`; its reply refreshes the rows.
void rereadSetting(const std::string& uuid, SettingChange::Kind kind) {
    BLESender* sender = BLESender::getInstance();
    switch (kind) {
        case SettingChange::Kind::Clock:
            sender->sendGetDateAndTime(uuid, {});
            break;
        case SettingChange::Kind::Sound:
            sender->sendGetSoundStatus(uuid, {});
            break;
        case SettingChange::Kind::WriteEnable:
            sender->sendGetWriteEnable(uuid, {});
            break;
        case SettingChange::Kind::TemperatureUnit:
            sender->sendGetTemperatureDiaplayUnit(uuid, {});
            break;
        case SettingChange::Kind::AutoOff:
            sender->sendGetAutoOffTimer(uuid, {});
            break;
    }
}

// Runs before a result dialog is added, so the new dialog takes the place of the busy indicator
// and of an earlier warning, such as the failure notice of a time-out that a late reply overtakes.
void closeBusyAndDialog() {
    MainScene* main = MainScene::getInstance();
    main->removeChildByName(Loading::kName);
    main->removeChildByName(WarnningView::kName);
}

}  // namespace

// Each setting follows the same path: remember the old value, write the new one to the record,
// then send both in a `SettingChange`, so that `undoChange` can go back without asking the
// scanner. The clock and the switch-off time have paths of their own.
void ReaderInfos::onRowClick(const std::string& rowName, ItemsNode* row, engine::Node* widget) {
    if (MainScene::getInstance()->isWaiting || isScrolled) {
        return;
    }
    ScannerInfo* record = BLEReceiver::getInstance()->getScanner(reader_pages::connectedUUID());

    using Kind = SettingChange::Kind;
    if (rowName == "Time") {
        syncClock();
    } else if (rowName == "Sound") {
        // Read before `flip`, because the next line overwrites the only copy of the old value.
        const bool before = record->soundEnable;
        record->soundEnable = flip(widget);
        sendChange({Kind::Sound, record->soundEnable ? 1 : 0, before ? 1 : 0});
    } else if (rowName == "WriteEnable") {
        const bool before = record->writeEnable;
        record->writeEnable = flip(widget);
        sendChange({Kind::WriteEnable, record->writeEnable ? 1 : 0, before ? 1 : 0});
    } else if (rowName == "Temperature") {
        // A unit not read yet (-1) shows as °C.
        const int shown = record->temperatureUnit == 1 ? 1 : 0;
        // The comparison uses the unit shown, while the change keeps the raw record value. With -1
        // in the record, a tap on Btn_C gives 0, equals what is shown and sends nothing. A tap on
        // Btn_F sends 1 with -1 as the previous value, so an undo returns to "not read yet".
        const int unit = chosenUnit(widget, shown);
        if (unit != shown) {
            setValueText(row, unit == 1 ? "°F" : "°C");
            const int before = record->temperatureUnit;
            record->temperatureUnit = unit;
            sendChange({Kind::TemperatureUnit, unit, before});
        }
    } else if (rowName == "AutoOff") {
        openAutoOffInput(row, record);
    }
    // The controls follow the new values at once.
    initWithScannerInfo(*record);
}

// Reached from the Time row and from the accepted clock question. The record is not touched before
// the scanner has answered, and no busy indicator is shown.
void ReaderInfos::syncClock() {
    const std::string uuid = reader_pages::connectedUUID();
    const engine::LocalTime now = engine::getLocalTime();
    routeSetResults();
    const SettingChange change{SettingChange::Kind::Clock};
    // The year goes out as an offset from 2000, so 2024 is sent as 24.
    BLESender::getInstance()->SendSetDateAndTime(uuid, now.year - 2000, now.month, now.day,
                                                 now.hour, now.minute, now.second,
                                                 [this, change](bool ok) {
                                                     if (ok) {
                                                         // `ok` says only that a reply came. Whether the
                                                         // scanner took the time is in the status that
                                                         // follows, so the change is parked here for
                                                         // `onSetStatus` to pick up.
                                                         statusOwner = change;
                                                     } else {
                                                         undoChange(change, false);
                                                     }
                                                 });
}

// Expects the record to hold the new value already. If sound goes from off to on, the change is
// {Sound, 1, 0}: a good status confirms the 1, a refusal or a missing reply puts the 0 back.
void ReaderInfos::sendChange(const SettingChange& change) {
    const std::string uuid = reader_pages::connectedUUID();
    routeSetResults();
    // The change is captured by value, because the reply arrives after the caller's object is
    // gone.
    auto answered = [this, change](bool ok) {
        if (ok) {
            statusOwner = change;
        } else {
            undoChange(change, false);
        }
    };
    BLESender* sender = BLESender::getInstance();
    switch (change.kind) {
        case SettingChange::Kind::Sound:
            sender->sendSetSoundEnable(uuid, change.value != 0, answered);
            break;
        case SettingChange::Kind::WriteEnable:
            sender->sendSetWriteEnableOnOff(uuid, change.value != 0, answered);
            break;
        case SettingChange::Kind::TemperatureUnit:
            // A value of 1 means °F and is passed as true; 0 means °C.
            sender->sendSetTemperatureDisplayUnit(uuid, change.value == 1, answered);
            break;
        case SettingChange::Kind::Clock:
        case SettingChange::Kind::AutoOff:
            break;  // their own paths
    }
}

// Called ahead of each set-request, so the handler is in place by the time the status arrives.
void ReaderInfos::routeSetResults() {
    BLEReceiver::getInstance()->setSetBack([this](bool ok) { onSetStatus(ok); });
}

void ReaderInfos::onSetStatus(bool ok) {
    // Taking the owner out empties the slot at once, so a further status cannot be credited to the
    // same change.
    const std::optional<SettingChange> owner = std::exchange(statusOwner, std::nullopt);
    // A switch-off change is let through to the check below, since its outcome also has to close
    // the busy indicator and stop the time-out. A status that has no owner while nothing is
    // awaited is dropped.
    if (owner && owner->kind != SettingChange::Kind::AutoOff) {
        if (ok) {
            confirmChange(*owner);
        } else {
            undoChange(*owner, true);
        }
        return;
    }
    // The switch-off time's reply, also one that comes after its time-out.
    if (awaitingSetReply) {
        onSetResult(waitCallback, ok);
    }
}

// The value is written again because the record may have changed since the request. After a
// time-out, for example, `stopLoading` has put the old switch-off time back, and a late
// confirmation must restore the new one. The notice is built last, as its text is taken from the
// updated record.
void ReaderInfos::confirmChange(const SettingChange& change) {
    ScannerInfo* record = BLEReceiver::getInstance()->getScanner(reader_pages::connectedUUID());
    change.applyTo(*record);
    initWithScannerInfo(*record);
    Toast::show(change.confirmationText(*record));
}

void ReaderInfos::undoChange(const SettingChange& change, bool refused, bool quiet) {
    ScannerInfo* record = BLEReceiver::getInstance()->getScanner(reader_pages::connectedUUID());
    // The old value goes back first in both cases. After a refusal that settles it; without an
    // answer it is a stopgap until the re-read reports what the scanner holds.
    change.applyTo(*record, /*previousValue=*/true);
    initWithScannerInfo(*record);
    const std::string uuid = reader_pages::connectedUUID();
    if (!refused && !uuid.empty()) {
        // Unanswered, the change may have taken: the scanner says what it has.
        rereadSetting(uuid, change.kind);
    }
    if (quiet) {
        return;
    }
    std::string notice = text(refused ? "Toast_SetRefused" : "Toast_SetNoReply");
    const std::string previous = change.previousValueText();
    // The previous value is named only after a refusal. Without an answer nobody knows yet which
    // value the scanner has.
    if (refused && !previous.empty()) {
        notice += " " + previous;
    }
    Toast::show(notice);
}

// Opens the number entry with the current time filled in. The row and the record are captured as
// plain pointers, so both must still exist when the entry page hands its text back.
void ReaderInfos::openAutoOffInput(ItemsNode* row, ScannerInfo* record) {
    auto* input = loadLayoutRoot<InputView>(kAutoOffInputFile);
    if (input == nullptr) {
        return;
    }
    input->setInputMaxLen(kAutoOffMaxLength);
    input->setTitle(text("AutoShutOff"));
    input->setIntroduce(text("AutoOffTime"));
    input->setDefaulTxt(std::to_string(record->autoOffTime));
    // `_txtBack` is a static member shared by all input pages, so it has to be set for this use
    // before the page is shown.
    InputView::_txtBack = [this, row, record](std::string entered) {
        onAutoOffEntered(row, record, entered);
    };
    SceneControl::getInstance()->jumpToLayer(input);
}

void ReaderInfos::onAutoOffEntered(ItemsNode* row, ScannerInfo* record,
                                   const std::string& entered) {
    const int value = leadingNumber(entered);
    // Both ends are accepted: 3 and 255 go to the scanner, while 2, 256 and text without leading
    // digits (0) leave the record and the scanner as they were.
    if (value < kAutoOffMin || value > kAutoOffMax) {
        return;
    }
    // Built before the record is overwritten, so that it carries the old time as the previous
    // value.
    const SettingChange change{SettingChange::Kind::AutoOff, value, record->autoOffTime};
    // Shown as typed until the page fills its rows again.
    setValueText(row, entered);
    record->autoOffTime = value;
    routeSetResults();
    // A missing reply is not undone here. The time-out started by `showWaiting` does it through
    // `waitedChange`.
    BLESender::getInstance()->sendSetTimeOffTime(reader_pages::connectedUUID(), value,
                                                 [this, change](bool ok) {
                                                     if (ok) {
                                                         statusOwner = change;
                                                     }
                                                 });
    waitedChange = change;
    // This callback runs only on a status reply, so false means a real refusal and needs no
    // re-read. It stays quiet because `onSetResult` has already put up the failure dialog.
    showWaiting([this, change](bool ok) {
        if (ok) {
            confirmChange(change);
        } else {
            undoChange(change, true, /*quiet=*/true);
        }
    });
}

// Without a connected scanner nothing is armed: no indicator, no time-out, and the callback is
// dropped. Otherwise the wait ends in `onSetResult` when a status comes or in `stopLoading` after
// 10 s.
void ReaderInfos::showWaiting(std::function<void(bool)> callback) {
    if (reader_pages::connectedUUID().empty()) {
        return;
    }
    MainScene* main = MainScene::getInstance();
    // If the layout cannot be loaded, only the indicator is missing; the lock on the rows and the
    // time-out still apply.
    if (auto* loading = loadLayoutRoot<Loading>(Loading::kLayoutFile)) {
        view_helpers::placeAtWindowCentre(loading);
        main->addChild(loading, MainScene::kDialogZOrder);
    }
    main->isWaiting = true;
    scheduleOnce([this](float dt) { stopLoading(dt); }, kSetReplyTimeOut, kStopLoadingKey);
    waitCallback = std::move(callback);
    awaitingSetReply = true;
    routeSetResults();
}

void ReaderInfos::onSetResult(const std::function<void(bool)>& callback, bool ok) {
    // The handler may be replaced by what it calls.
    const std::function<void(bool)> done = callback;
    awaitingSetReply = false;
    // `onSetStatus` passes this very member by reference, so it may be emptied only after the copy
    // into `done`. Emptied first, the outcome would reach nobody.
    waitCallback = {};
    waitedChange.reset();
    closeBusyAndDialog();
    // Without this the time-out would still fire after the reply and report a failure for a change
    // that is already settled.
    unschedule(kStopLoadingKey);

    if (ok) {
        // The notice with the new value says it took.
        MainScene::getInstance()->isWaiting = false;
    } else {
        addResultDialog(reader_pages::createNotice(reader_pages::kResultDialog, "SetFail"));
    }
    // Called last, when the waiting state is already cleared, so a wait started by the callback is
    // not wiped out here.
    if (done) {
        done(ok);
    }
}

// Suppose 15 was changed to 30 and no status came: the record returns to 15 and the scanner is
// asked for its value. `awaitingSetReply` and `waitCallback` are kept, so a late good status
// closes the failure dialog and writes 30 after all.
void ReaderInfos::stopLoading(float /*dt*/) {
    closeBusyAndDialog();
    if (waitedChange) {
        undoChange(*waitedChange, false, /*quiet=*/true);
    }
    // The set-result handler stays: a late reply still reports its outcome.
    addResultDialog(reader_pages::createNotice(reader_pages::kResultDialog, "SetFail"));
}

// Asks only while this page is in front and nothing else holds the user's attention. The early
// returns leave `clockOffered` unset, so a later call can still ask during the same visit.
void ReaderInfos::offerClockSync(const ScannerInfo& record) {
    if (clockOffered || !isRunning() || SceneControl::getInstance()->getCurrectLayer() != this) {
        return;
    }
    MainScene* main = MainScene::getInstance();
    if (main->isWaiting || main->getChildByName(WarnningView::kName) != nullptr) {
        return;
    }
    const auto scannerClock = scanner_values::parseClock(record.dateTime);
    if (!scannerClock) {
        return;
    }
    const engine::LocalTime now = engine::getLocalTime();
    const long long offset = scanner_values::secondsBetween(*scannerClock, now);
    // The limit applies in both directions and includes its ends: 60 seconds fast or slow is
    // tolerated, 61 brings up the question.
    if (offset <= kClockOfferSeconds && offset >= -kClockOfferSeconds) {
        return;
    }
    WarnningView* offer = WarnningView::createWarnningView(kClockOfferFile);
    if (offer == nullptr) {
        return;
    }
    // Set only once the dialog exists, so a layout that fails to load does not use up the one
    // question of the visit.
    clockOffered = true;
    offer->setTitle(text("Title_ClockOff"));
    offer->setInfo(
        fillText(text("Clock_ScannerReads"), {scanner_values::dateTimeText(*scannerClock)}) + "\n" +
        fillText(text("Clock_PhoneReads"), {scanner_values::dateTimeText(now)}) + "\n" +
        text("Clock_SyncAsk"));
    offer->setCancelText(text("Btn_NotNow"));
    // The accept button of this layout is named "Btn_Delete"; here it gets the text for setting
    // the clock.
    if (auto* accept = offer->childNamed<engine::Button>("Btn_Delete")) {
        accept->setTitleText(text("Btn_SyncNow"));
    }
    offer->callBack = [this](bool accepted) {
        // Released for either answer, since the rows stay locked as long as `isWaiting` is set.
        MainScene::getInstance()->isWaiting = false;
        if (accepted) {
            syncClock();
        }
    };
    view_helpers::placeAtWindowCentre(offer);
    main->isWaiting = true;
    main->addChild(offer, MainScene::kDialogZOrder);
}
