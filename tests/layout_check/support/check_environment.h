#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "desktop/sdl/sdl_fonts.h"
#include "layout_check/support/layout_checker.h"

namespace layout_check {

// Once per test program: the resources and the check data on the search
// paths, a scratch settings directory, the app's node readers, the real
// fonts, a 720 x 1280 window.
class CheckEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;
    static desktop::SdlFonts& fonts();
    // The tables under tests/layout_check, read once.
    static const Tables& tables();
};

}  // namespace layout_check
