#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace desktop {
class DesktopSession;
}

namespace desktop_test {

// One desktop session per test program, as one app per process: a temp
// data directory, the resources of the source tree, three simulated
// scanners, a 720 x 1280 window, language 3 asked for on the command line.
class SessionEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;

    static desktop::DesktopSession& session();
    static bool started();
    static const std::string& dataDir();
    // What the session told the user, oldest first.
    static std::vector<std::string>& told();
    // `seconds` of frames of 1/30 s through the session's frame loop.
    static void run(float seconds);
};

}  // namespace desktop_test
