#pragma once

#include <cstdint>
#include <mutex>

// Block-queued PCM sound output in the manner of the multimedia wave-out
// calls the audio code was written for: a device opened for one format,
// blocks (headers pointing at caller memory) prepared and queued, each
// block's in-queue flag cleared by the device once it has played.
//
// The backend is chosen once for the whole process: ALSA by default, or a
// simulated device installed with setWaveOutBackend (tests, benchmarks).
namespace platform {

// Results.
constexpr unsigned MMSYSERR_NOERROR = 0;
constexpr unsigned MMSYSERR_ERROR = 1;
constexpr unsigned MMSYSERR_BADDEVICEID = 2;
constexpr unsigned MMSYSERR_INVALHANDLE = 5;
constexpr unsigned MMSYSERR_NODRIVER = 6;
constexpr unsigned MMSYSERR_INVALPARAM = 11;
constexpr unsigned WAVERR_BADFORMAT = 32;
constexpr unsigned WAVERR_STILLPLAYING = 33;
constexpr unsigned WAVERR_UNPREPARED = 34;

// Open flags and the one device id.
constexpr unsigned WAVE_MAPPER = 0xFFFFFFFFu;
constexpr std::uint32_t WAVE_FORMAT_QUERY = 0x0001;
constexpr std::uint32_t CALLBACK_NULL = 0x00000;
constexpr std::uint32_t CALLBACK_FUNCTION = 0x30000;
constexpr std::uint16_t WAVE_FORMAT_PCM = 1;

// Header flags.
constexpr std::uint32_t WHDR_DONE = 0x01;
constexpr std::uint32_t WHDR_PREPARED = 0x02;
constexpr std::uint32_t WHDR_INQUEUE = 0x10;

// Message of the block-done callback.
constexpr unsigned WOM_DONE = 0x3BD;

struct WaveFormat
{
    std::uint16_t formatTag = WAVE_FORMAT_PCM;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
};

// 32 bytes, so that callers can lay headers out in their own memory.
struct WaveHeader
{
    char* data = nullptr;
    std::uint32_t bufferLength = 0;
    std::uint32_t bytesRecorded = 0;
    std::uint32_t user = 0;
    // Written by the device while the block is queued: read it with
    // waveOutHeaderFlags from another thread.
    std::uint32_t flags = 0;
    std::uint32_t loops = 0;
    std::uint32_t reserved = 0;
};
static_assert(sizeof(WaveHeader) == 32);

class WaveOutDevice;
using HWAVEOUT = WaveOutDevice*;
using WaveOutCallback = void (*)(HWAVEOUT device, unsigned message, std::uintptr_t instance,
                                 std::uintptr_t header, std::uintptr_t unused);

// One open output. The header bookkeeping is common; a backend plays the
// bytes of each queued block and calls blockDone when it has.
class WaveOutDevice
{
public:
    WaveOutDevice(const WaveOutDevice&) = delete;
    WaveOutDevice& operator=(const WaveOutDevice&) = delete;
    virtual ~WaveOutDevice() = default;

    const WaveFormat& format() const { return m_format; }
    std::uint32_t volume() const;

    unsigned setVolume(std::uint32_t volume);
    unsigned prepare(WaveHeader* header);
    unsigned unprepare(WaveHeader* header);
    unsigned write(WaveHeader* header);
    // Returns every queued block as done, played or not.
    unsigned reset();
    std::uint32_t headerFlags(const WaveHeader* header) const;
    bool hasQueuedBlocks() const;

protected:
    WaveOutDevice(const WaveFormat& format, WaveOutCallback callback, std::uintptr_t instance);

    // Called with m_lock held.
    virtual void enqueue(WaveHeader* header) = 0;
    // Drops every queued block; each must have been handed to blockDone
    // (outside the lock) when this returns.
    virtual void flush() = 0;
    void blockDone(WaveHeader* header);
    // The volume, for a backend that holds m_lock.
    std::uint32_t volumeLocked() const { return m_volume; }

    mutable std::mutex m_lock;
    int m_queued = 0;

private:
    WaveFormat m_format;
    WaveOutCallback m_callback;
    std::uintptr_t m_instance;
    std::uint32_t m_volume = 0xFFFFFFFFu;
};

// Makes devices. open with queryOnly only answers whether the format plays.
class WaveOutBackend
{
public:
    virtual ~WaveOutBackend() = default;
    virtual unsigned open(HWAVEOUT* device, const WaveFormat& format, WaveOutCallback callback,
                          std::uintptr_t instance, bool queryOnly) = 0;
};

// Null restores the ALSA backend. Not owned; install it before opening.
void setWaveOutBackend(WaveOutBackend* backend);

// A 16-bit or 8-bit PCM format of 1 or 2 channels with consistent sizes.
bool isPlayablePcm(const WaveFormat& format);

unsigned waveOutOpen(HWAVEOUT* device, unsigned deviceId, const WaveFormat* format, void* callback,
                     std::uintptr_t instance, std::uint32_t flags);
unsigned waveOutClose(HWAVEOUT device);
unsigned waveOutSetVolume(HWAVEOUT device, std::uint32_t volume);
unsigned waveOutGetVolume(HWAVEOUT device, std::uint32_t* volume);
unsigned waveOutPrepareHeader(HWAVEOUT device, WaveHeader* header, unsigned size);
unsigned waveOutUnprepareHeader(HWAVEOUT device, WaveHeader* header, unsigned size);
unsigned waveOutWrite(HWAVEOUT device, WaveHeader* header, unsigned size);
unsigned waveOutReset(HWAVEOUT device);
// The header's flags as the device last wrote them.
std::uint32_t waveOutHeaderFlags(HWAVEOUT device, const WaveHeader* header);

} // namespace platform
