#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

namespace bluez_test {

// A child process, killed (with its pipes closed) when this goes. It also
// dies with the test program, so nothing outlives a crashed test.
class Child {
  public:
    Child() = default;
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Starts `argv` with its stdout on a pipe; `env` entries ("NAME=value")
    // are added to the environment.
    bool spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
    // The next line of its stdout, waiting at most `timeout`; false on
    // time-out or end of output.
    bool readLine(std::string& line, std::chrono::milliseconds timeout);
    void kill();
    bool running() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffered_;
};

// A dbus-daemon of our own, on a socket in a temp dir, with a config that
// lets every peer own any name: never the system bus.
class PrivateBus {
  public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool start();
    // The bus goes away, as when its daemon dies.
    void stop();
    const std::string& address() const { return address_; }

  private:
    Child daemon_;
    std::string dir_;
    std::string address_;
};

// The mock BlueZ executable on a private bus, with a control connection.
class MockBluezProcess {
  public:
    struct Options {
        int scanners = 3;
        int mtu = 247;
        // Seconds between a connected scanner's own reads; 0: none.
        int readEvery = 0;
        // Stored records of the first scanner; negative: its usual ones.
        int records = -1;
        std::string adapter = "hci0";
    };

    MockBluezProcess() = default;
    ~MockBluezProcess();
    MockBluezProcess(const MockBluezProcess&) = delete;
    MockBluezProcess& operator=(const MockBluezProcess&) = delete;

    // Waits until the mock owns org.bluez on the bus.
    bool start(const std::string& busAddress, const Options& options);
    void kill();

    // The control calls (see the mock); false when the call failed.
    bool setPowered(bool on);
    bool dropLink(const std::string& address);
    bool dropDevice(const std::string& address);
    bool failNext(const std::string& method, const std::string& errorName);
    bool setMtu(int mtu);
    bool readTag(const std::string& address);
    bool setStoredRecords(const std::string& address, std::uint32_t count);
    // `count` notifications of a whole payload each, back to back.
    bool flood(const std::string& address, std::uint32_t count);
    // Every write the scanner received, in order.
    std::vector<std::string> writes(const std::string& address);

  private:
    Child process_;
    std::unique_ptr<sdbus::IConnection> control_;
    std::unique_ptr<sdbus::IProxy> proxy_;
};

// python3-dbusmock's BlueZ template on a private bus, driven through its own
// mock interfaces: a BlueZ we did not write.
class Dbusmock {
  public:
    Dbusmock() = default;
    ~Dbusmock();
    Dbusmock(const Dbusmock&) = delete;
    Dbusmock& operator=(const Dbusmock&) = delete;

    // False when python3-dbusmock is missing or did not come up.
    bool start(const std::string& busAddress);
    sdbus::IConnection& bus() { return *bus_; }
    // A method call on `path` of org.bluez; false when it failed.
    sdbus::IProxy& object(const std::string& path);

  private:
    Child process_;
    std::unique_ptr<sdbus::IConnection> bus_;
    std::vector<std::pair<std::string, std::unique_ptr<sdbus::IProxy>>> proxies_;
};

// The device object path BlueZ gives an address on hci0.
std::string devicePath(const std::string& address);

inline constexpr std::chrono::seconds kCallTimeout{5};

}  // namespace bluez_test
