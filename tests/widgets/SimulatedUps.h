#pragma once

#include "ecg/GenerousWait.h"
#include "simulators/PtyPeer.h"

#include <deque>
#include <mutex>
#include <string>

// A UPS on the far end of a pseudo-terminal. "P" is answered with the
// source reply, "B" with the next queued level reply (else the standing
// one), "D" and "X" with "OK"; an empty reply stays silent.
class SimulatedUps : public PtyPeer {
public:
    explicit SimulatedUps(std::string source = "1\r", std::string level = "80\r")
        : m_source(std::move(source)), m_level(std::move(level))
    {
        start();
    }
    ~SimulatedUps() override { stop(); }

    void setSource(const std::string& reply) { std::lock_guard<std::mutex> g(m_lock); m_source = reply; }
    void setLevel(const std::string& reply) { std::lock_guard<std::mutex> g(m_lock); m_level = reply; }
    void queueLevels(std::initializer_list<std::string> replies)
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_levels.insert(m_levels.end(), replies);
    }
    // The command letters received, in order.
    std::string commands() const
    {
        std::string letters;
        for (uint8_t byte : received())
            if (byte != '\r')
                letters += static_cast<char>(byte);
        return letters;
    }

protected:
    void onBytes(const uint8_t* data, size_t count) override
    {
        for (size_t i = 0; i < count; ++i) {
            if (data[i] == '\r')
                answer(m_command);
            else
                m_command = static_cast<char>(data[i]);
        }
    }

private:
    void answer(char command)
    {
        std::string reply;
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (command == 'P')
                reply = m_source;
            else if (command == 'B' && !m_levels.empty()) {
                reply = m_levels.front();
                m_levels.pop_front();
            } else if (command == 'B')
                reply = m_level;
            else if (command == 'D' || command == 'X')
                reply = "OK\r";
        }
        if (!reply.empty())
            write(std::vector<uint8_t>(reply.begin(), reply.end()));
    }

    std::mutex m_lock;
    std::string m_source;
    std::string m_level;
    std::deque<std::string> m_levels;
    char m_command = 0;
};
