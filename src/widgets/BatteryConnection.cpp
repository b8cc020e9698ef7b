/*
 * Sends framed commands to the battery module and matches the acknowledgements that come back to
 * the callers waiting for them. Exchange drops old replies, sends the command and waits; meanwhile
 * Tokenize cuts the received bytes into frames, and StoreAck files them in acks and wakes a waiter
 * with the same id. Both acks and waiters are shared between the two sides and are touched only
 * under ackLock.
 */
#include "widgets/BatteryConnection.h"

#include "foundation/CriticalSectionLock.h"
#include "platform/Event.h"
#include "sysutil/CCircularBuffer.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cstring>

namespace {

// Each acknowledgement byte is the bitwise complement of its command counterpart, such as 0xE3 and
// 0x1C for the ping.
constexpr unsigned char kBatteryCommandStart = 0x46;
constexpr unsigned char kBatteryCommandEnd = 0x55;
constexpr unsigned char kBatteryAckStart = 0xB9;
constexpr unsigned char kBatteryAckEnd = 0xAA;
constexpr unsigned char kBatteryPing = 0xE3;
constexpr unsigned char kBatteryPingAck = 0x1C;
constexpr unsigned char kBatteryStatusCommand = 0xD1;
constexpr unsigned char kBatteryStatusAck = 0x2E;
constexpr unsigned long kBatteryPingTimeoutMs = 1000;
constexpr unsigned long kBatteryStatusTimeoutMs = 2000;
// A complete frame is at most 259 bytes.
constexpr unsigned kBatteryPeekLimit = 260;
// Acknowledgements nobody takes (ids no operation asks for) are dropped
// oldest first beyond this many.
constexpr size_t kBatteryMaxStoredAcks = 64;

const char* const kBatteryConnectionFile = "src/widgets/BatteryConnection";

} // namespace

BatteryConnection::~BatteryConnection()
{
    // Closes while the lock, acks and waiters still exist, because the Tokenize override uses them
    // and they are destroyed before the base class is.
    Close(false);
}

bool BatteryConnection::PingBattery()
{
    unsigned char length = 0;
    unsigned char data[255];
    // An answer alone is not enough: the ping succeeds only when the reply carries exactly one
    // byte and that byte is 0.
    return Exchange(kBatteryPing, kBatteryPingAck, length, data, kBatteryPingTimeoutMs) && length == 1 && data[0] == 0;
}

bool BatteryConnection::GetBatteryStatus(BatteryStatus& status)
{
    unsigned char length = 0;
    unsigned char data[255];
    if (!Exchange(kBatteryStatusCommand, kBatteryStatusAck, length, data, kBatteryStatusTimeoutMs) ||
        length != BatteryStatus::kSize)
        return false;
    status.Initialize(data);
    return true;
}

bool BatteryConnection::Exchange(unsigned char command, unsigned char replyId, unsigned char& length,
                                 unsigned char* data, unsigned long timeoutMs)
{
    {
        // The lock is released before sending, since StoreAck needs it to deliver the reply. A
        // reply that arrives before the wait begins stays in acks and is found there.
        CriticalSectionLock guard(ackLock);
        acks.erase(std::remove_if(acks.begin(), acks.end(), [replyId](const AckRecord& r) { return r.id == replyId; }),
                   acks.end());
    }
    return SendCommand(command, 0, nullptr) && WaitForAcknowledge(replyId, length, data, timeoutMs);
}

bool BatteryConnection::SendCommand(unsigned char command, unsigned char count, unsigned char* data)
{
    if (count != 0 && !data) {
        kvzLogger::kvzLogHelper(kBatteryConnectionFile, "BatteryConnection::SendCommand", __LINE__,
                                kvzLogger::LOG_ERROR, 0)(
            L"SendCommand - Null pointer given for data (command %d: bytes expected %d)", static_cast<int>(command),
            static_cast<int>(count));
        return false;
    }
    std::vector<unsigned char> frame;
    // The start marker, command, count and end marker add four bytes to the data. A ping has no
    // data and goes out as 46 E3 00 55.
    frame.reserve(count + 4u);
    frame.push_back(kBatteryCommandStart);
    frame.push_back(command);
    frame.push_back(count);
    if (count != 0)
        frame.insert(frame.end(), data, data + count);
    frame.push_back(kBatteryCommandEnd);
    return SendData(frame.data(), static_cast<unsigned>(frame.size()));
}

bool BatteryConnection::FindAndRemoveAck(unsigned char id, unsigned char& length, unsigned char* data)
{
    const auto found = std::find_if(acks.begin(), acks.end(), [id](const AckRecord& r) { return r.id == id; });
    if (found == acks.end())
        return false;
    length = found->length;
    if (length != 0)
        std::memcpy(data, found->data, length);
    acks.erase(found);
    return true;
}

bool BatteryConnection::WaitForAcknowledge(unsigned char id, unsigned char& length, unsigned char* data,
                                           unsigned long timeoutMs)
{
    platform::Event arrived(false, false);
    std::multimap<unsigned char, platform::Event*>::iterator entry;
    {
        CriticalSectionLock guard(ackLock);
        // Looking and registering happen under one lock, so no acknowledgement can slip in between
        // and leave the caller waiting for one that is already stored.
        if (FindAndRemoveAck(id, length, data))
            return true;
        entry = waiters.emplace(id, &arrived);
    }
    // The limit keeps a large unsigned timeout from turning negative as an int.
    arrived.wait(static_cast<int>(std::min<unsigned long>(timeoutMs, 0x7FFFFFFF)));
    CriticalSectionLock guard(ackLock);
    // The stored records decide, not the outcome of the wait, so an acknowledgement that arrives
    // right at the timeout still counts. The entry is removed under the lock, so StoreAck never
    // sets an event that has gone out of scope.
    const bool found = FindAndRemoveAck(id, length, data);
    waiters.erase(entry);
    return found;
}

void BatteryConnection::StoreAck(const AckRecord& record)
{
    CriticalSectionLock guard(ackLock);
    if (acks.size() >= kBatteryMaxStoredAcks)
        acks.erase(acks.begin());
    // Stored before the event is set, so that the woken caller finds the record.
    acks.push_back(record);
    const auto waiter = waiters.find(record.id);
    if (waiter != waiters.end())
        waiter->second->set();
}

void BatteryConnection::Tokenize(CCircularBuffer& received)
{
    unsigned char peeked[kBatteryPeekLimit];
    for (;;) {
        unsigned count = std::min(received.GetNumValidBytes(), kBatteryPeekLimit);
        if (!received.Read(peeked, count))
            count = 0;
        const unsigned char* start = std::find(peeked, peeked + count, kBatteryAckStart);
        const unsigned p = static_cast<unsigned>(start - peeked);
        if (p == count) {
            // No start marker was found, so no frame can begin in these bytes.
            received.Consume(count);
            return;
        }
        // An incomplete frame waits for its next bytes from its start
        // marker on; bytes before the marker may hide a frame that is
        // already whole beyond the peeked window, so look again.
        if (count - p < 4 || count - p - 3 <= peeked[p + 2]) {
            received.Consume(p);
            if (p == 0)
                return;
            continue;
        }
        // The ping reply B9 1C 01 00 AA has n = 1, its end marker at p + 4 and a total length of n
        // + 4 = 5 bytes.
        const unsigned n = peeked[p + 2];
        if (peeked[p + 3 + n] == kBatteryAckEnd) {
            AckRecord record;
            record.id = peeked[p + 1];
            record.length = static_cast<unsigned char>(n);
            std::memcpy(record.data, peeked + p + 3, n);
            received.Consume(p + 4 + n);
            StoreAck(record);
            continue;
        }
        // The byte found in the end marker's place stays in the buffer, as it may start the next
        // frame.
        received.Consume(p + 3 + n);
        kvzLogger::kvzLogHelper(kBatteryConnectionFile, "BatteryConnection::Tokenize", __LINE__, kvzLogger::LOG_ERROR,
                                0)(L"Invalid ACK");
    }
}
