// A stand-in for BlueZ on a private D-Bus bus, with the simulated scanners
// behind it: for the tests of the BlueZ radio, and for trying the desktop
// app's --radio bluez without Bluetooth hardware. It never goes near the
// system bus: the bus address must be given.
#include <poll.h>

#include <sdbus-c++/sdbus-c++.h>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "desktop/bluez/bluez_names.h"
#include "desktop/bluez_mock/mock_bluez.h"
#include "engine/local_time.h"
#include "sim/scanner_state.h"

namespace {

// The ranges stated here are enforced by the option loop in main, and the defaults come from
// MockSettings, so a change to one has to be made in the other as well.
constexpr const char* kUsage =
    "Usage: vantrel-bluez-mock --bus-address ADDRESS [options]\n"
    "\n"
    "BlueZ on a private D-Bus bus (never the system bus), with simulated\n"
    "scanners behind GATT characteristics. Prints \"ready\" once it owns\n"
    "org.bluez on the bus.\n"
    "\n"
    "  --bus-address ADDRESS  the bus, e.g. unix:path=/tmp/vantrel-bus/socket\n"
    "  --scanners N           scanners nearby, 0 to 16 (default 3)\n"
    "  --mtu N                ATT MTU of every link, 23 to 517 (default 247)\n"
    "  --read-every SECONDS   a connected scanner reads a tag about this often\n"
    "                         (default 6; 0: never on its own)\n"
    "  --records N            stored records of the first scanner\n"
    "  --adapter NAME         adapter name (default hci0)\n";

// Succeeds only when the whole text is one int: "12x" stops before the end, an empty text has no
// digits, and a number too big for int reports an error. A leading minus is accepted, so "-5"
// parses and the caller has to check the range.
bool parseNumber(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end && !text.empty();
}

// The scanner clock counts from 2000, so the year goes in as two digits: 2031 becomes 31. The time
// is local, not UTC.
std::int64_t phoneClockSeconds() {
    const engine::LocalTime now = engine::getLocalTime();
    return sim::clockSecondsOf(
        {now.year % 100, now.month, now.day, now.hour, now.minute, now.second});
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string address;
    bluez_mock::MockSettings settings;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (flag == "--help" || flag == "-h") {
            std::printf("%s", kUsage);
            return 0;
        }
        // Past --help, an argument is taken as a flag with a value after it. This check comes
        // before the flag is recognised, so an unknown flag in last place is also told that it
        // needs a value.
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "vantrel-bluez-mock: %s needs a value (try --help)\n",
                         flag.c_str());
            return 2;
        }
        const std::string value = args[++i];
        int number = 0;
        // Parsed for text options too, where the result goes unused. A value that is no number, or
        // is out of range, matches no branch below and ends up at the same message as an unknown
        // flag.
        const bool numeric = parseNumber(value, number);
        if (flag == "--bus-address") {
            address = value;
        } else if (flag == "--adapter") {
            settings.adapter = value;
        } else if (flag == "--scanners" && numeric && number >= 0 && number <= 16) {
            settings.scanners = number;
        } else if (flag == "--mtu" && numeric && number >= 23 && number <= 517) {
            settings.mtu = number;
        } else if (flag == "--read-every" && numeric && number >= 0) {
            settings.readEvery = static_cast<float>(number);
        } else if (flag == "--records" && numeric && number >= 0) {
            settings.firstScannerRecords = number;
        } else {
            std::fprintf(stderr, "vantrel-bluez-mock: bad option %s %s (try --help)\n",
                         flag.c_str(), value.c_str());
            return 2;
        }
    }
    if (address.empty()) {
        std::fprintf(stderr,
                     "vantrel-bluez-mock: --bus-address is needed (a private bus, never the "
                     "system bus)\n");
        return 2;
    }
    settings.clockSeconds = phoneClockSeconds();
    try {
        auto bus = sdbus::createSessionBusConnectionWithAddress(address);
        bluez_mock::MockBluez mock(*bus, settings);
        // The name is requested after the mock has registered its adapter and control objects, so
        // a client that waits for the name finds them there. "ready" follows, and is flushed
        // because stdout into a pipe is buffered and a waiting test would not see it.
        bus->requestName(bluez::kService);
        std::printf("ready\n");
        std::fflush(stdout);
        using Clock = std::chrono::steady_clock;
        Clock::time_point last = Clock::now();
        while (!mock.quitAsked()) {
            const sdbus::IConnection::PollData data = bus->getEventLoopPollData();
            pollfd fd{data.fd, data.events, 0};
            int timeout = data.getPollTimeout();
            // The scanners' own time (auto reads, erase steps) moves on too.
            const int most = mock.hasPendingWork() ? 2 : 50;
            // A negative timeout means the bus has no deadline of its own. The cap still wakes the
            // loop, after 2 ms with scanner events queued and 50 ms otherwise, so that simulated
            // time moves on a silent bus.
            if (timeout < 0 || timeout > most)
                timeout = most;
            poll(&fd, 1, timeout);
            // Losing the bus ends the program with status 0, unlike a bad option (2) or a D-Bus
            // error (1).
            if (fd.revents & (POLLHUP | POLLERR)) {
                std::fprintf(stderr, "vantrel-bluez-mock: the bus went away\n");
                return 0;
            }
            // Waiting requests are drained before time advances, so the scanners have received the
            // writes by then.
            while (bus->processPendingRequest()) {
            }
            const Clock::time_point now = Clock::now();
            // Time is measured rather than taken from the poll timeout, since poll returns early
            // when a request arrives.
            mock.advance(std::chrono::duration<float>(now - last).count());
            last = now;
            bus->processPendingRequest();
        }
    } catch (const sdbus::Error& error) {
        std::fprintf(stderr, "vantrel-bluez-mock: %s: %s\n", error.getName().c_str(),
                     error.getMessage().c_str());
        return 1;
    }
    return 0;
}
