#pragma once

#include "pages/log/log_tools_settings.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"

namespace engine {
class ScrollView;
}

// The tag log's field tools in Settings ("Settings/LogTools.csb"), a new
// page each time it is opened: what a repeated read does (every read shown,
// repeats marked, or an alert too), the window a repeat is counted in, and
// the fever alert with its threshold (stepped in the scanner's unit, shown
// in both). Every choice is stored at once and the
// tag log follows it.
class LogToolsLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<LogToolsLayer>;
    static constexpr const char* kLayoutFile = "Settings/LogTools.csb";
    void initCsbNode() override;

    const LogToolsSettings& shown() const { return settings_; }
    // The unit the threshold steps in (a tenth of a degree each): the
    // scanner's, 0 Celsius or 1 Fahrenheit.
    int scannerUnit() const;

  private:
    engine::ScrollView* list() const;
    void change(const LogToolsSettings& settings);
    void showSettings();

    LogToolsSettings settings_;
};
