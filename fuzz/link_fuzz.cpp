// Pieces of text from scanners, as the radio delivers them: through the
// Bluetooth bridge's data entry, reassembly and the response dispatcher with
// every page callback set. Two properties are checked:
//  - any bytes, split anyhow over three scanners, are handled safely;
//  - well-formed frames give the same frames whether they arrive in one
//    piece or split at arbitrary points.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/java/inprocess_host.h"
#include "link/ble_handler.h"
#include "link/frame_codec.h"
#include "link/java_bindings.h"
#include "link/public_ref.h"
#include "link/zet_bluetooth.h"
#include "protocol/ble_receiver.h"
#include "protocol/ble_sender.h"

namespace {

using Frame = std::vector<unsigned char>;

void check(bool condition) {
    if (!condition)
        std::abort();
}

// Reads the input from the front: piece sizes and choices.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    std::size_t left() const { return size_ - pos_; }
    const std::uint8_t* here() const { return data_ + pos_; }
    void skip(std::size_t n) { pos_ += n < left() ? n : left(); }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

std::map<std::string, std::vector<Frame>>& delivered() {
    static std::map<std::string, std::vector<Frame>> frames;
    return frames;
}

void installCallbacks() {
    // Every page callback set; some send requests back, as pages do.
    BLEReceiver* receiver = BLEReceiver::getInstance();
    BLESender* sender = BLESender::getInstance();
    receiver->setSetBack([](bool) {});
    receiver->setBatteryLevelBack([](std::string, int, bool) {});
    receiver->setGetScannerInfo([sender](ScannerInfo* info, char code) {
        check(info != nullptr);
        if (code == 0x01)
            sender->sendGetBTStatus("fuzz-a");
    });
    receiver->setGetTagNumBack([sender](int count) {
        if (count > 0)
            sender->sendGetEightTagData("fuzz-a", 1);
    });
    receiver->setMemoryFullBack([sender](std::string, double) { sender->resetQueues(); });
    receiver->setDeleteSuccessBack([](int) {});
    receiver->setGetSomeTagsBack(
        [](std::string, unsigned char, int, int, std::vector<TagData> tags) {
            for (const TagData& tag : tags)
                check(tag.numberLength == 5 || tag.numberLength == 6);
        });
    receiver->setTagDatBack([](std::string, TagData) {});
    sender->setSendFailedBack([] {});

    // Record every frame on its way to the dispatcher.
    BLEHandler::getInstance()->setFrameBack(
        [receiver](std::string name, std::string uuid, unsigned char* frame, int len) {
            check(len > 0);
            delivered()[uuid].emplace_back(frame, frame + len);
            receiver->receiveFrame(name, uuid, frame, len);
        });
}

// Through the native entry, as the Java side calls it.
void feedPiece(const std::string& uuid, const unsigned char* bytes, std::size_t length) {
    engine::java::inprocess::callNative(
        "MyBluetooth", "readDataCallBack",
        {std::string("scanner"), uuid, engine::java::Bytes(bytes, bytes + length)});
}

// Mostly short pieces, as the radio sends them; some of up to 4 KiB, longer
// than the reassembly buffer.
std::size_t pieceLength(std::uint8_t choice, Input& in) {
    if ((choice & 0xC0) == 0xC0)
        return 1 + ((static_cast<std::size_t>(in.byte()) << 4) | (choice & 0x0F)) % 4096;
    return 1 + (choice >> 2) % 48;
}

void feedAnything(Input& in) {
    static const std::string uuids[] = {"fuzz-a", "fuzz-b", "fuzz-c"};
    while (!in.empty()) {
        const std::uint8_t choice = in.byte();
        const std::size_t length = pieceLength(choice, in);
        const std::string& uuid = uuids[(choice & 3) % 3];
        std::vector<unsigned char> piece(in.here(), in.here() + std::min(length, in.left()));
        in.skip(piece.size());
        if (!piece.empty())
            feedPiece(uuid, piece.data(), piece.size());
    }
}

// Well-formed text frames built from the input, fed whole and in pieces.
void feedFrames(Input& in) {
    std::string stream;
    std::vector<Frame> expected;
    while (!in.empty() && expected.size() < 64) {
        // Up to the longest frame a length byte can announce.
        const std::uint8_t size = in.byte();
        const int bodyLength = size & 0x80 ? size : 1 + size % 40;
        Frame frame(static_cast<std::size_t>(bodyLength) + 5, 0);
        frame[0] = ':';
        frame[1] = static_cast<unsigned char>(bodyLength);
        for (int i = 0; i < bodyLength; ++i)
            frame[2 + static_cast<std::size_t>(i)] = in.byte();
        frame.back() = '#';
        std::vector<unsigned char> text(2 * frame.size());
        int textLength = 0;
        frame_codec::changeCharToAssic(frame.data(), static_cast<int>(frame.size()), text.data(),
                                       textLength);
        stream.append(text.begin(), text.begin() + textLength);
        Frame decoded(text.size());
        int decodedLength = 0;
        frame_codec::changeAssicToChar(text.data(), textLength, decoded.data(), decodedLength);
        decoded.resize(static_cast<std::size_t>(decodedLength));
        expected.push_back(decoded);
    }
    if (stream.empty())
        return;

    const auto* bytes = reinterpret_cast<const unsigned char*>(stream.data());
    feedPiece("whole", bytes, stream.size());

    std::size_t pos = 0;
    std::uint8_t seed = 17;
    while (pos < stream.size()) {
        seed = static_cast<std::uint8_t>(seed * 29 + 7);
        // Every eighth piece long: up to 3 KiB.
        const std::size_t wanted = seed % 8 == 0 ? 1 + (seed * 97u) % 3072 : 1 + seed % 37;
        const std::size_t length = std::min<std::size_t>(wanted, stream.size() - pos);
        feedPiece("pieces", bytes + pos, length);
        pos += length;
    }
    check(delivered()["whole"] == expected);
    check(delivered()["pieces"] == expected);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static bool done = false;
    if (done)
        return 0;
    done = true;
    registerLinkJavaBindings();
    ZetBlueTooth::getInstance();
    installCallbacks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    if (size > 64 * 1024)
        return 0;
    Input in(data, size);
    const std::uint8_t mode = in.byte();
    delivered().clear();
    if (mode & 1) {
        PublicRef::backGround() = (mode & 2) != 0;
        feedAnything(in);
        PublicRef::backGround() = false;
        BLEHandler::getInstance()->willEnterForeground();
    } else {
        feedFrames(in);
    }
    // Requests sent by callbacks time out on the virtual clock.
    engine::Director::getInstance()->tick(11.0f);
    return 0;
}
