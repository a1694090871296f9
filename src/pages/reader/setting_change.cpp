/*
 * Turns one setting change into a write to the scanner record and into the words of a notice,
 * taken from the language table. applyTo works in both directions, so the same object can make a
 * change and take it back. The clock is the exception: its notice reads the time from the record,
 * so applyTo has to run before confirmationText for the new time to appear.
 */
#include "pages/reader/setting_change.h"

#include "engine/local_time.h"
#include "pages/reader/scanner_values.h"
#include "protocol/scanner_info.h"
#include "text/fill_text.h"
#include "text/language_csv_reader.h"

namespace {

std::string text(const char* id) {
    return LanguageCsvReader::getInstance()->getLanguageTextByID(id);
}

std::string valueText(SettingChange::Kind kind, int value) {
    switch (kind) {
        case SettingChange::Kind::Sound:
            return text(value != 0 ? "SoundEnable" : "SoundDisable");
        case SettingChange::Kind::WriteEnable:
            return text(value != 0 ? "WriteEnable" : "WriteDisable");
        case SettingChange::Kind::TemperatureUnit:
            // Anything other than 1, a negative unit included, is worded as Celsius.
            return text(value == 1 ? "TemperatureUnit_F" : "TemperatureUnit_C");
        case SettingChange::Kind::AutoOff:
            return fillText(text("Toast_AutoOffSet"), {std::to_string(value)});
        case SettingChange::Kind::Clock:
            break;
    }
    return {};
}

}  // namespace

void SettingChange::applyTo(ScannerInfo& record, bool previousValue) const {
    const int v = previousValue ? previous : value;
    switch (kind) {
        case Kind::Clock:
            // Taking back a clock change leaves the record's time alone, as no earlier time was
            // kept.
            if (!previousValue) {
                record.dateTime = localClockText(engine::getLocalTime());
            }
            break;
        case Kind::Sound:
            record.soundEnable = v != 0;
            break;
        case Kind::WriteEnable:
            record.writeEnable = v != 0;
            break;
        case Kind::TemperatureUnit:
            record.temperatureUnit = v;
            break;
        case Kind::AutoOff:
            record.autoOffTime = v;
            break;
    }
}

std::string SettingChange::confirmationText(const ScannerInfo& record) const {
    if (kind == Kind::Clock) {
        return fillText(text("Toast_ClockSet"), {scanner_values::clockText(record.dateTime)});
    }
    return valueText(kind, value);
}

std::string SettingChange::previousValueText() const {
    return valueText(kind, previous);
}
