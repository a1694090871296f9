/*
 * Plays one scanner at the far end of the link. receiveText decodes and checks a request, then
 * handleRequest picks a fault, reads or changes state_ and answers. Replies and unasked messages
 * meet in reply and sendEncoded, which turn a frame into text and queue it in pieces. linkEpoch_
 * ties queued sends and automatic reads to the link they were made on, so they lapse when it
 * drops, while an erase runs on without a link. The uplink must be attached and setConnected(true)
 * called before requests are answered.
 */
#include "sim/simulated_scanner.h"

#include <algorithm>
#include <cmath>

#include "link/frame_codec.h"
#include "protocol/command_codes.h"

namespace sim {

using namespace command_code;

namespace {

// Each mark takes one character and every other byte two hex digits, so n bytes make 2n - 2
// characters.
constexpr int kMaxRequestText = 2 * frame_codec::kMaxSendFrameBytes - 2;
constexpr unsigned char kStatusOk = 0;
constexpr unsigned char kStatusRefused = 1;

// Packs the last two decimal digits into one byte: 45 becomes 0x45, and higher digits are dropped.
unsigned char bcd(int value) {
    return static_cast<unsigned char>(((value / 10) % 10) * 16 + value % 10);
}
int fromBcd(unsigned char b) {
    return (b >> 4) * 10 + (b & 0x0F);
}

// Changing the lowest bit gives a different digit that is still valid hex: '4' becomes '5' and 'A'
// becomes 'B'. A character that is not hex counts as 0.
char flipHexDigit(char c) {
    const int value = frame_codec::hexDigitValue(static_cast<unsigned char>(c));
    return intToChar((value < 0 ? 0 : value) ^ 0x1);
}

// Hour, minute and second need only an upper limit, because fromBcd cannot return a negative
// number.
bool validClock(const ReadTime& t) {
    return t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 && t.hour < 24 &&
           t.minute < 60 && t.second < 60;
}

}  // namespace

SimulatedScanner::SimulatedScanner(EventQueue& events, ScannerState state)
    : events_(events), state_(std::move(state)), tags_(seedOf(state_.uuid)) {
    // Stored records of a default scanner come from the same herd: live
    // reads carry on from where they stopped instead of repeating them.
    for (std::size_t i = 0; i < state_.memory.size(); ++i)
        tags_.next(ReadTime{});
}

// Queued events hold this flag weakly and test it first, so they never reach into a destroyed
// scanner.
SimulatedScanner::~SimulatedScanner() {
    *alive_ = false;
}

// An empty hook removes the one set for that code.
void SimulatedScanner::setFaultHook(unsigned char code, FaultHook hook) {
    if (hook) {
        hooks_[code] = std::move(hook);
    } else {
        hooks_.erase(code);
    }
}

// Faults are added behind those already waiting for the code and used up one per message; zero or
// negative `times` adds nothing.
void SimulatedScanner::failNext(unsigned char code, Fault fault, int times) {
    auto& pending = nextFaults_[code];
    pending.insert(pending.end(), static_cast<std::size_t>(std::max(times, 0)), fault);
}

void SimulatedScanner::clearFaults() {
    hooks_.clear();
    nextFaults_.clear();
}

// Waiting faults come before the hook, which is not asked until they have run out. Calling this
// uses up a fault, so it must happen once per message.
Fault SimulatedScanner::faultFor(unsigned char code, const std::vector<unsigned char>& frame) {
    auto pending = nextFaults_.find(code);
    if (pending != nextFaults_.end() && !pending->second.empty()) {
        const Fault fault = pending->second.front();
        pending->second.erase(pending->second.begin());
        return fault;
    }
    auto hook = hooks_.find(code);
    if (hook != hooks_.end())
        return hook->second(frame);
    return Fault::none();
}

void SimulatedScanner::powerOff() {
    if (!poweredOn_)
        return;
    poweredOn_ = false;
    // setConnected clears connected_, so the old value is kept to decide whether there is a lost
    // link to report.
    const bool wasConnected = connected_;
    setConnected(false);
    if (wasConnected && uplink_.dropLink)
        uplink_.dropLink();
}

// Switching on does not bring back the old link; the scanner only advertises and waits for a new
// connection.
void SimulatedScanner::powerOn() {
    if (poweredOn_)
        return;
    poweredOn_ = true;
    if (uplink_.advertise)
        uplink_.advertise();
}

void SimulatedScanner::dropLink() {
    if (!connected_)
        return;
    setConnected(false);
    if (uplink_.dropLink)
        uplink_.dropLink();
}

// A change of link starts a new epoch, which voids what post() queued on the old one. Connecting a
// scanner that is switched off leaves it unconnected.
void SimulatedScanner::setConnected(bool connected) {
    if (connected_ != connected)
        ++linkEpoch_;
    const bool wasConnected = connected_;
    connected_ = connected && poweredOn_;
    // Automatic reading starts only on a real change to connected, so a repeated call does not
    // start a second timer.
    if (connected_ && !wasConnected)
        scheduleAutoRead();
}

// Negative times become 0 and the maximum is raised to at least the minimum. The new chain number
// ends a timer that is already waiting, so two never run side by side.
void SimulatedScanner::setAutoRead(float minSeconds, float maxSeconds) {
    autoReadMin_ = std::max(minSeconds, 0.0f);
    autoReadMax_ = std::max(maxSeconds, autoReadMin_);
    ++autoReadChain_;
    scheduleAutoRead();
}

void SimulatedScanner::scheduleAutoRead() {
    if (!isAutoReading() || !connected_)
        return;
    const unsigned chain = autoReadChain_;
    // post() voids the chain when the link changes; a new link starts a new one.
    post(tags_.nextInterval(autoReadMin_, autoReadMax_), [this, chain] {
        if (chain != autoReadChain_)
            return;
        readNow();
        scheduleAutoRead();
    });
}

void SimulatedScanner::readNow() {
    // The tag carries the scanner's own clock, including any time the app has set.
    readTag(tags_.next(clockNow()));
}

void SimulatedScanner::runBatteryLow(int level) {
    state_.batteryLevel = std::clamp(level, 0, 100);
    sendBatteryLowWarning(state_.batteryLevel);
}

void SimulatedScanner::runMemoryFull() {
    // Lowering the capacity to the present count makes the memory really full, so later reads are
    // not stored and repeat the warning until records are erased.
    state_.memoryCapacity = state_.memory.size();
    sendMemoryFullWarning();
}

// Queues work that belongs to the current link. If the link drops and comes back before the event
// is due, connected_ is true again but the epoch differs, so an old reply cannot appear on the new
// link.
void SimulatedScanner::post(float delay, std::function<void()> event) {
    std::weak_ptr<bool> alive = alive_;
    const unsigned epoch = linkEpoch_;
    events_.post(delay, [this, alive, epoch, event = std::move(event)] {
        const auto living = alive.lock();
        if (!living || !*living || epoch != linkEpoch_ || !connected_)
            return;
        event();
    });
}

// The result tells whether the link took the bytes, not whether the request was understood: false
// means switched off or unconnected, while malformed text returns true and gets no answer.
bool SimulatedScanner::receiveText(const unsigned char* text, int len) {
    if (!poweredOn_ || !connected_)
        return false;
    // The shortest frame is ':' L code checksum '#'.
    if (text == nullptr || len < 10 || len > kMaxRequestText || len % 2 != 0)
        return true;
    // Two marks of one character and hex pairs between them give len / 2 + 1 bytes, so the
    // shortest text of 10 characters needs 6.
    std::vector<unsigned char> frame(static_cast<std::size_t>(len / 2 + 1));
    int frameLen = 0;
    frame_codec::changeAssicToChar(text, len, frame.data(), frameLen);
    frame.resize(static_cast<std::size_t>(frameLen));
    // Requests are recorded before the marks and checksum are tested, so the list also holds
    // frames that are then ignored.
    requests_.push_back(frame);
    // A scanner ignores what it cannot trust.
    if (frame.front() != kStartMark || frame.back() != kEndMark ||
        !frame_codec::checkCheckSum(frame.data(), frameLen)) {
        return true;
    }
    handleRequest(frame);
    return true;
}

ReadTime SimulatedScanner::clockNow() const {
    // Only whole seconds count: 2.7 seconds after being set to 13:45:30 the clock shows 13:45:32.
    const auto elapsed = static_cast<std::int64_t>(std::floor(events_.now() - state_.clockSetAt));
    return readTimeOf(state_.clockSeconds + elapsed);
}

std::vector<unsigned char> SimulatedScanner::clockBcd() const {
    const ReadTime t = clockNow();
    return {bcd(t.year), bcd(t.month), bcd(t.day), bcd(t.hour), bcd(t.minute), bcd(t.second)};
}

// The reply data is the first record number, high byte first, then the count found, then the
// records. Reading stops at the first number that does not exist: with 500 stored, asking for 8
// from 498 returns 3, and asking from 0 returns none.
std::vector<unsigned char> SimulatedScanner::readStored(int first, int count) const {
    std::vector<unsigned char> data{static_cast<unsigned char>((first >> 8) & 0xFF),
                                    static_cast<unsigned char>(first & 0xFF), 0};
    int found = 0;
    for (int n = first; n < first + count; ++n) {
        if (n < 1 || n > static_cast<int>(state_.memory.size()))
            break;
        const TagRecord& record = state_.memory[static_cast<std::size_t>(n - 1)];
        data.insert(data.end(), record.begin(), record.end());
        ++found;
    }
    // The count was written as 0 and is filled in now that it is known.
    data[2] = static_cast<unsigned char>(found);
    return data;
}

// Expects a frame of at least six bytes, which receiveText ensures; with six, `data` is empty.
void SimulatedScanner::handleRequest(const std::vector<unsigned char>& frame) {
    const unsigned char code = frame[2];
    // The data bytes are those between the code and the checksum, whatever
    // L says (the PIN request announces L = 5 for six PIN bytes).
    const std::vector<unsigned char> data(frame.begin() + 3, frame.end() - 3);
    // Faults that end the link or refuse a setting are handled before the switch, so the request
    // changes nothing. The others travel with the reply, so a request whose reply is lost has
    // still been carried out.
    const Fault fault = faultFor(code, frame);
    if (fault.kind == Fault::Kind::Disconnect) {
        setConnected(false);
        if (uplink_.dropLink)
            uplink_.dropLink();
        return;
    }
    if (fault.kind == Fault::Kind::PowerOff) {
        powerOff();
        return;
    }
    // This range test takes in every code between the two ends. For a code outside it Refuse has
    // no effect and the request is answered as usual.
    if (fault.kind == Fault::Kind::Refuse && code >= kSetBTPinCode && code <= kSetTemperatureUnit) {
        reply(code, {kStatusRefused}, Fault::none());
        return;
    }
    auto flag = [](bool on) { return static_cast<unsigned char>(on ? 1 : 0); };
    auto status = [&](bool ok) { reply(code, {ok ? kStatusOk : kStatusRefused}, fault); };
    // The high byte comes first: 1 and 241 give 497. With fewer than two bytes the number is 0,
    // for which readStored finds nothing.
    const auto recordNumber = [&] { return data.size() >= 2 ? data[0] * 256 + data[1] : 0; };

    switch (code) {
        case kGetBatteryLevel:
            reply(code, {static_cast<unsigned char>(state_.batteryLevel)}, fault);
            break;
        case kGetBTStatus:
            reply(code, {flag(state_.btStatus)}, fault);
            break;
        case kGetBTAddress:
            reply(code, {state_.btAddress.begin(), state_.btAddress.end()}, fault);
            break;
        case kGetBTPinCode: {
            std::vector<unsigned char> pin(state_.pinCode.begin(), state_.pinCode.end());
            // The reply has a fixed length: a shorter PIN is filled with zero bytes and a longer
            // one cut.
            pin.resize(kPinLength, 0);
            reply(code, pin, fault);
            break;
        }
        case kGetLastTagNumber: {
            const auto count = static_cast<int>(state_.memory.size());
            reply(code, {static_cast<unsigned char>(count >> 8), static_cast<unsigned char>(count)},
                  fault);
            break;
        }
        case kGetWriteEnable:
            reply(code, {flag(state_.writeEnable)}, fault);
            break;
        case kGetDateAndTime:
            reply(code, clockBcd(), fault);
            break;
        case kGetFirmwareVersion:
        case kGetHardwareVersion: {
            // Both versions are kept as plain numbers and sent as packed decimal, so 23 goes out
            // as 0x23.
            const auto& version =
                code == kGetFirmwareVersion ? state_.firmwareVersion : state_.hardwareVersion;
            reply(code, {bcd(version[0]), bcd(version[1]), bcd(version[2]), bcd(version[3])},
                  fault);
            break;
        }
        case kGetSoundStatus:
            reply(code, {flag(state_.soundEnable)}, fault);
            break;
        case kGetAutoOffTimer:
            reply(code, {static_cast<unsigned char>(state_.autoOffTime)}, fault);
            break;
        case kGetDeviceName:
            reply(code, {state_.name.begin(), state_.name.end()}, fault);
            break;
        case kGetTemperatureUnit:
            reply(code, {static_cast<unsigned char>(state_.temperatureUnit)}, fault);
            break;
        case kSetBTPinCode:
            // A PIN of the wrong length leaves the old one in place and is answered with the
            // refused status.
            if (data.size() == static_cast<std::size_t>(kPinLength)) {
                state_.pinCode.assign(data.begin(), data.end());
            }
            status(data.size() == static_cast<std::size_t>(kPinLength));
            break;
        case kSetWriteEnable:
            if (!data.empty())
                state_.writeEnable = data[0] != 0;
            status(!data.empty());
            break;
        case kSetDateAndTime: {
            bool ok = data.size() == 6;
            if (ok) {
                const ReadTime t{fromBcd(data[0]), fromBcd(data[1]), fromBcd(data[2]),
                                 fromBcd(data[3]), fromBcd(data[4]), fromBcd(data[5])};
                ok = validClock(t);
                if (ok) {
                    // Both fields must change together, because clockNow adds the time passed
                    // since clockSetAt to clockSeconds.
                    state_.clockSeconds = clockSecondsOf(t);
                    state_.clockSetAt = events_.now();
                }
            }
            status(ok);
            break;
        }
        case kSetSoundEnable:
            if (!data.empty())
                state_.soundEnable = data[0] != 0;
            status(!data.empty());
            break;
        case kSetAutoOffTime:
            if (!data.empty())
                state_.autoOffTime = data[0];
            status(!data.empty());
            break;
        case kSetDeviceName: {
            // A name that is too long is cut to the limit and still accepted.
            const std::size_t k = std::min(data.size(), std::size_t{kMaxDeviceNameBytes});
            state_.name.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(k));
            status(true);
            break;
        }
        case kSetTemperatureUnit:
            if (!data.empty())
                state_.temperatureUnit = data[0] != 0 ? 1 : 0;
            status(!data.empty());
            break;
        case kGetOneTag:
            reply(code, readStored(recordNumber(), 1), fault);
            break;
        case kGetEightTags:
            reply(code, readStored(recordNumber(), kTagsPerBlock), fault);
            break;
        case kEraseAllTags: {
            // This form of std::equal compares lengths too, so a partial or longer confirmation
            // does not erase anything.
            const bool confirmed = std::equal(data.begin(), data.end(), kEraseConfirmation.begin(),
                                              kEraseConfirmation.end());
            // The status is queued before the erase reports, so the app learns that the erase was
            // accepted before progress arrives.
            status(confirmed);
            if (confirmed)
                startErase(fault);
            break;
        }
        default:
            break;  // a code the scanner does not know gets no answer
    }
}

void SimulatedScanner::startErase(const Fault& fault) {
    // A delayed status pushes the whole erase back by the same time, which keeps the reports
    // behind it.
    const float start = linkDelay_ + (fault.kind == Fault::Kind::Delay ? fault.delay : 0.0f);
    for (int step = 1; step <= eraseSteps_; ++step) {
        // Percent still to erase, above 0 until the last report.
        const int remaining = step < eraseSteps_ ? 100 * (eraseSteps_ - step) / eraseSteps_ : 0;
        // Four steps report 75, 50, 25 and 0. With more than 100 steps the division can reach 0
        // early, so the value is held at 1 until the last step.
        const int value = step < eraseSteps_ ? std::max(remaining, 1) : 0;
        const bool last = step == eraseSteps_;
        std::weak_ptr<bool> alive = alive_;
        // Posted on the queue directly and not through post(), so losing the link does not stop
        // the erase; only the reports are left out while unconnected.
        events_.post(start + eraseStepInterval_ * static_cast<float>(step),
                     [this, alive, value, last] {
                         const auto living = alive.lock();
                         if (!living || !*living)
                             return;
                         // Memory is emptied before the last report goes out, so an app that asks
                         // for the record count on receiving it gets 0.
                         if (last)
                             state_.memory.clear();
                         if (connected_) {
                             sendMessage(kEraseReport, {static_cast<unsigned char>(value / 100),
                                                        static_cast<unsigned char>(value % 100)});
                         }
                     });
    }
}

void SimulatedScanner::reply(unsigned char code, const std::vector<unsigned char>& data,
                             const Fault& fault) {
    if (fault.kind == Fault::Kind::DropReply)
        return;
    std::vector<unsigned char> frame;
    frame.reserve(data.size() + 6);
    frame.push_back(kStartMark);
    // The length byte counts the code and the data but not itself, the checksum or the marks. A
    // battery reply has one data byte, so the length is 2 and the frame seven bytes.
    frame.push_back(static_cast<unsigned char>(data.size() + 1));
    frame.push_back(code);
    frame.insert(frame.end(), data.begin(), data.end());
    frame.insert(frame.end(), {0, 0, kEndMark});
    sendEncoded(std::move(frame), fault);
}

// Sends without asking faultFor, so hooks and waiting faults do not touch what goes this way.
void SimulatedScanner::sendFrame(unsigned char code, const std::vector<unsigned char>& data) {
    reply(code, data, Fault::none());
}

// Builds the frame first so that the fault hook can look at it, with the checksum bytes still 0;
// reply then builds it again for sending. Faults that end the link are handled here because reply
// does not act on them.
void SimulatedScanner::sendMessage(unsigned char code, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> frame{kStartMark, static_cast<unsigned char>(data.size() + 1), code};
    frame.insert(frame.end(), data.begin(), data.end());
    frame.insert(frame.end(), {0, 0, kEndMark});
    const Fault fault = faultFor(code, frame);
    if (fault.kind == Fault::Kind::Disconnect) {
        dropLink();
        return;
    }
    if (fault.kind == Fault::Kind::PowerOff) {
        powerOff();
        return;
    }
    reply(code, data, fault);
}

void SimulatedScanner::sendEncoded(std::vector<unsigned char> frame, const Fault& fault) {
    std::string text(2 * frame.size() - 2, '\0');
    int textLen = 0;
    frame_codec::changeCharToAssic(frame.data(), static_cast<int>(frame.size()),
                                   reinterpret_cast<unsigned char*>(text.data()), textLen);
    text.resize(static_cast<std::size_t>(textLen));
    // The digit is changed after encoding, so the checksum characters stay as they were. Position
    // 0 is the start mark, 1 and 2 the length, 3 and 4 the code, and data starts at 5.
    if (fault.kind == Fault::Kind::Corrupt) {
        // The first data digit, or the code's when there is no data.
        const std::size_t at = frame.size() > 6 ? 5 : 3;
        text[at] = flipHexDigit(text[at]);
    }
    const float delay = linkDelay_ + (fault.kind == Fault::Kind::Delay ? fault.delay : 0.0f);
    const bool dropsPiece = fault.kind == Fault::Kind::DropPiece;
    const std::size_t pieceLength = dropsPiece && fault.pieceLength > 0
                                        ? static_cast<std::size_t>(fault.pieceLength)
                                        : std::size_t{kPieceLength};
    // -2 matches no piece, so nothing is left out. A negative piece means the last one, found by
    // rounding up: 250 characters in pieces of 20 make 13 pieces, so index 12 is dropped. An index
    // beyond the last drops nothing.
    const int dropped = !dropsPiece ? -2
                        : fault.piece >= 0
                            ? fault.piece
                            : static_cast<int>((text.size() + pieceLength - 1) / pieceLength) - 1;
    // All pieces go out in order within one event, so no other queued event can come between them.
    post(delay, [this, text = std::move(text), dropped, pieceLength] {
        int index = 0;
        for (std::size_t at = 0; at < text.size(); at += pieceLength, ++index) {
            // The app may drop the link from inside a piece's handling.
            if (!connected_)
                return;
            if (index == dropped || !uplink_.sendPiece)
                continue;
            uplink_.sendPiece(text.substr(at, pieceLength));
        }
    });
}

// Sends the text exactly as given, without framing, checksum or faults, though still in pieces and
// after the link delay.
void SimulatedScanner::sendText(const std::string& text) {
    post(linkDelay_, [this, text] {
        for (std::size_t at = 0; at < text.size(); at += kPieceLength) {
            if (!connected_)
                return;
            if (uplink_.sendPiece)
                uplink_.sendPiece(text.substr(at, kPieceLength));
        }
    });
}

// Takes a copy, because storing gives the record a new number and the live message carries that
// number too. A tag that is not stored is still sent, under the number it came with.
void SimulatedScanner::readTag(TagRecord record) {
    if (!poweredOn_)
        return;
    // Tested before storing, so the read that takes the last place brings no warning and the next
    // one does. From 994 of 1000, six reads are stored and the seventh warns.
    const bool full = state_.memory.size() >= state_.memoryCapacity;
    if (state_.writeEnable && !full) {
        setRecordNumber(record, static_cast<int>(state_.memory.size()) + 1);
        state_.memory.push_back(record);
    }
    if (!connected_)
        return;
    sendMessage(kTagRead, {record.begin(), record.end()});
    if (state_.writeEnable && full)
        sendMemoryFullWarning();
}

// Adds up to `count` records without sending anything, and stops early at the capacity. Each time
// is the set clock plus the record number in seconds, and the type runs 2, 3, 1 and round again
// from record 1.
void SimulatedScanner::fillMemory(int count) {
    for (int i = 0; i < count && state_.memory.size() < state_.memoryCapacity; ++i) {
        const int n = static_cast<int>(state_.memory.size()) + 1;
        const ReadTime time = readTimeOf(state_.clockSeconds + n);
        const int type = 1 + n % 3;
        state_.memory.push_back(
            makeTagRecord(type, time, n, 985000000000ULL + n, static_cast<unsigned char>(n % 256)));
    }
}

void SimulatedScanner::sendBatteryLowWarning(int level) {
    if (connected_)
        sendFrame(kBatteryLowWarning, {bcd(level)});
}

void SimulatedScanner::sendMemoryFullWarning() {
    // The count is split high byte first, so 1000 is sent as 3 and 232.
    const auto count = static_cast<int>(state_.memory.size());
    if (connected_) {
        sendFrame(kMemoryFullWarning,
                  {static_cast<unsigned char>(count >> 8), static_cast<unsigned char>(count)});
    }
}

void SimulatedScanner::sendCheckConnection() {
    // With no data the length byte is 1 and the text has the minimum of 10 characters.
    if (connected_)
        sendFrame(kCheckConnection, {});
}

}  // namespace sim
