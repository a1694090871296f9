#pragma once

#include "pages/log/repeat_reads.h"

// The user's choices for the tag log's field tools, each under a key of its
// own in the settings store (the language, scanner and log keys stay as they are):
//   "LogTools_RepeatMode"    0 every read, 1 mark repeats, 2 alert on repeats
//   "LogTools_RepeatWindow"  0 5 min, 1 30 min, 2 1 h, 3 the same day
//   "LogTools_FeverAlert"    0 off, 1 on
//   "LogTools_FeverTenthsC"  the fever threshold in tenths of a degree Celsius
//   "LogTools_FeverTenthsF"  the same in tenths of a degree Fahrenheit
//   "LogTools_FeverUnit"     which of the two was set (0 °C, 1 °F); the
//                            other is its nearest tenth
struct LogToolsSettings {
    static constexpr int kDefaultFeverTenthsC = 395;  // 39.5 °C, 103.1 °F
    static constexpr int kLowestFeverTenthsC = 300;
    static constexpr int kHighestFeverTenthsC = 450;
    static constexpr int kLowestFeverTenthsF = 860;    // 30.0 °C
    static constexpr int kHighestFeverTenthsF = 1130;  // 45.0 °C

    RepeatMode repeatMode = RepeatMode::EveryRead;
    RepeatWindow repeatWindow = RepeatWindow::FiveMinutes;
    bool feverAlert = false;
    int feverTenthsC = kDefaultFeverTenthsC;
    int feverTenthsF = 1031;
    int feverUnit = 0;

    // What is stored, a missing or out-of-range value read as its default.
    static LogToolsSettings load();
    // Writes every choice; false when the store did not take one.
    [[nodiscard]] bool save() const;

    bool marksRepeats() const { return repeatMode != RepeatMode::EveryRead; }
    bool alertsRepeats() const { return repeatMode == RepeatMode::Alert; }

    // The threshold as it was set, in its own unit.
    struct FeverThreshold {
        int tenths = kDefaultFeverTenthsC;
        int unit = 0;
    };
    FeverThreshold feverThreshold() const {
        return feverUnit == 1 ? FeverThreshold{feverTenthsF, 1} : FeverThreshold{feverTenthsC, 0};
    }
    // One tenth of a degree up (+1) or down (-1) in `unit` (the scanner's;
    // -1, not known, is Celsius), from the threshold as that unit shows it,
    // within 30.0 to 45.0 °C.
    void stepFever(int direction, int unit);
};

// Temperatures in the scanner's unit (0 Celsius, 1 Fahrenheit, -1 not yet
// read, taken as Celsius as the rows show it).
namespace fever {

inline constexpr float kNoReading = 999.0f;

float celsiusOf(float value, int unit);
// The threshold in `unit`, rounded to the tenth the user sees.
float thresholdIn(int tenthsC, int unit);
// The same of a threshold set in either unit, in tenths.
int tenthsIn(LogToolsSettings::FeverThreshold threshold, int unit);
// Whether a read is at or above the threshold; a tag without a reading never is.
bool isFever(const TagData& tag, LogToolsSettings::FeverThreshold threshold);
bool isFever(const TagData& tag, int tenthsC);

}  // namespace fever
