#pragma once

#include <functional>

#include "engine/node.h"

namespace engine {
class Button;
}

// The "N new ↑" pill over a list that fills while the user reads further
// down: hidden while nothing is unseen; a tap on it calls the tap handler
// (the list scrolls to its top).
class NewRowsPill : public engine::Node {
  public:
    static constexpr const char* kName = "Btn_NewRows";
    static constexpr const char* kTextId = "Log_NewRows";
    static constexpr float kHeight = 72.0f;
    static constexpr float kFontSize = 28.0f;
    static constexpr float kPadding = 32.0f;

    static NewRowsPill* create(std::function<void()> onTap);

    // Shows "count new" (hidden for 0); the text is taken anew, so a change
    // of language shows with the next count.
    void setCount(int count);
    int getCount() const { return count_; }
    engine::Button* getButton() const { return button_; }

  private:
    bool build(std::function<void()> onTap);

    engine::Button* button_ = nullptr;
    int count_ = 0;
};
