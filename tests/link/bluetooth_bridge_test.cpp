/*
 * Plays the Java side of the Bluetooth bridge against ZetBlueTooth and checks both directions.
 * Reports such as scanResult, connectionReport, dataPiece and power go up, and the recorders
 * installed in SetUp turn what the bridge passes on into strings in events_. Calls down are logged
 * by java_, whose take() hands over the log and empties it, so a check sees what happened since
 * the previous take(). The bridge is a singleton shared by the tests, which is why its callbacks
 * are saved and restored. A separate test checks the position kept by GPSManager.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/java/inprocess_host.h"
#include "link/gps_manager.h"
#include "link/support/link_fixture.h"
#include "link/zet_bluetooth.h"

namespace {

namespace jv = engine::java;
using Calls = std::vector<std::string>;

// The bridge alone: the link manager's callbacks are swapped for recorders
// and put back afterwards.
class BluetoothBridge : public link_test::LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        bridge_ = ZetBlueTooth::getInstance();
        // The callbacks have to be read before the setters below replace them, or TearDown would
        // have nothing to put back.
        saved_ = {bridge_->getScanBackFun(), bridge_->getConnectBackFun(),
                  bridge_->getReadDataBackFun(), bridge_->getBTPowerBackFun()};
        bridge_->setScanBackFun([this](const BLEInfo& info) {
            events_.push_back("scan " + info.name + " " + info.uuid + " " +
                              std::to_string(info.scanValue));
        });
        // The list size is noted while the callback runs, which pins down that the bridge updates
        // connectedDevices before it reports: a new connection must show 1 and its loss 0.
        bridge_->setConnectBackFun(
            [this](const std::string& name, const std::string& uuid, bool connected) {
                events_.push_back("conn " + name + " " + uuid + (connected ? " 1" : " 0") +
                                  " lists " + std::to_string(bridge_->connectedDevices.size()));
            });
        // data[len] lies one past the reported length, so the bridge must hand over a buffer of at
        // least len + 1 bytes that ends in a nul.
        bridge_->setReadDataBackFun(
            [this](const std::string&, const std::string& uuid, unsigned char* data, int len) {
                events_.push_back(
                    "data " + uuid + " " +
                    std::string(reinterpret_cast<char*>(data), static_cast<std::size_t>(len)) +
                    (data[len] == 0 ? " nul" : " no-nul"));
            });
        bridge_->setBTPowerBackFun([this](bool on) {
            events_.push_back(
                std::string("power ") + (on ? "1" : "0") + " lists " +
                std::to_string(bridge_->connectedDevices.size() + bridge_->scannedDevices.size()));
        });
    }
    // The recorders capture this, so they must leave the singleton before the fixture is
    // destroyed.
    void TearDown() override {
        bridge_->setScanBackFun(saved_.scan);
        bridge_->setConnectBackFun(saved_.connect);
        bridge_->setReadDataBackFun(saved_.data);
        bridge_->setBTPowerBackFun(saved_.power);
        LinkTest::TearDown();
    }

    struct Saved {
        ZetBlueTooth::ScanBack scan;
        ZetBlueTooth::ConnectBack connect;
        ZetBlueTooth::ReadDataBack data;
        ZetBlueTooth::BTPowerBack power;
    };
    ZetBlueTooth* bridge_ = nullptr;
    Saved saved_;
    Calls events_;
};

TEST_F(BluetoothBridge, SameScannerTwiceIsStoredOnceAndReportedWithItsFirstValues) {
    scanResult("First", "A", -40);
    scanResult("Renamed", "A", -90);
    scanResult("Other", "B", -70);
    ASSERT_EQ(bridge_->scannedDevices.size(), 2u);
    // The second report of A adds no entry but is still passed on, with the stored First and -40
    // instead of Renamed and -90.
    EXPECT_EQ(events_, (Calls{"scan First A -40", "scan First A -40", "scan Other B -70"}));
    EXPECT_EQ(bridge_->scannedDevices[0].state, BLEInfo::kFound);
}

TEST_F(BluetoothBridge, NamesAndIdentifiersOfAnyLengthAreKeptWhole) {
    const std::string name(5000, 'n');
    // The identifier ends in one four-byte UTF-8 character, so a cut or a wrong conversion would
    // show in its last bytes.
    const std::string uuid = std::string(3000, 'u') + "\xF0\x9F\x90\x84";
    scanResult(name, uuid, 1);
    ASSERT_EQ(bridge_->scannedDevices.size(), 1u);
    EXPECT_EQ(bridge_->scannedDevices[0].name, name);
    EXPECT_EQ(bridge_->scannedDevices[0].uuid, uuid);
}

TEST_F(BluetoothBridge, ConnectionReports) {
    connectionReport("A1", "A", true);
    connectionReport("A1", "A", true);  // again: still one entry, reported again
    ASSERT_EQ(bridge_->connectedDevices.size(), 1u);
    EXPECT_EQ(bridge_->connectedDevices[0].scanValue, BLEInfo::kValueFromConnection);
    EXPECT_EQ(java_->take(), Calls{});

    // Puts an entry in the scan list, so that the emptiness checked below is the work of the
    // disconnection.
    scanResult("S", "S", 0);
    connectionReport("A1", "A", false);
    // Never connected: reported, and scanning restarts all the same.
    connectionReport("Z1", "Z", false);
    EXPECT_EQ(events_, (Calls{"conn A1 A 1 lists 1", "conn A1 A 1 lists 1", "scan S S 0",
                              "conn A1 A 0 lists 0", "conn Z1 Z 0 lists 0"}));
    // Two disconnection reports give two pairs of stop and start.
    EXPECT_EQ(java_->take(), (Calls{"stopScan", "startScan", "stopScan", "startScan"}));
    EXPECT_TRUE(bridge_->scannedDevices.empty());
    EXPECT_TRUE(bridge_->isScanning);
}

TEST_F(BluetoothBridge, DownwardCalls) {
    bridge_->doStartScan();
    EXPECT_TRUE(bridge_->isScanning);
    bridge_->stopScan();
    EXPECT_FALSE(bridge_->isScanning);
    bridge_->connectBLE("A");
    bridge_->disConnectBLE("never-connected");
    EXPECT_EQ(java_->take(),
              (Calls{"startScan", "stopScan", "ConnectBLE A", "disConnectBLE never-connected"}));

    connectionReport("A1", "A", true);
    events_.clear();
    // Already connected: reported again at once, Java is not asked.
    bridge_->connectBLE("A");
    EXPECT_EQ(events_, Calls{"conn A1 A 1 lists 1"});
    EXPECT_EQ(java_->take(), Calls{});

    // The entry goes at the call itself, without waiting for a disconnection report from Java.
    bridge_->disConnectBLE("A");
    EXPECT_TRUE(bridge_->connectedDevices.empty());
    EXPECT_EQ(java_->take(), Calls{"disConnectBLE A"});
}

TEST_F(BluetoothBridge, SendDataPassesTheBytesAndReturnsJavasAnswer) {
    unsigned char text[] = ":0101FFFE#";
    // 10 counts the characters without the array's closing nul.
    EXPECT_TRUE(bridge_->sendData("A", text, 10));
    java_->sendResult = false;
    EXPECT_FALSE(bridge_->sendData("A", text, 10));
    EXPECT_EQ(java_->take(), (Calls{"sendData :0101FFFE# 10 A", "sendData :0101FFFE# 10 A"}));
}

TEST_F(BluetoothBridge, MissingJavaSideMakesCallsSilentNoOps) {
    unsigned char text[] = ":0101FFFE#";
    // Methods are removed by name and signature while the class stays; the second half of the test
    // takes away the whole class.
    java_->object->remove("sendData", "([BILjava/lang/String;)Z");
    java_->object->remove("startScan", "()V");
    EXPECT_FALSE(bridge_->sendData("A", text, 10));
    bridge_->doStartScan();
    EXPECT_EQ(java_->take(), Calls{});

    java_.reset();  // no MyBluetooth class at all
    EXPECT_FALSE(bridge_->sendData("A", text, 10));
    bridge_->connectBLE("A");
    bridge_->stopScan();
    // The flag follows the request even though no Java method could run.
    EXPECT_FALSE(bridge_->isScanning);
}

TEST_F(BluetoothBridge, DataPiecesArriveNulTerminatedAndEmptyOnesAreDropped) {
    dataPiece("A1", "A", ":0101");
    dataPiece("A1", "A", "");
    // The empty Value stands for a null byte array. The native accepts the call, so ok is true,
    // but no data event follows.
    ASSERT_TRUE(jv::inprocess::callNative("MyBluetooth", "readDataCallBack",
                                          {std::string("A1"), std::string("A"), jv::Value{}})
                    .ok);
    EXPECT_EQ(events_, Calls{"data A :0101 nul"});

    // Without a data callback the piece is dropped.
    bridge_->setReadDataBackFun(nullptr);
    dataPiece("A1", "A", "FFFE#");
    EXPECT_EQ(events_.size(), 1u);
}

TEST_F(BluetoothBridge, PowerOffEmptiesBothListsBeforeTheCallback) {
    scanResult("S", "S", 0);
    connectionReport("A1", "A", true);
    power(true);
    power(false);
    EXPECT_EQ(events_.back(), "power 0 lists 0");
    // One scanned and one connected device add up to 2 at power on, which removes neither.
    EXPECT_EQ(events_[events_.size() - 2], "power 1 lists 2");
}

TEST(GPSManagerTest, KeepsTheLastPositionAsLongitudeLatitudeThird) {
    GPSManager* gps = GPSManager::getInstance();
    // The zeros hold as long as no earlier test in the same process has reported a position, since
    // GPSManager is a shared instance too.
    const GPSPosition before = gps->getGPSPosition();
    EXPECT_EQ(before.longitude, 0.0);
    EXPECT_EQ(before.latitude, 0.0);
    EXPECT_EQ(before.positionExtra, 0.0);
    // Java passes latitude first and longitude second. The three values are exact in binary, so
    // plain equality is enough below.
    ASSERT_TRUE(jv::inprocess::callNative("MyGPS", "getGPS", {52.25, 4.5, 7.0}).ok);
    const GPSPosition position = gps->getGPSPosition();
    EXPECT_EQ(position.longitude, 4.5);
    EXPECT_EQ(position.latitude, 52.25);
    EXPECT_EQ(position.positionExtra, 7.0);
    // A native called with arguments that do not fit its signature is refused.
    EXPECT_FALSE(jv::inprocess::callNative("MyGPS", "getGPS", {1, 2, 3}).ok);
    EXPECT_EQ(gps->getGPSPosition().longitude, 4.5);
}

}  // namespace
