#pragma once

#include "engine/scene.h"
#include "engine/widgets/edit_box.h"

namespace engine {
class TextField;
}

// The base of every page: sized to the window, relabelled in the current
// language each time it enters, and able to turn a layout's text field into
// the platform edit box.
class RFLayer : public engine::Layer, public engine::EditBoxDelegate {
  public:
    bool init() override;
    // Sizes the page to the window and lays out its children. Subclasses call
    // it first.
    virtual void initCsbNode();
    void onEnter() override;
    void onExit() override;

    // An edit box in the place of `textField`, with the field's geometry,
    // font size, colour, placeholder and text, and the numeric keyboard. The
    // caller adds it to the field's parent and removes the field.
    engine::EditBox* createEditBox(engine::TextField* textField);

    void editBoxEditingDidBegin(engine::EditBox* /*box*/) override {}
    void editBoxEditingDidEnd(engine::EditBox* /*box*/) override {}
    void editBoxTextChanged(engine::EditBox* /*box*/, const std::string& /*text*/) override {}
    void editBoxReturn(engine::EditBox* /*box*/) override {}
};
