#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bluez/support/bluez_bus.h"

namespace desktop {
class DesktopSession;
}

namespace bluez_test {

// The whole desktop app on --radio bluez against the mock BlueZ on a
// private bus: a temp data dir, English, a 720 x 1280 window, the engine's
// virtual clock. The app's pages are singletons, so a process launches it
// once: CTest runs every test in a process of its own.
class BluezApp : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 30.0f;
    static constexpr const char* kBarn = "D4:36:39:8A:12:01";

    void SetUp() override;
    void TearDown() override;
    // Before launch: how the mock starts.
    virtual void prepare(MockBluezProcess::Options& /*options*/) {}

    // One frame of the app, then a short wait for the radio's next event.
    void frame();
    // Frames until `done` holds or `limit` seconds of virtual time passed.
    template <class Done>
    bool runUntil(Done done, float limit) {
        for (float t = 0; t < limit; t += kFrame) {
            if (done())
                return true;
            frame();
        }
        return done();
    }

    // `seconds` of frames.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame)
            frame();
    }
    // Clicks a tab of the tab bar; true when it clicked.
    bool clickTab(const char* tab);
    // The scanner tab, the row of `address`, its connect button; waits for
    // the connection.
    void connectByClicks(const std::string& address);
    bool toldSomething(const std::string& part) const;
    // Everything told, one line each, for failure messages.
    std::string toldLines() const;
    // The messages of the dialogs shown now, by their language ids.
    std::vector<std::string> shownDialogs() const;
    bool dialogShown(const char* textId) const;
    // Stored tag-log records.
    std::size_t storedTags() const;
    int downloadedRows() const;

    PrivateBus bus;
    MockBluezProcess mock;
    std::unique_ptr<desktop::DesktopSession> session;
    std::vector<std::string> told;
    std::string dir;
};

}  // namespace bluez_test
