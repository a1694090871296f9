/*
 * Edits the stored log settings through a list of rows. Each click handler set here copies
 * settings_, alters the copy and passes it to change, which saves it, adopts it, redraws the rows
 * and has the log page's tools reload. So settings_ holds only what was loaded or saved with
 * success. showSettings draws from it, asking scannerUnit just for the order of the two
 * temperature units.
 */
#include "pages/settings/log_tools_layer.h"

#include <algorithm>
#include <functional>

#include "engine/string_format.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/widget.h"
#include "pages/log/log_field_tools.h"
#include "pages/log/log_layer.h"
#include "pages/reader/reader_page_helpers.h"
#include "pages/result_dialogs.h"
#include "protocol/ble_receiver.h"
#include "views/my_scroll_view.h"
#include "views/row_items.h"

namespace {

constexpr float kRowHeight = 100.0f;
constexpr float kListMargin = 10.0f;

// A name's index is the enum value its row stores: "Repeat_Alert" stands for mode 2. The order
// here and in the enums has to stay the same, and the loops below rely on three and four names.
const char* const kModeRows[] = {"Repeat_Every", "Repeat_Mark", "Repeat_Alert"};
const char* const kWindowRows[] = {"Window_5", "Window_30", "Window_60", "Window_Day"};

void markChosen(engine::Node* list, const char* rowName, bool chosen) {
    engine::Node* row = list->getChildByName(rowName);
    if (auto* mark = row ? row->childNamed<engine::Widget>("Btn") : nullptr) {
        // The chosen row's mark is the dimmed one, as on the language page.
        mark->setBright(!chosen);
    }
}

void onClick(engine::Node* list, const char* rowName, std::function<void()> action) {
    // A row that is absent or of another type is passed over, and the rest of the page still
    // works.
    if (auto* row = list->childNamed<ItemsNode>(rowName)) {
        row->setBtnBack([action = std::move(action)](engine::Node* /*sender*/) { action(); });
    }
}

}  // namespace

int LogToolsLayer::scannerUnit() const {
    // The connected scanner's, else that of the newest read with a
    // temperature, else the unit the threshold was set in.
    const std::string uuid = reader_pages::connectedUUID();
    if (!uuid.empty()) {
        const int unit = BLEReceiver::getInstance()->getScanner(uuid)->temperatureUnit;
        // A negative unit counts as no answer, so the search goes on to the log instead of
        // settling on Celsius.
        if (unit >= 0) {
            return unit;
        }
    }
    if (MyScrollView* log = LOGLayer::getInstance()->getList()) {
        const std::span<const TagItem> rows = log->getTagItems();
        // Walks from the back because the newest read is the last row; the first match ends the
        // search.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            if (row->tag.tagType == 2 && row->tag.temperatureUnit >= 0) {
                return row->tag.temperatureUnit;
            }
        }
    }
    return settings_.feverUnit;
}

engine::ScrollView* LogToolsLayer::list() const {
    return childNamed<engine::ScrollView>("ScrollView_1");
}

void LogToolsLayer::initCsbNode() {
    RFLayer::initCsbNode();
    // Loaded before the list is looked up, so the settings are in place even if the layout has no
    // list.
    settings_ = LogToolsSettings::load();
    engine::ScrollView* rows = list();
    if (rows == nullptr) {
        return;
    }
    MyScrollView::resetSize(rows);
    MyScrollView::setAllSwallowTouches(rows, false);
    MyScrollView::resetPosWithItemHeight(rows, kRowHeight, kListMargin);
    for (engine::Node* child : rows->getChildren()) {
        if (auto* select = dynamic_cast<SelectBtn*>(child)) {
            select->initCsbNode();
        } else if (auto* toggle = dynamic_cast<EnableBtn*>(child)) {
            toggle->initCsbNode();
        }
    }

    for (int mode = 0; mode < 3; ++mode) {
        // The index is captured by value, since the handler runs long after this loop has ended.
        onClick(rows, kModeRows[mode], [this, mode] {
            LogToolsSettings next = settings_;
            next.repeatMode = static_cast<RepeatMode>(mode);
            change(next);
        });
    }
    for (int window = 0; window < 4; ++window) {
        onClick(rows, kWindowRows[window], [this, window] {
            LogToolsSettings next = settings_;
            next.repeatWindow = static_cast<RepeatWindow>(window);
            change(next);
        });
    }
    onClick(rows, "Fever_Alert", [this] {
        LogToolsSettings next = settings_;
        // Flips the value held at the moment of the click. After a failed save that value is
        // unchanged, so the next click attempts the same switch again.
        next.feverAlert = !next.feverAlert;
        change(next);
    });
    if (engine::Node* threshold = rows->getChildByName("Fever_Threshold")) {
        const struct {
            const char* name;
            int direction;
        } steps[] = {{"Step_Down", -1}, {"Step_Up", 1}};
        for (const auto& entry : steps) {
            if (auto* button = threshold->childNamed<ItemsNode>(entry.name)) {
                button->setBtnBack([this, direction = entry.direction](engine::Node* /*sender*/) {
                    LogToolsSettings next = settings_;
                    // The unit is asked for at each click, so the steps follow a scanner that
                    // connects or changes its unit while the page is open.
                    next.stepFever(direction, scannerUnit());
                    change(next);
                });
            }
        }
    }
    showSettings();
}

void LogToolsLayer::change(const LogToolsSettings& settings) {
    if (!settings.save()) {
        // Not stored, so not changed: the page keeps showing what the next
        // start will find, and says the change failed.
        result_dialogs::showFailure();
        return;
    }
    // Adopted before the redraw, because showSettings reads settings_ and not the argument.
    settings_ = settings;
    showSettings();
    if (LogFieldTools* tools = LOGLayer::getInstance()->getFieldTools()) {
        // Gets no settings passed, so it depends on the save above having come first.
        tools->reloadSettings();
    }
}

void LogToolsLayer::showSettings() {
    engine::ScrollView* rows = list();
    if (rows == nullptr) {
        return;
    }
    for (int mode = 0; mode < 3; ++mode) {
        // Goes through all the rows, not just the chosen one, so the mark of the earlier choice is
        // cleared as well.
        markChosen(rows, kModeRows[mode], static_cast<int>(settings_.repeatMode) == mode);
    }
    for (int window = 0; window < 4; ++window) {
        markChosen(rows, kWindowRows[window], static_cast<int>(settings_.repeatWindow) == window);
    }
    if (engine::Node* row = rows->getChildByName("Fever_Alert")) {
        if (auto* toggle = row->childNamed<engine::Widget>("Btn")) {
            // Bright means on here, the reverse of the choice rows above, where the chosen mark is
            // dimmed.
            toggle->setBright(settings_.feverAlert);
        }
    }
    if (engine::Node* row = rows->getChildByName("Fever_Threshold")) {
        if (auto* value = row->childNamed<engine::Text>("Text_FeverValue")) {
            // The unit the steps go in first.
            const int first = scannerUnit() == 1 ? 1 : 0;
            const auto shown = [this](int unit) {
                // The threshold comes in tenths of a degree: 375 is shown as 37.5. Dividing by
                // 10.0 keeps the decimal and yields the double that %.1f requires.
                return engine::formatString(
                    "%.1f %s", fever::tenthsIn(settings_.feverThreshold(), unit) / 10.0,
                    unit == 1 ? "\u00b0F" : "\u00b0C");
            };
            // Both units are shown, one per line: with Fahrenheit first, a threshold of 37.5 °C
            // reads 99.5 °F above 37.5 °C.
            value->setString(shown(first) + "\n" + shown(1 - first));
        }
    }
}
