#pragma once

#include "text/zet_language_type.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"

// The language choice ("Settings/Language.csb"), a new page each time it is
// opened.
class LanguageLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<LanguageLayer>;
    static constexpr const char* kLayoutFile = "Settings/Language.csb";

    void initCsbNode() override;
    // Makes `type` the interface language.
    void setLanguageType(ZetLanguageType type);
};
