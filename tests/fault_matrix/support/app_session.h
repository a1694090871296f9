#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/tag_data.h"
#include "sim/simulated_radio.h"

class MainScene;

namespace engine {
class Node;
}

namespace fault_matrix {

// The whole app, launched headless through its application object, with the
// simulated scanner as its Java side (in-process bridge), the real settings
// store in a fresh temp dir and the engine's virtual clock. Driven like a
// user: clicks on nodes found by name in the running scene.
//
// The app's pages and link objects are singletons that live until the
// process ends, so one process launches the app once: CTest runs every test
// in a process of its own.
class AppSession : public ::testing::Test {
  protected:
    static constexpr const char* kScannerUuid = "SIM-FAULTS";
    static constexpr const char* kScannerName = "Fault Scanner";

    void SetUp() override;
    void TearDown() override;

    // Before launch: what the scanner holds and what the store holds.
    virtual void prepare(sim::ScannerState& /*scanner*/) {}

    // Virtual time in frames of 1/30 s.
    static void run(float seconds);
    // Runs until `done` holds or `limit` seconds have passed; true when it held.
    template <class Done>
    static bool runUntil(Done done, float limit) {
        for (float t = 0; t < limit; t += kFrame) {
            if (done())
                return true;
            run(kFrame);
        }
        return done();
    }

    // The first shown node with each name in turn, each searched below the
    // one before (depth first, in child order, visible nodes only).
    static engine::Node* find(std::initializer_list<std::string_view> path);
    // Clicks the widget at `path` through the touch dispatcher, as a finger
    // would; true when it clicked.
    static bool click(std::initializer_list<std::string_view> path);
    static bool clickTab(const char* tab);
    // The text of the shown label at `path`; empty when absent.
    static std::string textAt(std::initializer_list<std::string_view> path);
    static std::string language(const char* id);

    // Closes every shown dialog with its cancel button, front first, and
    // returns their messages in the order closed.
    static std::vector<std::string> closeDialogs();
    // The messages of the dialogs shown now.
    static std::vector<std::string> shownDialogs();
    static bool busyIndicatorShown();
    // Both request queues empty and idle.
    static bool queuesIdle();
    // After the shown dialogs are closed: nothing waits, no busy indicator,
    // no request outstanding.
    void expectUsable(const std::string& when);

    // Scanner tab, row, connect button; waits for the connection.
    void connectByClicks();
    bool connected() const;

    // The platform sends the app to the background for `seconds` (the frame
    // loop stops; the radio keeps talking) and brings it back; `during` runs
    // once the app is away.
    void background(float seconds, const std::function<void()>& during = {});

    // The stored log as the store holds it, record by record.
    static std::vector<TagData> storedLog();

    static MainScene* mainScene();

    static constexpr float kFrame = 1.0f / 30.0f;
    static constexpr float kLinkDelay = 0.05f;
    std::unique_ptr<sim::SimulatedRadio> radio;
    sim::SimulatedScanner* scanner = nullptr;
    std::string dir;
};

}  // namespace fault_matrix
