#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/java/inprocess_host.h"

namespace protocol_test {

// A Java side that only records what the app sends and says yes or no.
class FakeBluetooth {
  public:
    struct Sent {
        std::string uuid;
        std::string text;
    };

    FakeBluetooth();
    ~FakeBluetooth();
    FakeBluetooth(const FakeBluetooth&) = delete;
    FakeBluetooth& operator=(const FakeBluetooth&) = delete;

    std::vector<Sent> sent;
    bool accept = true;

  private:
    std::shared_ptr<engine::java::inprocess::HostObject> host_;
};

// ':' L code data checksum '#' with a correct checksum, as a scanner sends it.
std::vector<unsigned char> replyFrame(unsigned char code, const std::vector<unsigned char>& data);

// The text form of a byte frame, computed independently of the app's codec.
std::string textOf(const std::vector<unsigned char>& frame);

// The byte frame of a text frame, checksum included.
std::vector<unsigned char> bytesOf(const std::string& text);

// Leaves every callback of the response handler empty.
void clearReceiverCallbacks();

// Delivers a frame to the response handler as the link manager would.
void deliver(const std::string& uuid, std::vector<unsigned char> frame);

}  // namespace protocol_test
