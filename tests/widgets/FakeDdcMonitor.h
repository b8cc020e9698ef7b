#pragma once

#include "platform/I2cBus.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

// A monitor on the DDC lines, as the tests' I2C buses reach it: it checks the
// address and checksum of every message it is sent, answers Get VCP requests
// from its table of values and stores Set VCP values. Every message is kept
// as it was on the wire (address byte first).
class FakeDdcMonitor {
public:
    struct Vcp {
        std::uint8_t maximum;
        std::uint8_t current;
    };

    std::map<std::uint8_t, Vcp> values{{0x10, {100, 50}}, {0x12, {100, 70}}, {0x14, {11, 5}}, {0xE2, {1, 0}}};
    std::vector<std::vector<std::uint8_t>> wire;
    int badMessages = 0;
    int probesToFail = 0;   // Get VCP requests answered with a garbled reply
    bool refuseAll = false; // the bus refuses every transfer
    std::set<std::uint8_t> fixedCodes; // values that Set VCP does not change
    std::vector<std::uint8_t> replyOverride; // when set, read back instead of a real reply

    bool write(std::uint8_t address, const std::uint8_t* data, std::size_t size)
    {
        if (refuseAll)
            return false;
        std::vector<std::uint8_t> message{static_cast<std::uint8_t>(address << 1)};
        message.insert(message.end(), data, data + size);
        wire.push_back(message);
        if (address != 0x37 || size < 3 || !checksumOk(message)) {
            ++badMessages;
            return true; // the bus cannot tell; the monitor ignores it
        }
        const std::uint8_t opcode = message[3];
        if (opcode == 0x01 && message.size() == 6) {
            m_pendingCode = message[4];
            m_replyPending = true;
        } else if (opcode == 0x03 && message.size() == 8 && !fixedCodes.count(message[4])) {
            auto it = values.find(message[4]);
            if (it != values.end())
                it->second.current = message[6];
        }
        return true;
    }

    bool read(std::uint8_t address, std::uint8_t* data, std::size_t size)
    {
        if (refuseAll || address != 0x37)
            return false;
        wire.push_back({static_cast<std::uint8_t>(address << 1 | 1)});
        std::vector<std::uint8_t> reply = replyOverride.empty() ? makeReply() : replyOverride;
        reply.resize(size, 0);
        std::copy(reply.begin(), reply.end(), data);
        return true;
    }

    // The messages written, without the reads.
    std::vector<std::vector<std::uint8_t>> writes() const
    {
        std::vector<std::vector<std::uint8_t>> found;
        for (const auto& message : wire)
            if (message.size() > 1)
                found.push_back(message);
        return found;
    }

private:
    static bool checksumOk(const std::vector<std::uint8_t>& message)
    {
        std::uint8_t sum = 0;
        for (std::size_t i = 0; i + 1 < message.size(); ++i)
            sum ^= message[i];
        return sum == message.back();
    }

    std::vector<std::uint8_t> makeReply()
    {
        if (!m_replyPending)
            return std::vector<std::uint8_t>(11, 0);
        m_replyPending = false;
        auto it = values.find(m_pendingCode);
        std::vector<std::uint8_t> reply{0x6E, 0x88, 0x02, static_cast<std::uint8_t>(it == values.end() ? 1 : 0),
                                        m_pendingCode, 0x00, 0x00, it == values.end() ? std::uint8_t(0) : it->second.maximum,
                                        0x00, it == values.end() ? std::uint8_t(0) : it->second.current};
        if (probesToFail > 0) {
            --probesToFail;
            reply[0] = 0x00;
        }
        std::uint8_t sum = 0x50; // the reply checksum starts from the host's virtual address
        for (std::uint8_t b : reply)
            sum ^= b;
        reply.push_back(sum);
        return reply;
    }

    std::uint8_t m_pendingCode = 0;
    bool m_replyPending = false;
};

// A bus handle on a shared fake monitor.
class FakeDdcBus : public platform::I2cBus {
public:
    explicit FakeDdcBus(std::shared_ptr<FakeDdcMonitor> monitor) : m_monitor(std::move(monitor)) {}
    bool write(std::uint8_t address, const std::uint8_t* data, std::size_t size) override
    {
        return m_monitor->write(address, data, size);
    }
    bool read(std::uint8_t address, std::uint8_t* data, std::size_t size) override
    {
        return m_monitor->read(address, data, size);
    }

private:
    std::shared_ptr<FakeDdcMonitor> m_monitor;
};
