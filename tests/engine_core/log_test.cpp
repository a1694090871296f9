/*
 * Checks the way of a message from the level functions through printf formatting to the sink in
 * place, and the line written to stderr when there is none. A LogCapture collects entries while it
 * lives, and its end puts the sink before it back.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>

#include <string>

#include "log_support/log_capture.h"

namespace {

using engine::log::Level;

TEST(Log, EachLevelReachesTheSinkWithItsFormattedText) {
    const LogCapture log;
    engine::log::debug("d %d", 1);
    engine::log::info("i %s", "two");
    // The zu conversion needs a size_t; a plain 3 would be passed as an int.
    engine::log::warning("w %zu", std::size_t{3});
    engine::log::error("e %c", '4');
    ASSERT_EQ(log.entries().size(), 4u);
    EXPECT_EQ(log.entries()[0].level, Level::Debug);
    EXPECT_EQ(log.entries()[0].message, "d 1");
    EXPECT_EQ(log.entries()[1].level, Level::Info);
    EXPECT_EQ(log.entries()[1].message, "i two");
    EXPECT_EQ(log.entries()[2].level, Level::Warning);
    EXPECT_EQ(log.entries()[2].message, "w 3");
    EXPECT_EQ(log.entries()[3].level, Level::Error);
    EXPECT_EQ(log.entries()[3].message, "e 4");
}

TEST(Log, ALongMessageIsKeptWhole) {
    const LogCapture log;
    // Long enough that formatting into a smaller fixed buffer would show as a cut message.
    const std::string path(5000, 'x');
    engine::log::error("cannot write %s: full", path.c_str());
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].message, "cannot write " + path + ": full");
}

TEST(Log, ACaptureGivesTheSinkBeforeItBack) {
    const LogCapture outer;
    {
        // The block ends this capture before the second message. The outer one then holds a single
        // entry, so the inner message did not reach it as well.
        const LogCapture inner;
        engine::log::info("inner");
        EXPECT_EQ(inner.entries().size(), 1u);
    }
    engine::log::info("outer");
    ASSERT_EQ(outer.entries().size(), 1u);
    EXPECT_EQ(outer.entries()[0].message, "outer");
}

TEST(Log, WithoutASinkTheDesktopHostWritesOneLineToStderr) {
    testing::internal::CaptureStderr();
    engine::log::warning("picture \"%s\" not found", "a.png");
    // The view covers the 7 characters of "no font" and has no terminator there, so output that
    // ignored its length would run on into the rest.
    engine::log::write(Level::Error, std::string_view("no font, and more", 7));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vantrel: picture \"a.png\" not found\nvantrel: no font\n");
}

}  // namespace
