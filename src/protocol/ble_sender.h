#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "link/frame_codec.h"

// One queued request: the frame as built (checksum bytes 0) and the outcome
// callback (true: the reply with the same command code arrived; false:
// time-out or the link refused the frame).
struct DataInfos {
    // As long as the link lets a frame be.
    unsigned char data[frame_codec::kMaxSendFrameBytes]{};
    int len = 0;
    std::function<void(bool)> callback;

    // The command code, which the reply repeats.
    unsigned char code() const { return data[2]; }
};

struct RequestQueue {
    // True while no request of this queue is on the air.
    bool isIdle = true;
    // Head first; the head is the request sent or about to be sent.
    std::vector<DataInfos> requests;
};

// Builds every request to a scanner, sends one at a time per the active
// queue, waits for the reply with the same command code, gives up after
// 10 s ("RequestTimeOut"). The foreground queue carries ordinary requests;
// the background queue carries the bulk download of stored tags and waits
// until the foreground queue has drained.
class BLESender {
  public:
    using ResultBack = std::function<void(bool)>;

    static constexpr float kRequestTimeOut = 10.0f;
    static constexpr const char* kTimeOutKey = "RequestTimeOut";

    // Which queue is being worked: none, the foreground's ordinary requests,
    // or the background's download once the foreground has drained.
    enum class QueueMode { Idle, Foreground, Background };

    static BLESender* getInstance();

    void sendGetBatteryLevel(const std::string& uuid, ResultBack callback = {});
    void sendGetBTStatus(const std::string& uuid, ResultBack callback = {});
    void sendGetBTAddress(const std::string& uuid, ResultBack callback = {});
    void sendGetBTPinCode(const std::string& uuid, ResultBack callback = {});
    void sendGetLastTagNumber(const std::string& uuid, ResultBack callback = {});
    void sendGetWriteEnable(const std::string& uuid, ResultBack callback = {});
    void sendGetDateAndTime(const std::string& uuid, ResultBack callback = {});
    void sendGetFirmwareVersion(const std::string& uuid, ResultBack callback = {});
    void sendGetHardwareVersion(const std::string& uuid, ResultBack callback = {});
    void sendGetSoundStatus(const std::string& uuid, ResultBack callback = {});
    void sendGetAutoOffTimer(const std::string& uuid, ResultBack callback = {});
    void sendGetDeviceName(const std::string& uuid, ResultBack callback = {});
    void sendGetTemperatureDiaplayUnit(const std::string& uuid, ResultBack callback = {});

    // A PIN that is not exactly 6 bytes is refused: nothing is sent and the
    // callback gets false at once.
    void sendSetBTPINCode(const std::string& uuid, const std::string& pin,
                          ResultBack callback = {});
    void sendSetWriteEnableOnOff(const std::string& uuid, bool on, ResultBack callback = {});
    // Years since 2000 (two digits), month 1-12, day, hour, minute, second; sent as BCD.
    void SendSetDateAndTime(const std::string& uuid, int year, int month, int day, int hour,
                            int minute, int second, ResultBack callback = {});
    void sendSetSoundEnable(const std::string& uuid, bool on, ResultBack callback = {});
    // Sends the low 8 bits of `value`.
    void sendSetTimeOffTime(const std::string& uuid, int value, ResultBack callback = {});
    // Sends the first 16 bytes of `name` at most.
    void sendSetDeviceName(const std::string& uuid, const std::string& name,
                           ResultBack callback = {});
    void sendSetTemperatureDisplayUnit(const std::string& uuid, bool fahrenheit,
                                       ResultBack callback = {});

    void sendGetOneTagData(const std::string& uuid, int recordNumber, ResultBack callback = {});
    // Goes to the background queue.
    void sendGetEightTagData(const std::string& uuid, int firstRecordNumber,
                             ResultBack callback = {});
    void sendEraseAllTagsDataFromMemory(const std::string& uuid, ResultBack callback = {});

    // Queues a request (foreground, or background while a download runs).
    // A frame shorter than 3 bytes or longer than a request can hold is
    // refused with false at once.
    void sendData(const std::string& uuid, const unsigned char* frame, int len,
                  ResultBack callback);
    // Queues a request on the background queue; it goes out once the
    // foreground queue has drained.
    void sendDataOnBack(const std::string& uuid, const unsigned char* frame, int len,
                        ResultBack callback);
    // Hands one frame to the link and arms the time-out.
    void sendDataEX(const std::string& uuid, const unsigned char* frame, int len);
    // Completes the head of the active queue: with ok, only when its command
    // code is `code`; without, whatever its code.
    void receiveMsg(const std::string& uuid, unsigned char code, bool ok);
    // Drops every queued request without calling its callback; both queues idle.
    void resetQueues();
    // Empty queues and no time-out running, as at start; keeps the callbacks.
    void reset();

    void setSendFailedBack(std::function<void()> callback) { sendFailedBack = std::move(callback); }
    std::function<void()> getSendFailedBack() const { return sendFailedBack; }

    // 0 idle, 1 foreground queue active, 2 background queue active.
    QueueMode getQueueMode() const { return queueMode; }
    const RequestQueue& getForegroundQueue() const { return foregroundQueue; }
    const RequestQueue& getBackgroundQueue() const { return backgroundQueue; }

  private:
    BLESender() = default;

    RequestQueue& activeQueue() {
        return queueMode == QueueMode::Foreground ? foregroundQueue : backgroundQueue;
    }
    void sendHead(const std::string& uuid, RequestQueue& queue);

    std::function<void()> sendFailedBack;
    RequestQueue foregroundQueue;
    RequestQueue backgroundQueue;
    QueueMode queueMode = QueueMode::Idle;
};
