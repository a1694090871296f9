/*
 * Runs ShareFile against a Java side faked in the test process. The fixture hosts the main
 * activity class with a static method that records the paths it gets. A share call should send its
 * path there and keep its callback, which the tests fetch with getShareBack and call themselves.
 */
#include "pages/memory/share_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/java/inprocess_host.h"

namespace {

namespace java = engine::java;

class Share : public ::testing::Test {
  protected:
    // The hosted lambdas capture this fixture, which gtest destroys after each test, so none may
    // stay registered.
    void TearDown() override { java::inprocess::clearHostClasses(); }

    // The main activity of the Java side, recording every shared path.
    void hostMainActivity() {
        java::inprocess::hostClass(ShareFile::kMainActivityClass)
            .staticMethod("shareSingleImage", "(Ljava/lang/String;)V",
                          [this](const std::vector<java::Value>& args) {
                              shared_.push_back(java::asString(args.at(0)));
                              return java::Value{};
                          });
    }

    std::vector<std::string> shared_;
};

TEST_F(Share, HandsTheFullPathToTheMainActivity) {
    hostMainActivity();
    int calls = 0;
    ShareFile::ShareFileFile("/data/app/files/RFIDLOG.csv", [&calls](bool) { ++calls; });
    EXPECT_EQ(shared_, std::vector<std::string>{"/data/app/files/RFIDLOG.csv"});
    // The share reports no completion: the callback is kept, never called.
    EXPECT_EQ(calls, 0);
    // Stops the test here if no callback was kept, before the next line calls it.
    ASSERT_TRUE(ShareFile::getShareBack());
    ShareFile::getShareBack()(true);
    EXPECT_EQ(calls, 1);
}

TEST_F(Share, EachShareReplacesTheKeptCallback) {
    hostMainActivity();
    int first = 0;
    int second = 0;
    ShareFile::ShareFileFile("a.csv", [&first](bool) { ++first; });
    ShareFile::ShareFileFile("b.csv", [&second](bool) { ++second; });
    ShareFile::getShareBack()(true);
    // The second share replaces the first callback rather than queueing behind it, so one call
    // reaches only the second counter.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(shared_, (std::vector<std::string>{"a.csv", "b.csv"}));
}

TEST_F(Share, MissingJavaMethodDoesNothing) {
    // No class is hosted yet; the later call finds the class and method name, but with an extra
    // int in the signature.
    ShareFile::ShareFileFile("/x/RFIDMemory.csv", nullptr);
    java::inprocess::hostClass(ShareFile::kMainActivityClass)
        .staticMethod("shareSingleImage", "(Ljava/lang/String;I)V",
                      [this](const std::vector<java::Value>&) {
                          shared_.emplace_back("wrong signature");
                          return java::Value{};
                      });
    ShareFile::ShareFileFile("/x/RFIDMemory.csv", nullptr);
    EXPECT_TRUE(shared_.empty());
    EXPECT_FALSE(ShareFile::getShareBack());
}

}  // namespace
