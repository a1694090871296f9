#pragma once

#include "text/zet_language_type.h"
#include "views/csb_reader.h"
#include "views/rf_layer.h"

namespace engine {
class ScrollView;
}

// The language choice ("Settings/Language.csb"), a new page each time it is
// opened: one row per language, tagged with its language type; the chosen
// language's row has its "Btn" dimmed.
class LanguageLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<LanguageLayer>;
    static constexpr const char* kLayoutFile = "Settings/Language.csb";

    void initCsbNode() override;
    // Makes `type` the interface language: stored, marked, and the running
    // scene relabelled.
    void setLanguageType(ZetLanguageType type);

  private:
    engine::ScrollView* languageList() const;
    // A row's click: the language, and the information page rebuilt in it.
    void choose(ZetLanguageType type);
};
