/*
 * Runs the D-Bus side of the BlueZ tests in child processes: a private dbus-daemon, and on that
 * bus either the mock BlueZ executable or python3-dbusmock. Child does the forking and reads a
 * program's stdout line by line; the daemon's first line is its address, and the mock's first line
 * tells that it is up. The bus has to start first, since the other two need its address. Control
 * calls then travel over a D-Bus connection of their own, which is dropped before the process
 * behind it is killed.
 */
#include "bluez/support/bluez_bus.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "desktop/bluez/bluez_names.h"
#include "desktop/bluez_mock/mock_bluez.h"

namespace bluez_test {

namespace {

using Clock = std::chrono::steady_clock;

// The result points into the strings' own buffers, so `strings` must outlive it and stay
// unchanged. The closing null marks the end of the list for execve.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

Child::~Child() {
    kill();
}

// True means that the fork worked, not that the program runs: when execve fails the child exits
// with 127, and readLine then meets the end of output.
bool Child::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the started program; the copy that dup2 puts on
    // stdout lacks the flag and stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    std::vector<std::string> args = argv;
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        environment.emplace_back(*e);
    environment.insert(environment.end(), env.begin(), env.end());
    // Built before the fork, so the child allocates nothing between fork and execve; another
    // thread could hold the allocator's lock at that moment.
    std::vector<char*> argp = pointers(args);
    std::vector<char*> envp = pointers(environment);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    if (pid == 0) {
        // Dies with the test program, whatever happens to it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died between fork and prctl, the death signal will never come; a changed
        // parent pid shows that case.
        if (getppid() != parent)
            _exit(127);
        dup2(pipeFds[1], STDOUT_FILENO);
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    // With the write end still open here, read would never report the end of the child's output.
    close(pipeFds[1]);
    out_ = pipeFds[0];
    pid_ = pid;
    return true;
}

// Buffered lines are returned first, without touching the pipe. One read may bring several: after
// "a\nb\n" this call returns "a" and the next one "b". Text without a closing newline stays
// buffered and is not returned.
bool Child::readLine(std::string& line, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
        const std::size_t newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return true;
        }
        // The time left is worked out anew in each round, so output arriving in pieces cannot
        // stretch the wait beyond the deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (out_ < 0 || left.count() <= 0)
            return false;
        pollfd fd{out_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[512];
        const ssize_t n = read(out_, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        buffered_.append(chunk, static_cast<std::size_t>(n));
    }
}

void Child::kill() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        // Reaps the child so that no zombie stays; the pid reset then makes a second kill() do
        // nothing.
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    if (out_ >= 0) {
        close(out_);
        out_ = -1;
    }
}

PrivateBus::~PrivateBus() {
    stop();
}

bool PrivateBus::start() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vantrel-bus-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return false;
    // mkdtemp has replaced the X's in place. dir_ is set only now, so stop() removes nothing when
    // no directory was made.
    dir_ = pattern;
    const std::string config = dir_ + "/bus.conf";
    std::ofstream(config) << "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:path="
                          << dir_
                          << "/socket</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";
    // --nofork keeps the daemon under the pid that Child kills, and --print-address=1 sends its
    // address to stdout, which is the pipe read below.
    if (!daemon_.spawn({"/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork",
                        "--nopidfile", "--print-address=1"}))
        return false;
    return daemon_.readLine(address_, std::chrono::seconds(10)) && !address_.empty();
}

void PrivateBus::stop() {
    daemon_.kill();
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        dir_.clear();
    }
}

MockBluezProcess::~MockBluezProcess() {
    kill();
}

bool MockBluezProcess::start(const std::string& busAddress, const Options& options) {
    std::vector<std::string> argv = {VANTREL_BLUEZ_MOCK,
                                     "--bus-address",
                                     busAddress,
                                     "--scanners",
                                     std::to_string(options.scanners),
                                     "--mtu",
                                     std::to_string(options.mtu),
                                     "--read-every",
                                     std::to_string(options.readEvery),
                                     "--adapter",
                                     options.adapter};
    if (options.records >= 0) {
        argv.emplace_back("--records");
        argv.push_back(std::to_string(options.records));
    }
    if (!process_.spawn(argv))
        return false;
    std::string line;
    if (!process_.readLine(line, std::chrono::seconds(15)) || line != "ready")
        return false;
    try {
        control_ = sdbus::createSessionBusConnectionWithAddress(busAddress);
        proxy_ = sdbus::createProxy(*control_, bluez::kService, bluez_mock::kControlPath);
    } catch (const sdbus::Error&) {
        return false;
    }
    return true;
}

void MockBluezProcess::kill() {
    proxy_.reset();
    control_.reset();
    process_.kill();
}

namespace {

template <class... Args>
bool control(sdbus::IProxy* proxy, const char* method, Args&&... args) {
    // Covers calls before start() and after kill(), when there is no proxy.
    if (proxy == nullptr)
        return false;
    try {
        proxy->callMethod(method)
            .onInterface(bluez_mock::kControlInterface)
            .withTimeout(kCallTimeout)
            .withArguments(std::forward<Args>(args)...);
        return true;
    } catch (const sdbus::Error&) {
        return false;
    }
}

}  // namespace

bool MockBluezProcess::setPowered(bool on) {
    return control(proxy_.get(), "SetPowered", on);
}

bool MockBluezProcess::dropLink(const std::string& address) {
    return control(proxy_.get(), "DropLink", address);
}

bool MockBluezProcess::dropDevice(const std::string& address) {
    return control(proxy_.get(), "DropDevice", address);
}

bool MockBluezProcess::failNext(const std::string& method, const std::string& errorName) {
    return control(proxy_.get(), "FailNext", method, errorName);
}

bool MockBluezProcess::setMtu(int mtu) {
    // sdbus-c++ derives the D-Bus type from the C++ type, so the cast sends an unsigned 16-bit
    // value instead of a signed 32-bit one.
    return control(proxy_.get(), "SetMtu", static_cast<std::uint16_t>(mtu));
}

bool MockBluezProcess::readTag(const std::string& address) {
    return control(proxy_.get(), "ReadTag", address);
}

bool MockBluezProcess::setStoredRecords(const std::string& address, std::uint32_t count) {
    return control(proxy_.get(), "SetStoredRecords", address, count);
}

bool MockBluezProcess::flood(const std::string& address, std::uint32_t count) {
    return control(proxy_.get(), "Flood", address, count);
}

// The list is empty both when nothing was written and when the call failed.
std::vector<std::string> MockBluezProcess::writes(const std::string& address) {
    std::vector<std::string> result;
    if (!proxy_)
        return result;
    try {
        proxy_->callMethod("Writes")
            .onInterface(bluez_mock::kControlInterface)
            .withTimeout(kCallTimeout)
            .withArguments(address)
            .storeResultsTo(result);
    } catch (const sdbus::Error&) {
    }
    return result;
}

Dbusmock::~Dbusmock() {
    proxies_.clear();
    bus_.reset();
    process_.kill();
}

bool Dbusmock::start(const std::string& busAddress) {
    if (access("/usr/bin/python3", X_OK) != 0)
        return false;
    // The template belongs on the system bus; the variable points "the
    // system bus" of that process at our private one.
    if (!process_.spawn({"/usr/bin/python3", "-m", "dbusmock", "--template", "bluez5"},
                        {"DBUS_SYSTEM_BUS_ADDRESS=" + busAddress}))
        return false;
    try {
        bus_ = sdbus::createSessionBusConnectionWithAddress(busAddress);
        auto daemon = sdbus::createProxy(*bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus");
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        // Only the name's owner is watched, not the child: if Python exits early, the loop still
        // runs its 20 seconds.
        while (Clock::now() < deadline) {
            bool owned = false;
            daemon->callMethod("NameHasOwner")
                .onInterface("org.freedesktop.DBus")
                .withTimeout(kCallTimeout)
                .withArguments(std::string(bluez::kService))
                .storeResultsTo(owned);
            if (owned)
                return true;
            // The interpreter takes a moment to start; ask again shortly.
            poll(nullptr, 0, 20);
        }
    } catch (const sdbus::Error&) {
    }
    return false;
}

sdbus::IProxy& Dbusmock::object(const std::string& path) {
    for (auto& [known, proxy] : proxies_) {
        if (known == path)
            return *proxy;
    }
    // The proxies are held by pointer, so references handed out earlier stay valid when the vector
    // grows. bus_ must exist, so start() comes first.
    proxies_.emplace_back(path, sdbus::createProxy(*bus_, bluez::kService, path));
    return *proxies_.back().second;
}

std::string devicePath(const std::string& address) {
    std::string path = "/org/bluez/hci0/dev_" + address;
    // D4:36:39:8A:12:01 becomes /org/bluez/hci0/dev_D4_36_39_8A_12_01; the prefix has no colon, so
    // only the address changes.
    for (char& c : path) {
        if (c == ':')
            c = '_';
    }
    return path;
}

}  // namespace bluez_test
