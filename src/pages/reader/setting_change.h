#pragma once

#include <string>

struct ScannerInfo;

// One change of a scanner setting, from the tap until the scanner's status
// reply: what changes, to what, and what the scanner had before, so that a
// refused or unanswered change can put the control back.
struct SettingChange {
    enum class Kind { Clock, Sound, WriteEnable, TemperatureUnit, AutoOff };

    Kind kind = Kind::Clock;
    int value = 0;     // on/off as 1/0, the unit (1 °F, 0 °C), seconds
    int previous = 0;  // the same, before the change (unused for the clock)

    // Writes `value` (or, with `previousValue`, `previous`) into the record.
    // The clock gets the phone's time now.
    void applyTo(ScannerInfo& record, bool previousValue = false) const;
    // The setting with the value it now has, as a short notice says it
    // ("Sound: on", "Auto power-off: 60 s", "Scanner clock set to …").
    std::string confirmationText(const ScannerInfo& record) const;
    // The setting with its value before the change; empty for the clock.
    std::string previousValueText() const;
};
