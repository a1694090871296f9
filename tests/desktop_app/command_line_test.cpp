/*
 * Checks parseCommandLine and usageText, mostly with tables of arguments. Accepted rows are
 * compared field by field with the default Options plus the changes a row names, so a flag that
 * touches a second field fails too. Refused rows need ok to be false and a certain piece of text
 * in the error. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/app/desktop_only.h"

namespace {

using desktop::Options;
using desktop::parseCommandLine;

TEST(CommandLine, AcceptedForms) {
    struct Case {
        std::vector<std::string> args;
        Options expected;
    };
    // Each row starts from a fresh default Options, so a changed default needs no edits in the
    // table.
    auto with = [](auto change) {
        Options o;
        change(o);
        return o;
    };
    // The rows cover both spellings of a value, "--lang 1" and "--lang=5", and both ends of the
    // ranges: 1 and 5 for the language, 0 and 16 for the scanners. A capital X is accepted in a
    // size, and a directory may hold a space.
    const std::vector<Case> cases = {
        {{}, Options{}},
        {{"--help"}, with([](Options& o) { o.help = true; })},
        {{"-h"}, with([](Options& o) { o.help = true; })},
        {{"--data-dir", "/tmp/v"}, with([](Options& o) { o.dataDir = "/tmp/v"; })},
        {{"--data-dir=/tmp/a b"}, with([](Options& o) { o.dataDir = "/tmp/a b"; })},
        {{"--lang", "1"}, with([](Options& o) { o.language = 1; })},
        {{"--lang=5"}, with([](Options& o) { o.language = 5; })},
        {{"--size", "720x1600"}, with([](Options& o) {
             o.width = 720;
             o.height = 1600;
         })},
        {{"--size=450X800"}, with([](Options& o) {
             o.width = 450;
             o.height = 800;
         })},
        {{"--scanners", "0"}, with([](Options& o) { o.scanners = 0; })},
        {{"--scanners=16"}, with([](Options& o) { o.scanners = 16; })},
        {{"--screenshots", "out"}, with([](Options& o) { o.screenshotDir = "out"; })},
        {{"--open-shared"}, with([](Options& o) { o.openShared = true; })},
        {{"--lang", "3", "--scanners", "1", "--data-dir", "d"}, with([](Options& o) {
             o.language = 3;
             o.scanners = 1;
             o.dataDir = "d";
         })},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args)
            joined += a + " ";
        SCOPED_TRACE(joined);
        const auto result = parseCommandLine(c.args);
        ASSERT_TRUE(result.ok) << result.error;
        const Options& o = result.options;
        EXPECT_EQ(o.help, c.expected.help);
        EXPECT_EQ(o.dataDir, c.expected.dataDir);
        EXPECT_EQ(o.language, c.expected.language);
        EXPECT_EQ(o.width, c.expected.width);
        EXPECT_EQ(o.height, c.expected.height);
        EXPECT_EQ(o.scanners, c.expected.scanners);
        EXPECT_EQ(o.screenshotDir, c.expected.screenshotDir);
        EXPECT_EQ(o.openShared, c.expected.openShared);
    }
}

TEST(CommandLine, RefusedWithAReason) {
    struct Case {
        std::vector<std::string> args;
        std::string errorHas;
    };
    // 0 and 6 lie just outside the languages, -1 and 17 just outside the scanner counts. "2x"
    // shows that a number followed by other text is refused. A count too large for a 32-bit int
    // still gets the range message, while "-720x800" gets the message about the form, not the one
    // about 240 to 4096.
    const std::vector<Case> cases = {
        {{"--lang"}, "--lang needs a value"},
        {{"--lang", "0"}, "from 1 to 5"},
        {{"--lang", "6"}, "from 1 to 5"},
        {{"--lang", "2x"}, "\"2x\""},
        {{"--lang="}, "\"\""},
        {{"--size", "720"}, "WIDTHxHEIGHT"},
        {{"--size", "100x800"}, "240 to 4096"},
        {{"--size", "720x99999"}, "240 to 4096"},
        {{"--size", "x800"}, "WIDTHxHEIGHT"},
        {{"--size", "-720x800"}, "WIDTHxHEIGHT"},
        {{"--scanners", "-1"}, "0 to 16"},
        {{"--scanners", "17"}, "0 to 16"},
        {{"--scanners", "99999999999999"}, "0 to 16"},
        {{"--data-dir="}, "needs a directory"},
        {{"--screenshots"}, "needs a value"},
        {{"--help=yes"}, "takes no value"},
        {{"--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"stray"}, "unknown option \"stray\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        const auto result = parseCommandLine(c.args);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.errorHas), std::string::npos) << result.error;
    }
}

TEST(CommandLine, HelpNamesEveryFlagAndTheKeys) {
    // The key help is handed in by the caller; the last string looked for checks that it is
    // carried into the text.
    const std::string text = desktop::usageText("vantrel", "  F1   keys\n");
    for (const char* flag : {"--help", "--data-dir DIR", "--lang N", "--size WxH", "--scanners N",
                             "--screenshots DIR", "--open-shared", "F1   keys"}) {
        EXPECT_NE(text.find(flag), std::string::npos) << flag;
    }
}

}  // namespace
