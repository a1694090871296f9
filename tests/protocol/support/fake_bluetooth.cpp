/*
 * Plays the Java Bluetooth object for the protocol tests and supplies the frames a scanner would
 * send. The constructor registers a class whose static getter hands out a host object; what is
 * sent through that object lands in the sent list, and the accept flag is the answer. The helpers
 * convert frames between bytes and text with their own checksum arithmetic, and deliver passes a
 * reply to BLEReceiver.
 */
#include "fake_bluetooth.h"

#include <cstdio>

#include "protocol/ble_receiver.h"

namespace protocol_test {

namespace java = engine::java;
namespace inprocess = engine::java::inprocess;

FakeBluetooth::FakeBluetooth() : host_(std::make_shared<inprocess::HostObject>()) {
    // In JNI notation this takes a byte array, an int and a String and returns a boolean. The
    // frame is recorded before the answer is given, so refused frames are listed too.
    host_->define("sendData", "([BILjava/lang/String;)Z", [this](const auto& args) {
        const java::Bytes bytes = java::asBytes(args.at(0));
        sent.push_back({java::asString(args.at(2)), std::string(bytes.begin(), bytes.end())});
        return java::Value{accept};
    });
    for (const char* method : {"startScan", "stopScan"}) {
        host_->define(method, "()V", [](const auto&) { return java::Value{}; });
    }
    // The registered getter holds only a weak pointer, so the registration does not keep the
    // object alive; once it is gone, the getter returns an empty value.
    std::weak_ptr<inprocess::HostObject> weak = host_;
    inprocess::hostClass("MyBluetooth")
        .staticMethod("getMyBluetooth", "()Ljava/lang/Object;", [weak](const auto&) {
            if (auto object = weak.lock())
                return java::Value{java::ObjectRef(object)};
            return java::Value{};
        });
}

FakeBluetooth::~FakeBluetooth() {
    inprocess::removeHostClass("MyBluetooth");
}

// The length byte counts the code and the data. The checksum is the 16-bit two's complement of the
// sum from the length byte on: for code 0x01 with data {0} the sum is 2 + 1 + 0 = 3, and the frame
// is 3A 02 01 00 FF FD 23.
std::vector<unsigned char> replyFrame(unsigned char code, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> frame{0x3A, static_cast<unsigned char>(data.size() + 1), code};
    frame.insert(frame.end(), data.begin(), data.end());
    unsigned sum = 0;
    for (std::size_t i = 1; i < frame.size(); ++i)
        sum += frame[i];
    const unsigned checksum = (0x10000 - (sum & 0xFFFF)) & 0xFFFF;
    frame.push_back(static_cast<unsigned char>(checksum >> 8));
    frame.push_back(static_cast<unsigned char>(checksum & 0xFF));
    frame.push_back(0x23);
    return frame;
}

std::string textOf(const std::vector<unsigned char>& frame) {
    std::string text(1, static_cast<char>(frame.front()));
    unsigned sum = 0;
    // Leaves out the last three bytes, the checksum and the end byte. Unlike size() - 3, the sum i
    // + 3 cannot wrap around for a short frame. The frame must not be empty, since front() and
    // back() are read.
    for (std::size_t i = 1; i + 3 < frame.size(); ++i)
        sum += frame[i];
    const unsigned checksum = (0x10000 - (sum & 0xFFFF)) & 0xFFFF;
    char hex[3];
    for (std::size_t i = 1; i + 3 < frame.size(); ++i) {
        std::snprintf(hex, sizeof(hex), "%02X", frame[i]);
        text += hex;
    }
    char tail[5];
    std::snprintf(tail, sizeof(tail), "%04X", checksum);
    text += tail;
    text += static_cast<char>(frame.back());
    return text;
}

std::vector<unsigned char> bytesOf(const std::string& text) {
    std::vector<unsigned char> frame{static_cast<unsigned char>(text.front())};
    // Takes two hex digits at a time and stops before the end character: in ":0101FFFE#" the pairs
    // start at 1, 3, 5 and 7.
    for (std::size_t i = 1; i + 2 < text.size(); i += 2) {
        frame.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    frame.push_back(static_cast<unsigned char>(text.back()));
    return frame;
}

// Passes the real size of the buffer, which a test may make differ from the frame's length byte.
void deliver(const std::string& uuid, std::vector<unsigned char> frame) {
    BLEReceiver::getInstance()->receiveFrame("scanner", uuid, frame.data(),
                                             static_cast<int>(frame.size()));
}

}  // namespace protocol_test

namespace protocol_test {

// The receiver is a singleton, so a lambda left in it would outlive the fixture it points to.
void clearReceiverCallbacks() {
    BLEReceiver* receiver = BLEReceiver::getInstance();
    receiver->setSetBack({});
    receiver->setBatteryLevelBack({});
    receiver->setGetScannerInfo({});
    receiver->setGetTagNumBack({});
    receiver->setMemoryFullBack({});
    receiver->setDeleteSuccessBack({});
    receiver->setGetSomeTagsBack({});
    receiver->setTagDatBack({});
}

}  // namespace protocol_test
