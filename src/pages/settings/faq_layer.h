#pragma once

#include <vector>

#include "views/csb_reader.h"
#include "views/rf_layer.h"

// Questions and answers ("Settings/FAQ.csb"), a new page each time it is
// opened; its texts come from the layout, relabelled by id. Each text is as
// high as its lines in the shown language, the entries stacked with the
// layout's gaps between them, so no answer leaves a hole or runs into the
// next question.
class FAQLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<FAQLayer>;
    static constexpr const char* kLayoutFile = "Settings/FAQ.csb";
    static constexpr float kBottomMargin = 32.0f;

    void initCsbNode() override;
    void onEnter() override;

  private:
    void fitTextsToTheirLines();

    // The gap above each entry of the list as laid out (the first one's
    // from the top).
    std::vector<float> gaps;
};
