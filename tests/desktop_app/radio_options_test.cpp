/*
 * Feeds argument lists to parseCommandLine and checks the radio options or the refusal that comes
 * back. An accepted line is judged by the fields it fills in, a refused one by its ok flag and a
 * piece of its message. The usage text is checked separately for the flags it has to mention.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/app/desktop_only.h"

namespace {

using desktop::parseCommandLine;

TEST(RadioOptions, BluezWithItsFlags) {
    // Both spellings of a value are covered: "--adapter=hci1" in one argument, and "--bus-address"
    // with its value in the next.
    const auto parsed = parseCommandLine(
        {"--radio", "bluez", "--adapter=hci1", "--bus-address", "unix:path=/tmp/x/socket",
         "--gatt-service", "0000FFE0-0000-1000-8000-00805F9B34FB", "--gatt-write",
         "0000ffe1-0000-1000-8000-00805f9b34fb", "--gatt-notify",
         "0000ffe2-0000-1000-8000-00805f9b34fb", "--name-prefix", "RF "});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const desktop::RadioOptions& radio = parsed.options.radio;
    EXPECT_TRUE(radio.bluez);
    EXPECT_EQ(radio.adapter, "hci1");
    EXPECT_EQ(radio.busAddress, "unix:path=/tmp/x/socket");
    // The upper-case UUID comes back in upper case: values are kept as typed, as is the trailing
    // space of "RF " below.
    EXPECT_EQ(radio.gattService, "0000FFE0-0000-1000-8000-00805F9B34FB");
    EXPECT_EQ(radio.gattWrite, "0000ffe1-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(radio.gattNotify, "0000ffe2-0000-1000-8000-00805f9b34fb");
    EXPECT_EQ(radio.namePrefix, "RF ");

    // An empty command line is valid and leaves bluez off.
    const auto plain = parseCommandLine({});
    ASSERT_TRUE(plain.ok);
    EXPECT_FALSE(plain.options.radio.bluez);
    EXPECT_TRUE(parseCommandLine({"--radio", "sim"}).ok);
}

TEST(RadioOptions, MistakesAreRefusedWithTheirReason) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // The two bad UUIDs fail differently: "6e400001" is too short, while the other has the full
    // length but ends in "g", which is no hex digit. The last two cases give flags that are
    // refused without --radio bluez.
    const Case cases[] = {
        {{"--radio", "wifi"}, "--radio takes sim or bluez"},
        {{"--radio"}, "--radio needs a value"},
        {{"--radio", "bluez", "--adapter", "../hci0"}, "--adapter takes an adapter name"},
        {{"--radio", "bluez", "--adapter", ""}, "--adapter takes an adapter name"},
        {{"--radio", "bluez", "--bus-address", "nowhere"}, "--bus-address takes a D-Bus address"},
        {{"--radio", "bluez", "--gatt-service", "6e400001"}, "--gatt-service takes a 128-bit UUID"},
        {{"--radio", "bluez", "--gatt-notify", "6e400003-b5a3-f393-e0a9-e50e24dcca9g"},
         "--gatt-notify takes a 128-bit UUID"},
        {{"--bus-address", "unix:path=/tmp/s"}, "need --radio bluez"},
        {{"--name-prefix", "RF"}, "need --radio bluez"},
    };
    for (const Case& c : cases) {
        const auto parsed = parseCommandLine(c.args);
        EXPECT_FALSE(parsed.ok) << c.args.front();
        // Only a part of the message has to match, so the text around it may change freely.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
    }
}

TEST(RadioOptions, HelpListsThem) {
    const std::string help = desktop::usageText("vantrel", "");
    for (const char* flag : {"--radio sim|bluez", "--adapter NAME", "--bus-address ADDR",
                             "--gatt-service UUID", "--name-prefix TEXT"})
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
}

}  // namespace
