#pragma once

#include <string>

#include "views/csb_reader.h"
#include "views/items_node.h"

// A sub-page's header: a back button ("onBtn") and the title label "Title".
// A click on the back button calls `btnBack` first, so the page can still
// read its own state, then goes back one page.
class TopBack : public ItemsNode {
  public:
    using CsbReader = CsbReaderFor<TopBack>;

    ClickCallback onLocateClickCallback(const std::string& callbackName) override;
    virtual void initCsbNode() {}
    void setTitle(const std::string& text);
};
