// The rows of the information page as controls: a click changes one setting
// in the app's record of the scanner at once and sends the matching
// set-request; the switch-off time is typed in on the number entry page and
// confirmed by the scanner within 10 s.
#include <string>

#include "app/layout_root.h"
#include "app/main_scene.h"
#include "app/scene_control.h"
#include "engine/local_time.h"
#include "engine/widgets/text.h"
#include "engine/widgets/widget.h"
#include "pages/reader/reader_infos.h"
#include "pages/reader/reader_page_helpers.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"
#include "text/language_csv_reader.h"
#include "views/input_view.h"
#include "views/items_node.h"
#include "views/loading.h"
#include "views/view_helpers.h"
#include "views/warnning_view.h"

namespace {

constexpr int kAutoOffMaxLength = 3;
constexpr int kAutoOffMin = 3;
constexpr int kAutoOffMax = 255;

std::string text(const char* id) {
    return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
}

// The value of the text's leading decimal digits; 0 without any. Stops
// growing past the accepted range, so no text can overflow it.
int leadingNumber(const std::string& entered) {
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

void addResultDialog(WarnningView* dialog) {
    if (dialog == nullptr) {
        return;
    }
    dialog->callBack = [](bool /*confirmed*/) { MainScene::getInstance()->isWaiting = false; };
    MainScene::getInstance()->addChild(dialog, MainScene::kDialogZOrder);
}

void closeBusyAndDialog() {
    MainScene* main = MainScene::getInstance();
    main->removeChildByName(Loading::kName);
    main->removeChildByName(WarnningView::kName);
}

}  // namespace

void ReaderInfos::onRowClick(const std::string& rowName, ItemsNode* row, engine::Node* widget) {
    if (MainScene::getInstance()->isWaiting || isScrolled) {
        return;
    }
    const std::string uuid = reader_pages::connectedUUID();
    ScannerInfo* record = BLEReceiver::getInstance()->getScanner(uuid);
    BLESender* sender = BLESender::getInstance();

    if (rowName == "Time") {
        const engine::LocalTime now = engine::getLocalTime();
        sender->SendSetDateAndTime(uuid, now.year - 2000, now.month, now.day, now.hour, now.minute,
                                   now.second, [this, record](bool ok) {
                                       if (!ok) {
                                           return;
                                       }
                                       record->dateTime = localClockText(engine::getLocalTime());
                                       initWithScannerInfo(*record);
                                   });
    } else if (rowName == "Sound") {
        record->soundEnable = flip(widget);
        sender->sendSetSoundEnable(uuid, record->soundEnable, {});
    } else if (rowName == "WriteEnable") {
        record->writeEnable = flip(widget);
        sender->sendSetWriteEnableOnOff(uuid, record->writeEnable, {});
    } else if (rowName == "Temperature") {
        const int unit = record->temperatureUnit == 1 ? 0 : 1;
        setValueText(row, unit == 1 ? "°F" : "°C");
        record->temperatureUnit = unit;
        sender->sendSetTemperatureDisplayUnit(uuid, unit == 1, {});
    } else if (rowName == "AutoOff") {
        openAutoOffInput(row, record);
    }
    // The captions follow the new values at once.
    initWithScannerInfo(*record);
}

void ReaderInfos::openAutoOffInput(ItemsNode* row, ScannerInfo* record) {
    auto* input = loadLayoutRoot<InputView>(kAutoOffInputFile);
    if (input == nullptr) {
        return;
    }
    input->setInputMaxLen(kAutoOffMaxLength);
    input->setTitle(text("AutoShutOff"));
    input->setIntroduce(text("AutoOffTime"));
    input->setDefaulTxt(std::to_string(record->autoOffTime));
    InputView::_txtBack = [this, row, record](std::string entered) {
        onAutoOffEntered(row, record, entered);
    };
    SceneControl::getInstance()->jumpToLayer(input);
}

void ReaderInfos::onAutoOffEntered(ItemsNode* row, ScannerInfo* record,
                                   const std::string& entered) {
    const int value = leadingNumber(entered);
    if (value < kAutoOffMin || value > kAutoOffMax) {
        return;
    }
    // Shown as typed until the page fills its rows again.
    setValueText(row, entered);
    record->autoOffTime = value;
    BLESender::getInstance()->sendSetTimeOffTime(reader_pages::connectedUUID(), value, {});
    showWaiting({});
}

void ReaderInfos::showWaiting(std::function<void(bool)> callback) {
    if (reader_pages::connectedUUID().empty()) {
        return;
    }
    MainScene* main = MainScene::getInstance();
    if (auto* loading = loadLayoutRoot<Loading>(Loading::kLayoutFile)) {
        view_helpers::placeAtWindowCentre(loading);
        main->addChild(loading, MainScene::kDialogZOrder);
    }
    main->isWaiting = true;
    scheduleOnce([this](float dt) { stopLoading(dt); }, kSetReplyTimeOut, kStopLoadingKey);
    BLEReceiver::getInstance()->setSetBack(
        [this, callback](bool ok) { onSetResult(callback, ok); });
}

void ReaderInfos::onSetResult(std::function<void(bool)> callback, bool ok) {
    closeBusyAndDialog();
    unschedule(kStopLoadingKey);

    WarnningView* dialog = WarnningView::createWarnningView(reader_pages::kResultDialog);
    if (dialog != nullptr) {
        dialog->setNotice(ok ? "SetSuccess" : "SetFail");
        view_helpers::placeAtWindowCentre(dialog);
        addResultDialog(dialog);
    }
    if (callback) {
        callback(ok);
    }
    BLEReceiver::getInstance()->setSetBack({});
}

void ReaderInfos::stopLoading(float /*dt*/) {
    closeBusyAndDialog();
    // The set-result handler stays: a late reply still reports its outcome.
    addResultDialog(reader_pages::createNotice(reader_pages::kResultDialog, "SetFail"));
}
