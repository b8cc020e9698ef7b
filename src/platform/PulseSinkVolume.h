#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The volume and mute of the sound server's default playback sink
// (PulseAudio, reached as its clients reach it: PULSE_SERVER or the user's
// runtime folder). The server is never started for it. Each call asks the
// server synchronously; the object is used by the thread that made it.
class PulseSinkVolume {
public:
    // The server's full volume, "100 %".
    static constexpr std::uint32_t kNormal = 0x10000u;

    PulseSinkVolume();
    ~PulseSinkVolume();
    PulseSinkVolume(const PulseSinkVolume&) = delete;
    PulseSinkVolume& operator=(const PulseSinkVolume&) = delete;

    // Connected to a server that has a default sink.
    bool isConnected() const;
    // The average of the sink's channels; false when the server does not answer.
    bool volume(std::uint32_t& value) const;
    // Every channel; values above kNormal are refused.
    bool setVolume(std::uint32_t value);
    bool muted(bool& value) const;
    bool setMuted(bool value);

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace platform
