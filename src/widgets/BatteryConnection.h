#pragma once

#include "foundation/CriticalSection.h"
#include "sysutil/CSerialConnection.h"
#include "widgets/BatteryStatus.h"

#include <map>
#include <vector>

namespace platform {
class Event;
}

// The framed serial protocol of the smart battery module: command frames
// out (0x46 ... 0x55), acknowledgement frames in (0xB9 ... 0xAA), handed to
// the waiting callers by acknowledgement id.
class BatteryConnection : public CSerialConnection {
public:
    struct AckRecord {
        unsigned char id = 0;
        unsigned char length = 0;
        unsigned char data[255] = {};
    };

    BatteryConnection() = default;
    ~BatteryConnection() override;

    bool PingBattery();
    // status is left as it was on failure.
    bool GetBatteryStatus(BatteryStatus& status);

protected:
    bool SendCommand(unsigned char command, unsigned char count, unsigned char* data);
    // data has room for 255 bytes.
    bool WaitForAcknowledge(unsigned char id, unsigned char& length, unsigned char* data, unsigned long timeoutMs);
    // The caller holds ackLock.
    bool FindAndRemoveAck(unsigned char id, unsigned char& length, unsigned char* data);
    void Tokenize(CCircularBuffer& received) override;

    CriticalSection ackLock;
    std::vector<AckRecord> acks;
    std::multimap<unsigned char, platform::Event*> waiters;

private:
    // One exchange: the reply's stale copies go first, so that a reply that
    // came after its caller gave up is never taken for the current one.
    bool Exchange(unsigned char command, unsigned char replyId, unsigned char& length, unsigned char* data,
                  unsigned long timeoutMs);
    void StoreAck(const AckRecord& record);
};
