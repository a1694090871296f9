/*
 * Drives BlueZ over D-Bus from one worker thread, so bus, proxies, devices and links need no lock.
 * Callers queue closures and ring an eventfd; the loop runs them, handles bus messages and checks
 * connection deadlines, and outcomes leave as events through the inbox. A link goes from
 * Connecting to Resolving to Ready and is erased when it fails, ends or is lost. When the bus,
 * BlueZ or the adapter goes away, the links are reported lost, and BlueZ's objects are read afresh
 * on its return. Sending and asking for the payload size block the caller for an answer.
 */
#include "desktop/bluez/bluez_client.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "desktop/bluez/bluez_errors.h"

namespace bluez {

namespace {

using Clock = std::chrono::steady_clock;
using Properties = std::map<std::string, sdbus::Variant>;
using Interfaces = std::map<std::string, Properties>;
using ManagedObjects = std::map<sdbus::ObjectPath, Interfaces>;

// No member is named, so added and removed interfaces both arrive at onObjectsChanged, which tells
// them apart by the signal's name.
constexpr const char* kMatchObjects =
    "type='signal',sender='org.bluez',interface='org.freedesktop.DBus.ObjectManager'";
constexpr const char* kMatchProperties =
    "type='signal',sender='org.bluez',interface='org.freedesktop.DBus.Properties',"
    "member='PropertiesChanged'";
// The arg0 filter keeps out the comings and goings of other bus names.
constexpr const char* kMatchOwner =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
    "member='NameOwnerChanged',arg0='org.bluez'";
// Payloads beyond the largest ATT MTU (517) are taken as a fault of the peer.
constexpr int kLargestPayload = 514;

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A missing key or a value of another type leaves `out` as it was and returns false. Callers rely
// on that: a signal carrying only some properties must not reset the others.
template <class T>
bool take(const Properties& props, const char* key, T& out) {
    const auto it = props.find(key);
    if (it == props.end() || !it->second.containsValueOfType<T>())
        return false;
    out = it->second.get<T>();
    return true;
}

// Strictly below, at a path boundary: "/org/bluez/hci0/dev_A" is below "/org/bluez/hci0", but
// "/org/bluez/hci01/dev_A" is not, since a slash must follow the parent. The parent itself does
// not count either.
bool isBelow(const std::string& path, const std::string& parent) {
    return path.size() > parent.size() + 1 && path.compare(0, parent.size(), parent) == 0 &&
           path[parent.size()] == '/';
}

// Keeps the raw D-Bus error name beside the explanation; the message follows after a colon only if
// there is one.
std::string describe(const sdbus::Error& error) {
    std::string line = explainError(error.getName()) + " (" + error.getName();
    if (!error.getMessage().empty())
        line += ": " + error.getMessage();
    return line + ")";
}

}  // namespace

// The public methods run on the caller's thread and hand their work over through submit; the
// handlers and helpers that touch bus state run on the D-Bus thread. Settings stay unchanged after
// construction, so both sides may read them.
class BluezClient::Worker {
  public:
    // The eventfd is non-blocking because drainWake also reads it when no wake is pending; a
    // blocking read would then hold up the whole loop.
    Worker(const ClientSettings& settings, EventInbox& inbox)
        : settings_(settings),
          inbox_(inbox),
          adapterPath_("/org/bluez/" + settings.adapter),
          wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        // setUpGatt compares UUIDs as lower-case text, so the configured ones are folded once
        // here.
        settings_.gattService = lower(settings_.gattService);
        settings_.gattWrite = lower(settings_.gattWrite);
        settings_.gattNotify = lower(settings_.gattNotify);
    }

    // The thread polls and reads the descriptor until it ends, so it is joined before the
    // descriptor is closed.
    ~Worker() {
        stop();
        if (wakeFd_ >= 0)
            close(wakeFd_);
    }

    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Does nothing while a thread is still joinable. The flag is cleared before the thread exists,
    // or a start after a stop would end at once.
    void start() {
        if (thread_.joinable())
            return;
        stopping_ = false;
        thread_ = std::thread([this] { run(); });
    }

    // The flag is set before the wake, so the loop finds it set when poll returns. A blocking
    // D-Bus call in progress is waited for, up to its timeout. Must not be called on the D-Bus
    // thread, which cannot join itself.
    void stop() {
        if (!thread_.joinable())
            return;
        stopping_ = true;
        wake();
        thread_.join();
    }

    // Runs `task` on the D-Bus thread.
    void submit(std::function<void()> task) {
        {
            // Held only for the push. Tasks may be submitted from the D-Bus thread too, by
            // handlers that want work done in a later round.
            std::lock_guard<std::mutex> lock(tasksMutex_);
            tasks_.push_back(std::move(task));
        }
        // Comes after the push: a wake sent first could be drained before the task is queued,
        // leaving the loop asleep with work waiting.
        wake();
    }

    // Runs `task` on the D-Bus thread and waits for its answer; `fallback`
    // when the thread does not answer in time.
    template <class T>
    T ask(std::function<void(std::shared_ptr<std::promise<T>>)> task, T fallback,
          std::chrono::milliseconds wait) {
        // With no thread, nothing would take the task from the queue, so the caller would only sit
        // out the timeout.
        if (!thread_.joinable())
            return fallback;
        // Shared because the task or a later D-Bus reply may still set it after the caller gave up
        // waiting. Called on the D-Bus thread, this would wait for itself until the timeout.
        auto promise = std::make_shared<std::promise<T>>();
        std::future<T> answer = promise->get_future();
        submit([task = std::move(task), promise] { task(promise); });
        if (answer.wait_for(wait) != std::future_status::ready)
            return fallback;
        return answer.get();
    }

    // The wish to scan is recorded even when discovery cannot start now; readObjects picks it up
    // once the adapter is there and powered.
    void startScan() {
        submit([this] {
            wantScan_ = true;
            startDiscovery();
        });
    }

    // The wish is withdrawn first, whatever state the bus is in, so that a later readObjects does
    // not restart the scan.
    void stopScan() {
        submit([this] {
            wantScan_ = false;
            if (bus_ && adapterPresent_) {
                try {
                    proxy(adapterPath_)
                        .callMethod("StopDiscovery")
                        .onInterface(kAdapterInterface)
                        .withTimeout(settings_.callTimeout);
                } catch (const sdbus::Error&) {
                    // No discovery was running: nothing to stop.
                }
            }
        });
    }

    void connect(const std::string& address) {
        submit([this, address] { beginConnect(address); });
    }

    void disconnect(const std::string& address) {
        submit([this, address] { endLink(address); });
    }

    bool send(const std::string& address, const unsigned char* bytes, int len) {
        // Copied because the task may run after the caller has timed out and released its buffer.
        // A negative length counts as zero.
        std::vector<std::uint8_t> data(bytes, bytes + std::max(len, 0));
        // The answer comes once BlueZ answered every piece, or a call timed out.
        return ask<bool>(
            [this, address, data = std::move(data)](std::shared_ptr<std::promise<bool>> done) {
                // The half second on top of the call timeout lets a D-Bus timeout come back as an
                // error reply before the caller stops waiting.
                write(address, data, std::move(done));
            },
            false, settings_.callTimeout + std::chrono::milliseconds(500));
    }

    // Zero means no link ready for data, or no answer from the thread in time.
    int payloadOf(const std::string& address) {
        return ask<int>(
            [this, address](std::shared_ptr<std::promise<int>> done) {
                const auto it = links_.find(address);
                done->set_value(it != links_.end() && it->second.stage == Stage::Ready
                                    ? it->second.payload
                                    : 0);
            },
            0, settings_.callTimeout);
    }

  private:
    // What BlueZ last said about a device. `hasRssi` separates a signal not yet known from a true
    // reading of 0.
    struct Device {
        std::string address;
        std::string name;
        int rssi = 0;
        bool hasRssi = false;
        bool connected = false;
        bool servicesResolved = false;
    };

    // Connecting lasts until BlueZ answers Connect, Resolving until the GATT paths are found and
    // notifications are on. The deadline counts only in these two stages; data is sent and
    // received only in Ready.
    enum class Stage { Connecting, Resolving, Ready };

    // Keeps its own name and address, so a loss can still be reported after BlueZ has removed the
    // device entry.
    struct Link {
        std::string address;
        std::string name;
        std::string devicePath;
        std::string writePath;
        std::string notifyPath;
        int payload = kDefaultPayload;
        Stage stage = Stage::Connecting;
        Clock::time_point deadline;
    };

    // One write of several pieces: answered when the last piece is.
    struct PendingWrite {
        std::shared_ptr<std::promise<bool>> done;
        int remaining = 0;
        // The first failed piece clears this for good, so the whole write fails whatever the other
        // pieces answer.
        bool ok = true;
    };

    // An eventfd takes exactly eight bytes. The result may be ignored: a write fails for a full
    // counter only when it is already non-zero, and then poll wakes anyway.
    void wake() const {
        const std::uint64_t one = 1;
        if (wakeFd_ >= 0) [[maybe_unused]]
            const ssize_t ignored = ::write(wakeFd_, &one, sizeof one);
    }

    void post(RadioEvent event) { inbox_.post(std::move(event)); }

    void problem(const std::string& message) {
        // A scan restarted after every failure would repeat the same line.
        if (message == lastProblem_)
            return;
        lastProblem_ = message;
        RadioEvent event;
        event.kind = RadioEvent::Kind::Problem;
        event.message = message;
        post(std::move(event));
    }

    // Only transitions go out, so the many paths that find the radio off may all call this freely.
    void reportPower(bool on) {
        if (on == reportedPower_)
            return;
        reportedPower_ = on;
        RadioEvent event;
        event.kind = RadioEvent::Kind::Power;
        event.on = on;
        post(std::move(event));
    }

    void reportConnection(const Link& link, bool connected) {
        RadioEvent event;
        event.kind = RadioEvent::Kind::Connection;
        event.name = link.name;
        event.address = link.address;
        event.on = connected;
        post(std::move(event));
    }

    // A device is held back until it has both a name and a signal strength, and the name must
    // begin with the configured prefix. A name shorter than the prefix compares unequal; an empty
    // prefix lets every named device through.
    void reportFound(const Device& device) {
        if (device.name.empty() || !device.hasRssi ||
            device.name.compare(0, settings_.namePrefix.size(), settings_.namePrefix) != 0)
            return;
        RadioEvent event;
        event.kind = RadioEvent::Kind::Found;
        event.name = device.name;
        event.address = device.address;
        event.rssi = device.rssi;
        post(std::move(event));
    }

    // Made on first use and kept by path. Needs a live `bus_`, and each proxy is tied to that
    // connection, so the cache is emptied whenever the connection is dropped.
    sdbus::IProxy& proxy(const std::string& path) {
        auto& slot = proxies_[path];
        if (!slot)
            slot = sdbus::createProxy(*bus_, kService, path);
        return *slot;
    }

    // Each round runs tasks before it waits, so work queued before the thread was up is not left
    // until the first bus message. Once the bus is lost, the rounds go on through waitWithoutBus.
    void run() {
        open();
        while (!stopping_) {
            runTasks();
            // Tasks can block on D-Bus calls for a while; a stop requested meanwhile should not
            // have to get through another wait.
            if (stopping_)
                break;
            if (!bus_) {
                waitWithoutBus();
                continue;
            }
            if (!processBus())
                continue;
            checkDeadlines();
        }
        // Proxies and match slots use the connection, so they go before it.
        proxies_.clear();
        slots_.clear();
        bus_.reset();
    }

    // Swapping the queue out frees the lock before anything runs, so a task may itself call
    // submit; what it adds runs in the next round. A D-Bus error ends only the task that threw it,
    // and the rest still run.
    void runTasks() {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard<std::mutex> lock(tasksMutex_);
            tasks.swap(tasks_);
        }
        for (auto& task : tasks) {
            try {
                task();
            } catch (const sdbus::Error& error) {
                problem("BlueZ: " + describe(error));
            }
        }
    }

    // One read resets the counter to zero, however many wakes have piled up.
    void drainWake() const {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(wakeFd_, &count, sizeof count);
    }

    // Without a bus: tasks still run (and fail fast) while we wait to try again.
    void waitWithoutBus() {
        const auto now = Clock::now();
        if (now >= retryAt_) {
            open();
            return;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(retryAt_ - now);
        pollfd fd{wakeFd_, POLLIN, 0};
        // The cast above cuts off fractions, so one millisecond is added: with 0.4 ms left, poll
        // waits 1 ms instead of returning at once and spinning until the retry is due.
        poll(&fd, 1, static_cast<int>(wait.count()) + 1);
        drainWake();
    }

    // One round of the bus: wait for traffic, a task or a deadline, then
    // process everything pending. False when the bus went away.
    bool processBus() {
        try {
            const sdbus::IConnection::PollData data = bus_->getEventLoopPollData();
            pollfd fds[2] = {{data.fd, data.events, 0}, {wakeFd_, POLLIN, 0}};
            // A negative value means wait without limit, so the nearer deadline wins: no limit
            // against 250 gives 250, and 100 against 250 stays 100.
            int timeout = data.getPollTimeout();
            const int deadline = millisToNextDeadline();
            if (deadline >= 0 && (timeout < 0 || deadline < timeout))
                timeout = deadline;
            poll(fds, 2, timeout);
            if (fds[1].revents & POLLIN)
                drainWake();
            // One call handles one message, so it repeats until nothing is pending. The signal and
            // reply handlers run in here, on this thread, which is why they change the maps
            // without locking.
            while (bus_ && bus_->processPendingRequest()) {
            }
            // Checked after the drain, so messages that arrived before the hang-up are still
            // handled.
            if (fds[0].revents & (POLLHUP | POLLERR)) {
                lostBus("the D-Bus bus closed the connection");
                return false;
            }
        } catch (const sdbus::Error& error) {
            lostBus(describe(error));
            return false;
        }
        return bus_ != nullptr;
    }

    // Gives -1 when no link is being set up, which poll takes as no limit. A passed deadline
    // counts as 0 left, and the added millisecond makes up for truncation: 249.6 ms becomes 249,
    // then 250, so the loop does not wake too early.
    int millisToNextDeadline() const {
        int best = -1;
        const auto now = Clock::now();
        for (const auto& [address, link] : links_) {
            if (link.stage == Stage::Ready)
                continue;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(link.deadline - now).count();
            const int millis = static_cast<int>(std::max<long long>(left, 0)) + 1;
            if (best < 0 || millis < best)
                best = millis;
        }
        return best;
    }

    void checkDeadlines() {
        const auto now = Clock::now();
        // Collected first because failLink erases from `links_`, which would invalidate the
        // iteration.
        std::vector<std::string> late;
        for (const auto& [address, link] : links_) {
            if (link.stage != Stage::Ready && now >= link.deadline)
                late.push_back(address);
        }
        for (const std::string& address : late) {
            const Link link = links_[address];
            problem("Connecting to " + link.name + " timed out: no usable link within " +
                    std::to_string(settings_.connectTimeout.count() / 1000) + " s");
            failLink(address);
        }
    }

    void open() {
        // Set before the attempt, so a failure here already has its pause before the next try.
        retryAt_ = Clock::now() + settings_.reconnectPause;
        const bool reopening = hadBus_;
        try {
            bus_ = settings_.busAddress.empty()
                       ? sdbus::createSystemBusConnection()
                       : sdbus::createSessionBusConnectionWithAddress(settings_.busAddress);
        } catch (const sdbus::Error& error) {
            bus_.reset();
            // A bus that was there before has been reported as lost already, so failed retries
            // stay quiet.
            if (!reopening) {
                problem("Cannot reach the D-Bus " +
                        (settings_.busAddress.empty() ? std::string("system bus")
                                                      : "bus at " + settings_.busAddress) +
                        ": " + describe(error) + "; Bluetooth stays off");
            }
            reportPower(false);
            return;
        }
        hadBus_ = true;
        if (reopening)
            problem("D-Bus is back");
        // Signals are subscribed to before the objects are read. The other way round, a change
        // between the two steps would go unnoticed. Each slot owns its match rule, and clearing
        // `slots_` ends the subscription.
        try {
            slots_.push_back(
                bus_->addMatch(kMatchObjects, [this](sdbus::Message& m) { onObjectsChanged(m); }));
            slots_.push_back(bus_->addMatch(kMatchProperties,
                                            [this](sdbus::Message& m) { onPropertiesChanged(m); }));
            slots_.push_back(
                bus_->addMatch(kMatchOwner, [this](sdbus::Message& m) { onOwnerChanged(m); }));
        } catch (const sdbus::Error& error) {
            lostBus(describe(error));
            return;
        }
        readObjects();
    }

    // Drops everything tied to the connection, then the connection, and puts the next attempt one
    // pause ahead. Links are reported lost last, when no stale proxy is left.
    void lostBus(const std::string& why) {
        problem("Lost the D-Bus connection to BlueZ (" + why +
                "): Bluetooth is off until it comes back");
        proxies_.clear();
        slots_.clear();
        bus_.reset();
        retryAt_ = Clock::now() + settings_.reconnectPause;
        forgetBluez();
    }

    // BlueZ or its bus is gone: every link with it.
    void forgetBluez() {
        // `wantScan_` is deliberately left alone here: it is what lets a scan resume after the
        // outage.
        adapterPresent_ = false;
        devices_.clear();
        reportPower(false);
        dropAllLinks();
    }

    void dropAllLinks() {
        // The map is emptied before the reports go out; replies to a Connect still under way then
        // find no link and do nothing.
        std::map<std::string, Link> links;
        links.swap(links_);
        for (const auto& [address, link] : links)
            reportConnection(link, false);
    }

    // Everything BlueZ exports now: the adapter and the devices it knows.
    void readObjects() {
        // Rebuilds the device table from a full listing rather than patching it, so devices that
        // vanished unnoticed do not linger. Existing links are kept unless the call fails.
        ManagedObjects objects;
        try {
            proxy("/")
                .callMethod("GetManagedObjects")
                .onInterface(kObjectManagerInterface)
                .withTimeout(settings_.callTimeout)
                .storeResultsTo(objects);
        } catch (const sdbus::Error& error) {
            problem("Cannot read BlueZ's objects: " + describe(error));
            forgetBluez();
            return;
        }
        devices_.clear();
        adapterPresent_ = false;
        std::vector<std::string> adapters;
        for (const auto& [path, interfaces] : objects) {
            if (const auto adapter = interfaces.find(kAdapterInterface);
                adapter != interfaces.end()) {
                // "/org/bluez/hci1" gives "hci1"; the names are gathered so the message below can
                // list what BlueZ has when the configured adapter is absent.
                adapters.push_back(path.substr(path.rfind('/') + 1));
                if (path == adapterPath_) {
                    adapterPresent_ = true;
                    take(adapter->second, "Powered", powered_);
                }
            }
            // Devices of other adapters are passed over, since their paths lie outside the
            // configured one.
            if (const auto device = interfaces.find(kDeviceInterface);
                device != interfaces.end() && isBelow(path, adapterPath_))
                updateDevice(path, device->second);
        }
        if (!adapterPresent_) {
            std::string known;
            for (const std::string& name : adapters)
                known += (known.empty() ? "" : ", ") + name;
            problem("No Bluetooth adapter " + settings_.adapter +
                    (known.empty() ? std::string(" (BlueZ has none)")
                                   : " (BlueZ has " + known + "; try --adapter)"));
            reportPower(false);
            return;
        }
        if (!powered_)
            problem("The Bluetooth adapter " + settings_.adapter +
                    " is off: switch it on (bluetoothctl power on)");
        reportPower(powered_);
        // Resumes a scan that was asked for while the adapter or the bus was away.
        if (wantScan_)
            startDiscovery();
    }

    // Returns true when the device's name or signal changed.
    bool updateDevice(const std::string& path, const Properties& props) {
        // Creates the entry if the path is new, so a signal about a device not listed before works
        // as well.
        Device& device = devices_[path];
        bool seen = false;
        take(props, "Address", device.address);
        std::string name;
        // A name counts as news only when it differs, while a signal strength counts each time it
        // is sent, even with the same number.
        if (take(props, "Name", name) && name != device.name) {
            device.name = name;
            seen = true;
        }
        // BlueZ sends RSSI as a 16-bit integer and take needs the exact type; reading straight
        // into an int would find nothing.
        std::int16_t rssi = 0;
        if (take(props, "RSSI", rssi)) {
            device.rssi = rssi;
            device.hasRssi = true;
            seen = true;
        }
        take(props, "Connected", device.connected);
        take(props, "ServicesResolved", device.servicesResolved);
        return seen;
    }

    // Returns quietly when there is nothing to scan with. The filter is set before discovery
    // starts so that it applies from the beginning, and a failure to set it does not prevent the
    // scan.
    void startDiscovery() {
        if (!bus_ || !adapterPresent_ || !powered_)
            return;
        try {
            // Only LE scanners: a classic inquiry would slow discovery down.
            proxy(adapterPath_)
                .callMethod("SetDiscoveryFilter")
                .onInterface(kAdapterInterface)
                .withTimeout(settings_.callTimeout)
                .withArguments(Properties{{"Transport", sdbus::Variant(std::string("le"))}});
        } catch (const sdbus::Error&) {
            // An older BlueZ without filters scans everything; that still works.
        }
        try {
            proxy(adapterPath_)
                .callMethod("StartDiscovery")
                .onInterface(kAdapterInterface)
                .withTimeout(settings_.callTimeout);
        } catch (const sdbus::Error& error) {
            // Discovery already running is what was wanted, so this counts as success and the
            // known devices are still reported below.
            if (error.getName() != "org.bluez.Error.InProgress") {
                problem("Cannot scan for scanners: " + describe(error));
                return;
            }
        }
        // Scanners BlueZ already saw in this discovery are reported again,
        // since the app forgets what it found whenever it scans anew. One
        // BlueZ holds a link to already (left by an earlier run) does not
        // advertise, yet is there to be used: it is reported too.
        for (const auto& [path, device] : devices_)
            reportFound(device);
    }

    // Devices are keyed by object path, so an address needs a search; an empty result means BlueZ
    // does not list it.
    std::string pathOf(const std::string& address) const {
        for (const auto& [path, device] : devices_) {
            if (device.address == address)
                return path;
        }
        return {};
    }

    void beginConnect(const std::string& address) {
        Link link;
        link.address = address;
        link.devicePath = pathOf(address);
        // A repeated request changes nothing: the first one keeps its deadline and will report the
        // outcome.
        if (links_.count(address) != 0)
            return;  // already on its way
        if (!bus_ || link.devicePath.empty()) {
            problem("Cannot connect to " + address + ": BlueZ does not know it now");
            // The caller learns of a connection only through events, so the refusal is sent as
            // one. Its name is empty, since no device was found.
            reportConnection(link, false);
            return;
        }
        link.name = devices_[link.devicePath].name;
        link.deadline = Clock::now() + settings_.connectTimeout;
        // Stored before the call goes out, because the reply handler looks the link up by address.
        links_[address] = link;
        const auto timeout =
            std::chrono::duration_cast<std::chrono::microseconds>(settings_.connectTimeout);
        // Asynchronous, so the loop stays free while BlueZ connects, which can take seconds.
        proxy(link.devicePath)
            .callMethodAsync("Connect")
            .onInterface(kDeviceInterface)
            .withTimeout(timeout)
            .uponReplyInvoke([this, address](const sdbus::Error* error) {
                // The user may have disconnected, or the deadline may have passed, before the
                // reply came; then there is no link left to continue.
                const auto it = links_.find(address);
                if (it == links_.end())
                    return;
                if (error != nullptr && error->getName() != "org.bluez.Error.AlreadyConnected") {
                    problem("Connecting to " + it->second.name + " failed: " + describe(*error));
                    failLink(address);
                    return;
                }
                it->second.stage = Stage::Resolving;
                // With the services resolved already, no further signal would come to start the
                // setup, so it starts here; otherwise onDeviceChanged does it. It is submitted
                // because setUpGatt makes blocking calls, which do not belong inside a reply
                // handler.
                if (devices_[it->second.devicePath].servicesResolved)
                    submit([this, address] { setUpGatt(address); });
            });
    }

    // The link could not be made (or was lost before it was usable).
    void failLink(const std::string& address) {
        const auto it = links_.find(address);
        if (it == links_.end())
            return;
        // Copied because erasing destroys the original. The link is erased before the disconnect
        // so that BlueZ's own Connected=false finds nothing and the loss is not reported twice.
        const Link link = it->second;
        links_.erase(it);
        disconnectDevice(link.devicePath);
        reportConnection(link, false);
    }

    // Nobody waits for the outcome, hence the empty reply handler. An unknown device, given as an
    // empty path, is passed over.
    void disconnectDevice(const std::string& devicePath) {
        if (!bus_ || devicePath.empty())
            return;
        try {
            proxy(devicePath)
                .callMethodAsync("Disconnect")
                .onInterface(kDeviceInterface)
                .withTimeout(
                    std::chrono::duration_cast<std::chrono::microseconds>(settings_.callTimeout))
                .uponReplyInvoke([](const sdbus::Error*) {});
        } catch (const sdbus::Error&) {
            // The bus is going; the link goes with it.
        }
    }

    // The user's disconnection.
    void endLink(const std::string& address) {
        const auto it = links_.find(address);
        // BlueZ may hold a connection that has no link here, so it is still asked to close it. No
        // event follows, as none was open from this side.
        if (it == links_.end()) {
            disconnectDevice(pathOf(address));
            return;
        }
        const Link link = it->second;
        links_.erase(it);
        disconnectDevice(link.devicePath);
        // BlueZ's Connected=false follows, but the link is ours no more.
        reportConnection(link, false);
    }

    void setUpGatt(const std::string& address) {
        const auto it = links_.find(address);
        // Setup can be submitted twice, by the Connect reply and by the ServicesResolved signal.
        // The second run finds the link Ready and leaves it alone.
        if (it == links_.end() || it->second.stage != Stage::Resolving || !bus_)
            return;
        Link& link = it->second;
        ManagedObjects objects;
        try {
            proxy("/")
                .callMethod("GetManagedObjects")
                .onInterface(kObjectManagerInterface)
                .withTimeout(settings_.callTimeout)
                .storeResultsTo(objects);
        } catch (const sdbus::Error& error) {
            problem("Cannot read the services of " + link.name + ": " + describe(error));
            failLink(address);
            return;
        }
        // The service must lie below this device's path: the listing covers all devices, and
        // another scanner may offer the same UUID.
        std::string servicePath;
        for (const auto& [path, interfaces] : objects) {
            const auto service = interfaces.find(kGattServiceInterface);
            std::string uuid;
            if (service != interfaces.end() && isBelow(path, link.devicePath) &&
                take(service->second, "UUID", uuid) && lower(uuid) == settings_.gattService)
                servicePath = path;
        }
        // Characteristics lie below their service, so the service path has to be known before this
        // second pass. Without an MTU property, `mtu` stays 0 and the default payload is used.
        int mtu = 0;
        for (const auto& [path, interfaces] : objects) {
            const auto characteristic = interfaces.find(kGattCharacteristicInterface);
            if (servicePath.empty() || characteristic == interfaces.end() ||
                !isBelow(path, servicePath))
                continue;
            std::string uuid;
            take(characteristic->second, "UUID", uuid);
            uuid = lower(uuid);
            if (uuid == settings_.gattWrite) {
                link.writePath = path;
                std::uint16_t reported = 0;
                if (take(characteristic->second, "MTU", reported))
                    mtu = reported;
            }
            if (uuid == settings_.gattNotify)
                link.notifyPath = path;
        }
        // Names the first thing missing, in the order service, write, notify, along with the
        // option that sets it.
        if (servicePath.empty() || link.writePath.empty() || link.notifyPath.empty()) {
            problem(link.name + " does not offer the GATT " +
                    (servicePath.empty() ? "service " + settings_.gattService + " (--gatt-service)"
                     : link.writePath.empty()
                         ? "write characteristic " + settings_.gattWrite + " (--gatt-write)"
                         : "notify characteristic " + settings_.gattNotify + " (--gatt-notify)"));
            failLink(address);
            return;
        }
        // The overhead is taken off the MTU and the result kept between 1 and 514, so one piece
        // fits into one ATT packet.
        link.payload = mtu > kAttOverhead ? std::clamp(mtu - kAttOverhead, 1, kLargestPayload)
                                          : kDefaultPayload;
        // The link is not called usable until notifications are on; without them the scanner's
        // data would not arrive.
        try {
            proxy(link.notifyPath)
                .callMethod("StartNotify")
                .onInterface(kGattCharacteristicInterface)
                .withTimeout(settings_.callTimeout);
        } catch (const sdbus::Error& error) {
            problem("Cannot listen to " + link.name + ": " + describe(error));
            failLink(address);
            return;
        }
        link.stage = Stage::Ready;
        // The link works now, so if an earlier problem comes back, it is news again and must not
        // be swallowed as a repeat.
        lastProblem_.clear();
        reportConnection(link, true);
    }

    void write(const std::string& address, const std::vector<std::uint8_t>& data,
               std::shared_ptr<std::promise<bool>> done) {
        const auto it = links_.find(address);
        // Answers at once instead of letting the caller run into its timeout. Empty data is
        // refused too: with no pieces, no reply would ever settle the promise.
        if (!bus_ || it == links_.end() || it->second.stage != Stage::Ready || data.empty()) {
            done->set_value(false);
            return;
        }
        const Link& link = it->second;
        auto pending = std::make_shared<PendingWrite>();
        pending->done = std::move(done);
        const std::size_t piece = static_cast<std::size_t>(link.payload);
        // Rounded up: 45 bytes in pieces of 20 give (45 + 19) / 20 = 3, sent as 20, 20 and 5.
        pending->remaining = static_cast<int>((data.size() + piece - 1) / piece);
        // "command" asks for a write without response, so a good reply means that BlueZ took the
        // bytes, not that the scanner acted on them.
        const Properties options{{"type", sdbus::Variant(std::string("command"))}};
        const auto timeout =
            std::chrono::duration_cast<std::chrono::microseconds>(settings_.callTimeout);
        // Sent one after another on one connection, the pieces reach BlueZ in order.
        for (std::size_t at = 0; at < data.size(); at += piece) {
            const std::vector<std::uint8_t> chunk(
                data.begin() + static_cast<std::ptrdiff_t>(at),
                data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), at + piece)));
            try {
                proxy(link.writePath)
                    .callMethodAsync("WriteValue")
                    .onInterface(kGattCharacteristicInterface)
                    .withTimeout(timeout)
                    .withArguments(chunk, options)
                    .uponReplyInvoke([this, pending](const sdbus::Error* error) {
                        // All pieces share `pending`, and their replies are handled on this one
                        // thread, so the count needs no lock. Only the first failure is described;
                        // the last reply to arrive settles the promise.
                        if (error != nullptr) {
                            if (pending->ok)
                                problem("A write to the scanner failed: " + describe(*error));
                            pending->ok = false;
                        }
                        if (--pending->remaining == 0)
                            pending->done->set_value(pending->ok);
                    });
            } catch (const sdbus::Error& error) {
                problem("A write to the scanner failed: " + describe(error));
                pending->ok = false;
                // Takes off the pieces that will not be sent, this one included. With 45 bytes in
                // pieces of 20 and a failure at 20, two of three go, and the reply to the first
                // piece then answers false. A failure at 0 leaves none outstanding, so the answer
                // is given here.
                pending->remaining -= static_cast<int>((data.size() - at + piece - 1) / piece);
                if (pending->remaining <= 0)
                    pending->done->set_value(false);
                return;
            }
        }
    }

    // The object path comes first in both signals; what follows depends on the member, so it is
    // read only after that is known.
    void onObjectsChanged(sdbus::Message& message) {
        const std::string member = message.getMemberName();
        sdbus::ObjectPath path;
        message >> path;
        if (member == "InterfacesAdded") {
            Interfaces interfaces;
            message >> interfaces;
            if (const auto adapter = interfaces.find(kAdapterInterface);
                adapter != interfaces.end() && path == adapterPath_) {
                // The adapter came (back): start over from BlueZ's view.
                submit([this] { readObjects(); });
                return;
            }
            const auto device = interfaces.find(kDeviceInterface);
            if (device == interfaces.end() || !isBelow(path, adapterPath_))
                return;
            // The entry is updated at all times, but reported only during a scan.
            if (updateDevice(path, device->second) && wantScan_)
                reportFound(devices_[path]);
            return;
        }
        if (member != "InterfacesRemoved")
            return;
        std::vector<std::string> removed;
        message >> removed;
        const bool wasDevice =
            std::find(removed.begin(), removed.end(), kDeviceInterface) != removed.end();
        const bool wasAdapter =
            std::find(removed.begin(), removed.end(), kAdapterInterface) != removed.end();
        // An adapter takes its devices and links with it, so nothing further needs looking up.
        if (wasAdapter && path == adapterPath_) {
            problem("The Bluetooth adapter " + settings_.adapter + " was removed");
            adapterPresent_ = false;
            devices_.clear();
            reportPower(false);
            dropAllLinks();
            return;
        }
        // Other interfaces going, such as a device's GATT objects, do not end a link here.
        if (!wasDevice)
            return;
        const auto device = devices_.find(path);
        if (device == devices_.end())
            return;
        // Saved before the entry is erased, because links are found by address while the signal
        // names a path.
        const std::string address = device->second.address;
        devices_.erase(device);
        if (links_.count(address) != 0) {
            problem(links_[address].name + " is out of reach");
            const Link link = links_[address];
            links_.erase(address);
            reportConnection(link, false);
        }
    }

    // Arguments must be read in signature order: the interface, then the changed values. The list
    // of invalidated properties that follows is not needed and stays unread.
    void onPropertiesChanged(sdbus::Message& message) {
        const std::string path = message.getPath();
        std::string interface;
        Properties changed;
        message >> interface >> changed;
        if (interface == kGattCharacteristicInterface) {
            onCharacteristicChanged(path, changed);
        } else if (interface == kDeviceInterface) {
            onDeviceChanged(path, changed);
        } else if (interface == kAdapterInterface && path == adapterPath_) {
            bool powered = false;
            // A repeat of the known state is ignored, so links are dropped once per switch-off.
            if (!take(changed, "Powered", powered) || powered == powered_)
                return;
            powered_ = powered;
            if (!powered) {
                problem("The Bluetooth adapter " + settings_.adapter + " was switched off");
                reportPower(false);
                dropAllLinks();
            } else {
                // Lets a later switch-off be reported again, although its text is the same.
                lastProblem_.clear();
                reportPower(true);
            }
        }
    }

    // Only the notify characteristic of a Ready link is passed on; values from other paths match
    // no link and are dropped. A path belongs to one device, so the search ends at the first
    // match.
    void onCharacteristicChanged(const std::string& path, const Properties& changed) {
        std::vector<std::uint8_t> value;
        if (!take(changed, "Value", value) || value.empty())
            return;
        for (const auto& [address, link] : links_) {
            if (link.stage != Stage::Ready || link.notifyPath != path)
                continue;
            RadioEvent event;
            event.kind = RadioEvent::Kind::Data;
            event.name = link.name;
            event.address = link.address;
            event.bytes.assign(value.begin(), value.end());
            post(std::move(event));
            return;
        }
    }

    void onDeviceChanged(const std::string& path, const Properties& changed) {
        if (!isBelow(path, adapterPath_))
            return;
        // Read before updateDevice overwrites it. Only a change from connected to not connected
        // means a loss; a link still connecting also shows false.
        const bool wasConnected = devices_[path].connected;
        const bool seen = updateDevice(path, changed);
        Device& device = devices_[path];
        if (seen && wantScan_)
            reportFound(device);
        const auto link = links_.find(device.address);
        if (link == links_.end())
            return;
        if (wasConnected && !device.connected) {
            const Link lost = link->second;
            links_.erase(link);
            // A working link that drops is reported by its event alone; one that was still being
            // set up also gets a reason.
            if (lost.stage != Stage::Ready)
                problem("The link to " + lost.name + " closed while connecting");
            reportConnection(lost, false);
            return;
        }
        // Looks at this signal's own value, not the stored flag, so unrelated changes do not start
        // the setup again. If it arrives while still Connecting, updateDevice has stored it and
        // the Connect reply acts on it.
        bool resolved = false;
        if (take(changed, "ServicesResolved", resolved) && resolved &&
            link->second.stage == Stage::Resolving) {
            const std::string address = device.address;
            submit([this, address] { setUpGatt(address); });
        }
    }

    // An empty new owner means the daemon has gone. Any other means it has started or been
    // replaced, so what was known is read again, outside this handler because the read blocks.
    void onOwnerChanged(sdbus::Message& message) {
        std::string name;
        std::string before;
        std::string after;
        message >> name >> before >> after;
        if (name != kService)
            return;
        if (after.empty()) {
            problem("BlueZ left the bus: Bluetooth is off until bluetoothd is back");
            forgetBluez();
            return;
        }
        lastProblem_.clear();
        submit([this] { readObjects(); });
    }

    // The worker's own copy, with the UUIDs in lower case.
    ClientSettings settings_;
    // Held by reference: the inbox must outlive the worker, whose thread posts to it.
    EventInbox& inbox_;
    const std::string adapterPath_;
    const int wakeFd_;
    std::thread thread_;
    // Atomic because stop sets it on the caller's thread while the loop reads it.
    std::atomic<bool> stopping_{false};
    std::mutex tasksMutex_;
    // Guarded by `tasksMutex_`, and run in the order submitted.
    std::deque<std::function<void()>> tasks_;

    // Only the D-Bus thread touches what follows.
    std::unique_ptr<sdbus::IConnection> bus_;
    std::vector<sdbus::Slot> slots_;
    std::map<std::string, std::unique_ptr<sdbus::IProxy>> proxies_;
    // Keyed by D-Bus object path, whereas `links_` is keyed by the device's address.
    std::map<std::string, Device> devices_;
    std::map<std::string, Link> links_;
    // Stays true after the first successful connection; open uses it to tell a return from a first
    // start.
    bool hadBus_ = false;
    bool adapterPresent_ = false;
    bool powered_ = false;
    // The app starts with the radio taken as on; only changes are reported.
    bool reportedPower_ = true;
    bool wantScan_ = false;
    // The last text sent, so an identical one in a row is dropped; cleared when things work again.
    std::string lastProblem_;
    Clock::time_point retryAt_{};
};

// Nothing touches D-Bus yet: the worker only copies the settings and makes its wake descriptor.
// The thread begins with start.
BluezClient::BluezClient(ClientSettings settings, EventInbox& inbox)
    : settings_(std::move(settings)), worker_(std::make_unique<Worker>(settings_, inbox)) {}

// Once this has joined the thread, no further event reaches the inbox.
BluezClient::~BluezClient() {
    worker_->stop();
}

void BluezClient::start() {
    worker_->start();
}

void BluezClient::stop() {
    worker_->stop();
}

void BluezClient::startScan() {
    worker_->startScan();
}

void BluezClient::stopScan() {
    worker_->stopScan();
}

// Returns at once; success or failure arrives later as a Connection event.
void BluezClient::connect(const std::string& address) {
    worker_->connect(address);
}

void BluezClient::disconnect(const std::string& address) {
    worker_->disconnect(address);
}

// Null or empty input is refused without involving the thread. Otherwise this blocks until every
// piece is answered, at most half a second beyond the call timeout, so it does not belong where a
// frame must not stall.
bool BluezClient::send(const std::string& address, const unsigned char* bytes, int len) {
    if (bytes == nullptr || len <= 0)
        return false;
    return worker_->send(address, bytes, len);
}

// Also waits for the D-Bus thread, for up to the call timeout, and gives 0 for a link that is not
// ready.
int BluezClient::payloadOf(const std::string& address) {
    return worker_->payloadOf(address);
}

}  // namespace bluez
