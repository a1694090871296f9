#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/types.h"
#include "sim/simulated_radio.h"

class MainScene;
class RFLayer;

namespace engine {
class Button;
class Node;
}  // namespace engine

namespace shell_test {

// What the main scene looked like right after launch, before any test ran.
struct StartState {
    bool launched = false;
    std::string selectedTab;
    std::vector<engine::Color4B> labelColours;  // in tab order
    std::vector<bool> bright;                   // in tab order
    std::vector<std::string> stack;             // page class names, bottom first
    bool delayToLoadScheduled = false;
};

// Launches the app once per test program: resources from the source tree, a
// fresh settings store in a temp dir, the simulated radio as the Java side,
// a 720 x 1280 screen.
class AppEnvironment : public ::testing::Environment {
  public:
    void SetUp() override;
    void TearDown() override;

    static const StartState& startState();
    static sim::SimulatedRadio& radio();
};

// Every test starts on the log tab with nothing open and nothing waiting.
class AppTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    static MainScene* mainScene();
    static engine::Button* tab(const char* name);
    static void tick(float dt);
    // `seconds` of virtual time in frames of 1/30 s.
    static void run(float seconds);
    // Clicks through the touch dispatcher; true when the widget clicked.
    static bool click(engine::Node* widget);
    static engine::Node* child(engine::Node* parent, const std::string& path);
};

// A page that tells when it is destroyed.
struct PageProbe {
    bool destroyed = false;
};
RFLayer* createProbePage(const std::shared_ptr<PageProbe>& probe);

}  // namespace shell_test
