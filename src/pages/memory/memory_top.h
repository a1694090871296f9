#pragma once

#include <functional>

#include "engine/node.h"
#include "views/csb_reader.h"

// The memory page's header "TOP": its delete button "Btn_delete" calls the
// callback; the page wires "Btn_send" itself.
class MemoryTop : public engine::Node {
  public:
    using CsbReader = CsbReaderFor<MemoryTop>;

    virtual void initCsbNode();
    std::function<void()> getBtnBack() const { return btnBack; }
    void setBtnBack(std::function<void()> callback) { btnBack = std::move(callback); }

  private:
    std::function<void()> btnBack;
};
