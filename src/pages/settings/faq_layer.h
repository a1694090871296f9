#pragma once

#include "views/csb_reader.h"
#include "views/rf_layer.h"

// Questions and answers ("Settings/FAQ.csb"), a new page each time it is
// opened; its texts come from the layout, relabelled by id.
class FAQLayer : public RFLayer {
  public:
    using CsbReader = CsbReaderFor<FAQLayer>;
    static constexpr const char* kLayoutFile = "Settings/FAQ.csb";

    void initCsbNode() override;
};
