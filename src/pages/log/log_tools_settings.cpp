/*
 * Loads, steps and stores the log tools' settings, and decides whether a tag's temperature counts
 * as a fever. The threshold is held in tenths of a degree in both units; feverUnit says which one
 * was set, and the other is derived through fever::tenthsIn(). stepFever() changes the values in
 * memory only, so save() must follow for them to last.
 */
#include "pages/log/log_tools_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/settings_store.h"

namespace {

constexpr const char* kRepeatModeKey = "LogTools_RepeatMode";
constexpr const char* kRepeatWindowKey = "LogTools_RepeatWindow";
constexpr const char* kFeverAlertKey = "LogTools_FeverAlert";
constexpr const char* kFeverTenthsKey = "LogTools_FeverTenthsC";
constexpr const char* kFeverTenthsFKey = "LogTools_FeverTenthsF";
constexpr const char* kFeverUnitKey = "LogTools_FeverUnit";

// A value out of range is replaced by the fallback, not clamped, so load() casts only numbers
// within the given bounds to the enums.
int storedInRange(engine::SettingsStore* store, const char* key, int lowest, int highest,
                  int fallback) {
    const int value = store->getIntegerForKey(key, fallback);
    return value < lowest || value > highest ? fallback : value;
}

}  // namespace

LogToolsSettings LogToolsSettings::load() {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    LogToolsSettings settings;
    settings.repeatMode = static_cast<RepeatMode>(storedInRange(store, kRepeatModeKey, 0, 2, 0));
    settings.repeatWindow =
        static_cast<RepeatWindow>(storedInRange(store, kRepeatWindowKey, 0, 3, 0));
    settings.feverAlert = storedInRange(store, kFeverAlertKey, 0, 1, 0) == 1;
    settings.feverTenthsC = storedInRange(store, kFeverTenthsKey, kLowestFeverTenthsC,
                                          kHighestFeverTenthsC, kDefaultFeverTenthsC);
    // Worked out before the stored Fahrenheit value is read, as it is the fallback there: 385
    // (38.5 °C) gives 1013 (101.3 °F).
    const int fahrenheitOfCelsius = fever::tenthsIn({settings.feverTenthsC, 0}, 1);
    settings.feverTenthsF = storedInRange(store, kFeverTenthsFKey, kLowestFeverTenthsF,
                                          kHighestFeverTenthsF, fahrenheitOfCelsius);
    settings.feverUnit = storedInRange(store, kFeverUnitKey, 0, 1, 0);
    // Set in Celsius (or stored before Fahrenheit was kept): Fahrenheit follows.
    if (settings.feverUnit == 0) {
        settings.feverTenthsF = fahrenheitOfCelsius;
    }
    return settings;
}

void LogToolsSettings::stepFever(int direction, int unit) {
    const int in = unit == 1 ? 1 : 0;
    const int lowest = in == 1 ? kLowestFeverTenthsF : kLowestFeverTenthsC;
    const int highest = in == 1 ? kHighestFeverTenthsF : kHighestFeverTenthsC;
    // The step starts from the threshold converted to the requested unit: 385 in Celsius, stepped
    // up in Fahrenheit, becomes 1013 + 1 = 1014. A direction of 0 counts as up.
    const int next = std::clamp(fever::tenthsIn(feverThreshold(), in) + (direction < 0 ? -1 : 1),
                                lowest, highest);
    feverUnit = in;
    if (in == 1) {
        feverTenthsF = next;
        // Fahrenheit tenths are finer: 1014 and 1015 both become 386 here, which is why the
        // Fahrenheit value is kept as well.
        feverTenthsC =
            std::clamp(fever::tenthsIn({next, 1}, 0), kLowestFeverTenthsC, kHighestFeverTenthsC);
    } else {
        feverTenthsC = next;
        feverTenthsF = fever::tenthsIn({next, 0}, 1);
    }
}

bool LogToolsSettings::save() const {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    bool ok = store->setIntegerForKey(kRepeatModeKey, static_cast<int>(repeatMode));
    // `ok` stands last so that each write still runs after an earlier one failed.
    ok = store->setIntegerForKey(kRepeatWindowKey, static_cast<int>(repeatWindow)) && ok;
    ok = store->setIntegerForKey(kFeverAlertKey, feverAlert ? 1 : 0) && ok;
    ok = store->setIntegerForKey(kFeverTenthsKey, feverTenthsC) && ok;
    ok = store->setIntegerForKey(kFeverTenthsFKey, feverTenthsF) && ok;
    ok = store->setIntegerForKey(kFeverUnitKey, feverUnit) && ok;
    return ok;
}

namespace fever {

float celsiusOf(float value, int unit) {
    return unit == 1 ? (value - 32.0f) * 5.0f / 9.0f : value;
}

float thresholdIn(int tenthsC, int unit) {
    const double celsius = tenthsC / 10.0;
    if (unit != 1) {
        return static_cast<float>(celsius);
    }
    return static_cast<float>(std::round((celsius * 9.0 / 5.0 + 32.0) * 10.0) / 10.0);
}

int tenthsIn(LogToolsSettings::FeverThreshold threshold, int unit) {
    const int from = threshold.unit == 1 ? 1 : 0;
    const int to = unit == 1 ? 1 : 0;
    if (from == to) {
        return threshold.tenths;
    }
    const double tenths = threshold.tenths;
    // 320 is the 32 degree offset in tenths. The result is rounded to the nearest tenth, so
    // converting there and back may not return the same number.
    return static_cast<int>(
        std::lround(to == 1 ? tenths * 9.0 / 5.0 + 320.0 : (tenths - 320.0) * 5.0 / 9.0));
}

bool isFever(const TagData& tag, LogToolsSettings::FeverThreshold threshold) {
    if (tag.tagType != 2 || !std::isfinite(tag.temperature) || tag.temperature >= kNoReading) {
        return false;
    }
    // Compared in the scanner's unit at the tenth the row shows, so a read
    // shown as 39.5 is at a threshold shown as 39.5, whatever the float.
    const double shown = std::round(static_cast<double>(tag.temperature) * 10.0);
    // Reaching the threshold is enough: 101.3 °F gives 1013, which meets a Celsius threshold of
    // 385.
    return shown >= tenthsIn(threshold, tag.temperatureUnit);
}

// Takes the threshold in Celsius tenths, whatever unit the tag was read in.
bool isFever(const TagData& tag, int tenthsC) {
    return isFever(tag, LogToolsSettings::FeverThreshold{tenthsC, 0});
}

}  // namespace fever
