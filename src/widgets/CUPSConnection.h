#pragma once

#include "foundation/CriticalSection.h"
#include "platform/Event.h"
#include "sysutil/CCircularBuffer.h"
#include "sysutil/CSerialConnection.h"

// The UPS's serial line: a one-letter command and a carriage return out, a
// line of text ended by a carriage return back.
class CUPSConnection : public CSerialConnection {
public:
    CUPSConnection() = default;
    ~CUPSConnection() override;

    // One exchange. On success reply holds the line without its carriage
    // return (no terminating zero; the bytes beyond it are untouched).
    // Bytes that were waiting before the command (a late reply, noise) are
    // dropped first: they belong to no answer of this command.
    bool SendCommand(unsigned char command, unsigned char* reply, unsigned int replyLength);

protected:
    void Tokenize(CCircularBuffer& polled) override;

private:
    enum class Step { Wait, Done, Failed };
    Step TakeReply(unsigned char* reply, unsigned int replyLength);

    CriticalSection commandLock;
    CriticalSection receiveLock;
    platform::Event dataEvent{false, false};
    CCircularBuffer received{2048};
};
