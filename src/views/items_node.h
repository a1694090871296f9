#pragma once

#include <functional>
#include <string>

#include "engine/node.h"

// The base of a row or header inside a page layout: it holds one button,
// declared in its layout with the callback name "onBtn", and forwards that
// button's clicks to the page through `btnBack`.
class ItemsNode : public engine::Node {
  public:
    using BtnBack = std::function<void(engine::Node* sender)>;

    bool answersCallbackLookup() const override { return true; }
    // "onBtn": a click calls `btnBack` with the clicked widget when one is
    // set. Any other name: no handler.
    ClickCallback onLocateClickCallback(const std::string& callbackName) override;
    virtual BtnBack getBtnBack() const { return btnBack; }
    virtual void setBtnBack(BtnBack callback) { btnBack = std::move(callback); }

    // The first direct text label left of the node's origin (negative x), in
    // child order, gets `text`; without one nothing changes.
    void setLeftText(const std::string& text);

  protected:
    // Calls the function stored at the moment of the click.
    void callBtnBack(engine::Node* sender) const;

    BtnBack btnBack;
};
