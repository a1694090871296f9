#pragma once

#include <functional>
#include <utility>

#include "engine/node.h"
#include "views/csb_reader.h"

// The memory page's header ("TOP" in "Memory/MemoryScene.csb"). A click on
// its "Btn_delete" calls the callback, when one is set; its "Btn_send" is
// wired by the page itself.
class MemoryTop : public engine::Node {
  public:
    using CsbReader = CsbReaderFor<MemoryTop>;

    virtual void initCsbNode();

    std::function<void()> getBtnBack() const { return btnBack; }
    void setBtnBack(std::function<void()> callback) { btnBack = std::move(callback); }

  private:
    std::function<void()> btnBack;
};
