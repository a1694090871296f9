#pragma once

#include <string>

#include "views/csb_reader.h"
#include "views/items_node.h"

// Rows of a page's list. The rows that hold a direct button "Btn" let
// touches on it pass through (`initCsbNode`, called by the page once after
// loading), so a drag that starts on a row still scrolls the list.

// A row that leads to another page.
class TurnBtn : public ItemsNode {
  public:
    using CsbReader = CsbReaderFor<TurnBtn>;
    virtual void initCsbNode();
};

// A row with an on/off switch "Btn".
class EnableBtn : public ItemsNode {
  public:
    using CsbReader = CsbReaderFor<EnableBtn>;
    // As the base for "onBtn"; any other name is bound to a handler that
    // does nothing.
    ClickCallback onLocateClickCallback(const std::string& callbackName) override;
    virtual void initCsbNode();
};

// A row that is chosen among others; the page dims the chosen one's "Btn".
class SelectBtn : public ItemsNode {
  public:
    using CsbReader = CsbReaderFor<SelectBtn>;
    virtual void initCsbNode();
};

// A row that shows a value.
class InfoItem : public ItemsNode {
  public:
    using CsbReader = CsbReaderFor<InfoItem>;
    virtual void initCsbNode() {}
};
