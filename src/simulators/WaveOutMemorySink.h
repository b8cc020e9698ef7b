#pragma once

#include "platform/WaveOut.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// A simulated sound output: the devices it opens keep the bytes they play in
// memory, scaled by their volume as a sound card would. Blocks play only as
// far as the test clock is advanced, unless the sink plays at once (the
// benchmarks' case: such blocks are done when written, without a callback).
// Install it with platform::setWaveOutBackend.
class WaveOutMemorySink : public platform::WaveOutBackend
{
public:
    class Device;

    // keepPlayed false counts the played bytes without keeping them.
    explicit WaveOutMemorySink(bool playAtOnce = false, bool keepPlayed = true)
        : m_playAtOnce(playAtOnce), m_keepPlayed(keepPlayed)
    {
    }
    ~WaveOutMemorySink() override;
    WaveOutMemorySink(const WaveOutMemorySink&) = delete;
    WaveOutMemorySink& operator=(const WaveOutMemorySink&) = delete;

    unsigned open(platform::HWAVEOUT* device, const platform::WaveFormat& format,
                  platform::WaveOutCallback callback, std::uintptr_t instance, bool queryOnly) override;

    // The formats it refuses with a format error, beside the unplayable ones.
    void refuseRate(std::uint32_t rate) { m_refusedRate = rate; }
    // Makes the next real open fail with this result (0: succeed).
    void failNextOpen(unsigned result) { m_failNextOpen = result; }

    // The device opened last, null when it was closed.
    Device* device() const;
    int queries() const { return m_queries; }

private:
    friend class Device;
    bool m_playAtOnce;
    bool m_keepPlayed;
    std::uint32_t m_refusedRate = 0;
    unsigned m_failNextOpen = 0;
    int m_queries = 0;
    Device* m_last = nullptr;
};

class WaveOutMemorySink::Device : public platform::WaveOutDevice
{
public:
    Device(WaveOutMemorySink& sink, const platform::WaveFormat& format, platform::WaveOutCallback callback,
           std::uintptr_t instance);
    ~Device() override;

    // Plays the queued blocks for this many output frames of the clock;
    // a block that ends within them is returned as done.
    void advanceFrames(std::size_t frames);
    void playAll();

    // Every byte played so far, volume applied.
    std::string played() const;
    std::vector<std::int16_t> playedSamples() const;
    int queuedBlocks() const;
    int blocksWritten() const;
    std::size_t bytesPlayed() const;

protected:
    void enqueue(platform::WaveHeader* header) override;
    void flush() override;

private:
    void playBytes(const char* data, std::size_t bytes);

    WaveOutMemorySink& m_sink;
    std::deque<platform::WaveHeader*> m_queue;
    std::size_t m_offsetInFront = 0;
    std::string m_played;
    std::size_t m_bytesPlayed = 0;
    int m_written = 0;
};
