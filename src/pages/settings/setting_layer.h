#pragma once

#include "views/csb_reader.h"
#include "views/rf_layer.h"

// The settings list, root page of the tab "Btn_Settings"
// ("Settings/Settings.csb").
class SettingLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<SettingLayer>;
    static constexpr const char* kLayoutFile = "Settings/Settings.csb";

    static SettingLayer* getInstance();
    void initCsbNode() override;
};
