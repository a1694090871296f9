/*
 * Checks that Application keeps one instance at a time: setInstance takes ownership, destroys the
 * former occupant and accepts nullptr to empty the slot. RecordingApp writes its callbacks and its
 * destruction to a log, whose whole order is compared at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/application.h"

namespace {

using engine::Application;

class RecordingApp : public Application {
  public:
    RecordingApp(std::vector<std::string>* log, std::string name)
        : log_(log), name_(std::move(name)) {}
    ~RecordingApp() override {
        // The slot already holds the successor when the old one goes.
        log_->push_back("~" + name_ + (Application::getInstance() == this ? " in slot" : ""));
    }
    bool onLaunch() override {
        log_->push_back(name_ + " launch");
        return true;
    }
    void onEnterBackground() override { log_->push_back(name_ + " background"); }
    void onEnterForeground() override { log_->push_back(name_ + " foreground"); }

  private:
    // Not owned; the log has to outlive the app, whose destructor still writes to it.
    std::vector<std::string>* log_;
    std::string name_;
};

TEST(ApplicationTest, OneSlotWhoseFormerOccupantIsDeleted) {
    std::vector<std::string> log;
    Application::setInstance(std::make_unique<RecordingApp>(&log, "first"));
    Application* host = Application::getInstance();
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->onLaunch());
    host->onEnterBackground();
    host->onEnterForeground();

    Application::setInstance(std::make_unique<RecordingApp>(&log, "second"));
    Application::getInstance()->onLaunch();
    Application::setInstance(nullptr);
    EXPECT_EQ(Application::getInstance(), nullptr);

    EXPECT_EQ(log, (std::vector<std::string>{"first launch", "first background", "first foreground",
                                             "~first", "second launch", "~second"}));
}

}  // namespace
