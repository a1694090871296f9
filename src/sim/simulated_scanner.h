#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/event_queue.h"
#include "sim/fault.h"
#include "sim/scanner_state.h"
#include "sim/tag_generator.h"
#include "sim/tag_record.h"

namespace sim {

// One simulated scanner: the far end of the link. It answers every request
// of the command table from its own state, stores and reports tag reads,
// erases its memory with progress reports, and sends everything as text
// frames cut into notification pieces of 20 characters. Its time is the
// event queue's; every message leaves `linkDelay` seconds after its cause.
class SimulatedScanner {
  public:
    static constexpr int kPieceLength = 20;

    // How the scanner reaches the radio it is attached to.
    struct Uplink {
        std::function<void(const std::string& piece)> sendPiece;
        // The scanner drops the link (fault, power off).
        std::function<void()> dropLink;
        // The scanner has been switched on and advertises again.
        std::function<void()> advertise;
    };

    SimulatedScanner(EventQueue& events, ScannerState state);
    ~SimulatedScanner();
    SimulatedScanner(const SimulatedScanner&) = delete;
    SimulatedScanner& operator=(const SimulatedScanner&) = delete;

    ScannerState& state() { return state_; }
    const ScannerState& state() const { return state_; }
    const std::string& uuid() const { return state_.uuid; }
    const std::string& name() const { return state_.name; }

    void setLinkDelay(float seconds) { linkDelay_ = seconds; }
    float linkDelay() const { return linkDelay_; }
    // Time between two erase progress reports.
    void setEraseStepInterval(float seconds) { eraseStepInterval_ = seconds; }
    // Progress reports sent before the final 0 (at least 1).
    void setEraseSteps(int steps) { eraseSteps_ = steps < 1 ? 1 : steps; }

    // One hook per command code; the hook of a code decides the fault of each
    // request with that code, and of each live tag (0x73) and erase report
    // (0x74) the scanner sends. An empty hook removes it.
    void setFaultHook(unsigned char code, FaultHook hook);
    // The next `times` requests (or messages) with `code` get `fault`.
    void failNext(unsigned char code, Fault fault, int times = 1);
    void clearFaults();

    bool isPoweredOn() const { return poweredOn_; }
    bool isConnected() const { return connected_; }
    // Power off drops the link; power on makes the scanner advertise again,
    // so a scan that is running sees it.
    void powerOff();
    void powerOn();
    // The scanner drops the link on its own (out of range, radio fault).
    void dropLink();

    // Radio side.
    void attach(Uplink uplink) { uplink_ = std::move(uplink); }
    void setConnected(bool connected);
    // A text frame from the app; false when the scanner cannot take it.
    bool receiveText(const unsigned char* text, int len);

    // The scanner reads a tag: stored when writing is enabled and there is
    // room (record numbers from 1), reported live with 0x73; a full memory
    // sends the memory-full warning instead of storing.
    void readTag(TagRecord record);
    // Adds `count` stored records without reporting them.
    void fillMemory(int count);
    void sendBatteryLowWarning(int level);
    void sendMemoryFullWarning();

    // While connected, the scanner reads a tag of its herd on its own every
    // `minSeconds` to `maxSeconds`; a maximum of 0 stops it.
    void setAutoRead(float minSeconds, float maxSeconds);
    bool isAutoReading() const { return autoReadMax_ > 0; }
    // One read of the herd, now, at the scanner's clock.
    void readNow();
    // The battery runs low: the level drops to `level` and, when connected,
    // the scanner warns.
    void runBatteryLow(int level);
    // The memory counts as full from now on (its capacity is what it holds)
    // and, when connected, the scanner warns.
    void runMemoryFull();
    // The scanner's clock now.
    ReadTime clockNow() const;
    TagGenerator& tags() { return tags_; }
    void sendCheckConnection();
    // Any frame: ':' L code data checksum '#', the checksum computed here.
    void sendFrame(unsigned char code, const std::vector<unsigned char>& data);
    // Raw text, cut into pieces (for malformed traffic).
    void sendText(const std::string& text);

    // Every request frame received, in order (decoded bytes).
    const std::vector<std::vector<unsigned char>>& requests() const { return requests_; }
    void clearRequests() { requests_.clear(); }

  private:
    void handleRequest(const std::vector<unsigned char>& frame);
    void reply(unsigned char code, const std::vector<unsigned char>& data, const Fault& fault);
    void sendEncoded(std::vector<unsigned char> frame, const Fault& fault);
    // A message the scanner sends of its own accord, through the fault of its code.
    void sendMessage(unsigned char code, const std::vector<unsigned char>& data);
    void post(float delay, std::function<void()> event);
    std::vector<unsigned char> readStored(int first, int count) const;
    std::vector<unsigned char> clockBcd() const;
    void startErase(const Fault& fault);
    Fault faultFor(unsigned char code, const std::vector<unsigned char>& frame);
    void scheduleAutoRead();

    EventQueue& events_;
    ScannerState state_;
    Uplink uplink_;
    float linkDelay_ = 0;
    float eraseStepInterval_ = 0.5f;
    int eraseSteps_ = 3;
    bool poweredOn_ = true;
    bool connected_ = false;
    // Bumped on every link or power change: events of an older link are void.
    unsigned linkEpoch_ = 0;
    // Destruction voids every event still queued.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<unsigned char, FaultHook> hooks_;
    std::map<unsigned char, std::vector<Fault>> nextFaults_;
    std::vector<std::vector<unsigned char>> requests_;
    TagGenerator tags_;
    float autoReadMin_ = 0;
    float autoReadMax_ = 0;
    // Bumped whenever the auto-read rhythm changes: an older chain stops.
    unsigned autoReadChain_ = 0;
};

}  // namespace sim
