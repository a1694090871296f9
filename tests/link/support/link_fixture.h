#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/java/inprocess_host.h"

namespace link_test {

// The Java side of MyBluetooth as a recorder: every downward call becomes
// one line ("startScan", "ConnectBLE A", "sendData :0101FFFE# 10 A"), and
// sendData answers `sendResult`.
class RecordingBluetooth {
  public:
    RecordingBluetooth();
    ~RecordingBluetooth();
    RecordingBluetooth(const RecordingBluetooth&) = delete;
    RecordingBluetooth& operator=(const RecordingBluetooth&) = delete;

    // The calls so far, then forgets them.
    std::vector<std::string> take();

    std::vector<std::string> calls;
    bool sendResult = true;
    std::shared_ptr<engine::java::inprocess::HostObject> object;
};

// The link singletons brought back to their state after start-up, with a
// fresh settings store in a temp dir and a recording Java side.
class LinkTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The Java side calling the natives of MyBluetooth and MyGPS.
    static void scanResult(const std::string& name, const std::string& uuid, int value = -50);
    static void connectionReport(const std::string& name, const std::string& uuid, bool connected);
    static void dataPiece(const std::string& name, const std::string& uuid,
                          const std::string& text);
    static void power(bool on);

    std::filesystem::path dir_;
    std::unique_ptr<RecordingBluetooth> java_;
};

}  // namespace link_test
