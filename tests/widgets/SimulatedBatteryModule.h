#pragma once

#include "ecg/GenerousWait.h"
#include "simulators/PtyPeer.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

// The smart battery module on the far end of a pseudo-terminal: it answers
// a ping (0xE3) with its acknowledgement and a status request (0xD1) with
// the next queued reply (the frame as given, bytes and all), or not at all
// when none is queued.
class SimulatedBatteryModule : public PtyPeer {
public:
    SimulatedBatteryModule() { start(); }
    ~SimulatedBatteryModule() override { stop(); }

    void setPingAnswer(bool answer) { m_answerPing = answer; }
    void queueStatusReply(std::vector<uint8_t> bytes)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_replies.push_back(std::move(bytes));
    }
    // An acknowledgement frame around the payload.
    static std::vector<uint8_t> frame(uint8_t id, const std::vector<uint8_t>& payload, uint8_t end = 0xAA)
    {
        std::vector<uint8_t> bytes{0xB9, id, static_cast<uint8_t>(payload.size())};
        // Room made first: GCC 12 misreads an insertion that grows a vector of a few bytes.
        bytes.reserve(bytes.size() + payload.size() + 1);
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        bytes.push_back(end);
        return bytes;
    }
    // A status record with the state, the voltage's raw word, the charge
    // and the first condition byte.
    static std::vector<uint8_t> status(uint8_t state, unsigned voltageWord, uint8_t percent, uint8_t conditions)
    {
        std::vector<uint8_t> record(39, 0);
        record[1] = state;
        record[4] = static_cast<uint8_t>(voltageWord >> 8);
        record[5] = static_cast<uint8_t>(voltageWord);
        record[8] = percent;
        record[35] = conditions;
        return record;
    }

protected:
    void onBytes(const uint8_t* data, size_t count) override
    {
        m_pending.insert(m_pending.end(), data, data + count);
        // Command frames here carry no payload: 46, command, 00, 55.
        while (m_pending.size() >= 4) {
            const uint8_t command = m_pending[1];
            m_pending.erase(m_pending.begin(), m_pending.begin() + 4);
            if (command == 0xE3 && m_answerPing)
                write(frame(0x1C, {0x00}));
            if (command == 0xD1) {
                std::vector<uint8_t> reply;
                {
                    std::lock_guard<std::mutex> guard(m_lock);
                    if (m_replies.empty())
                        continue;
                    reply = std::move(m_replies.front());
                    m_replies.pop_front();
                }
                write(reply);
            }
        }
    }

private:
    std::atomic<bool> m_answerPing{true};
    std::vector<uint8_t> m_pending;
    std::mutex m_lock;
    std::deque<std::vector<uint8_t>> m_replies;
};
