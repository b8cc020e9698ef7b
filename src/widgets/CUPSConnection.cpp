#include "widgets/CUPSConnection.h"

#include "foundation/CriticalSectionLock.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned char kUpsCarriageReturn = 0x0D;
constexpr int kUpsReplyTimeoutMs = 2000;
// A peek this long or longer is never taken for a line.
constexpr unsigned kUpsLongestPeek = 256;

kvzLogger::kvzLogHelper upsConnectionError(int line)
{
    return kvzLogger::kvzLogHelper("src/widgets/CUPSConnection", "CUPSConnection::SendCommand", line,
                                   kvzLogger::LOG_ERROR, 0);
}

} // namespace

CUPSConnection::~CUPSConnection()
{
    Close(false);
}

void CUPSConnection::Tokenize(CCircularBuffer& polled)
{
    CriticalSectionLock guard(receiveLock);
    received.ConsumeValid(polled);
    if (received.GetNumValidBytes() != 0)
        dataEvent.set();
}

CUPSConnection::Step CUPSConnection::TakeReply(unsigned char* reply, unsigned int replyLength)
{
    CriticalSectionLock guard(receiveLock);
    const unsigned held = received.GetNumValidBytes();
    if (held == 0) {
        upsConnectionError(__LINE__)(L"SendCommand - Data event triggered with no data");
        return Step::Wait;
    }
    const unsigned peek = std::min(held, replyLength + 1);
    std::vector<unsigned char> scratch(replyLength + 1u, 0);
    if (!received.Read(scratch.data(), peek)) {
        upsConnectionError(__LINE__)(L"SendCommand - CCircularBuffer read error");
        return Step::Wait;
    }
    const auto end = scratch.begin() + peek;
    const auto cr = std::find(scratch.begin(), end, kUpsCarriageReturn);
    const size_t line = scratch.size() < kUpsLongestPeek && cr != end ? static_cast<size_t>(cr - scratch.begin()) : 0;
    if (line != 0) {
        std::memcpy(reply, scratch.data(), line);
        received.Consume(static_cast<unsigned>(line + 1));
        return Step::Done;
    }
    if (peek > replyLength) {
        received.Consume(held);
        return Step::Failed;
    }
    return Step::Wait;
}

bool CUPSConnection::SendCommand(unsigned char command, unsigned char* reply, unsigned int replyLength)
{
    if (!IsOpen() || !reply || replyLength == 0)
        return false;
    CriticalSectionLock exchange(commandLock);
    {
        CriticalSectionLock guard(receiveLock);
        received.Consume(received.GetNumValidBytes());
        dataEvent.reset();
    }
    const unsigned char bytes[2] = {command, kUpsCarriageReturn};
    if (!SendData(bytes, 2)) {
        upsConnectionError(__LINE__)(L"SendCommand - SendData failed");
        return false;
    }
    for (;;) {
        if (!dataEvent.wait(kUpsReplyTimeoutMs))
            return false;
        const Step step = TakeReply(reply, replyLength);
        if (step != Step::Wait)
            return step == Step::Done;
    }
}
