/*
 * Implements the wave-out calls as thin functions that check handles and pointers, then forward to
 * a device object. The device's common part tracks header flags and the number of queued blocks
 * under one mutex, while the backend's subclass plays the bytes. A block is prepared, then
 * written, which marks it in-queue and hands it to the backend; blockDone later marks it done and
 * notifies the caller. Closing is refused while blocks are queued.
 */
#include "platform/WaveOut.h"

#include "platform/WaveOutAlsa.h"
#include "platform/FunctionPointer.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<WaveOutBackend*> s_backend{nullptr};

WaveOutBackend& waveBackend()
{
    if (WaveOutBackend* chosen = s_backend.load())
        return *chosen;
    // Constructed on the first call that finds no chosen backend, so a process that installs its
    // own before opening never creates this one.
    static WaveOutAlsa alsa;
    return alsa;
}

bool validHeader(const WaveHeader* header, unsigned size)
{
    return header && size >= sizeof(WaveHeader);
}
} // namespace

WaveOutDevice::WaveOutDevice(const WaveFormat& format, WaveOutCallback callback, std::uintptr_t instance)
    : m_format(format), m_callback(callback), m_instance(instance)
{
}

std::uint32_t WaveOutDevice::volume() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_volume;
}

unsigned WaveOutDevice::setVolume(std::uint32_t volume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_volume = volume;
    return MMSYSERR_NOERROR;
}

unsigned WaveOutDevice::prepare(WaveHeader* header)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A queued header is still in the device's use, so its prepared state can't change until the
    // block is done.
    if (header->flags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->flags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

unsigned WaveOutDevice::unprepare(WaveHeader* header)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (header->flags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->flags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

unsigned WaveOutDevice::write(WaveHeader* header)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!(header->flags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    if (header->flags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    // A replayed block goes from 0x03 (prepared, done) to 0x12 (prepared, in queue). Flags and
    // count are set before the backend sees the block, so its completion finds them in place.
    header->flags = (header->flags & ~WHDR_DONE) | WHDR_INQUEUE;
    ++m_queued;
    // Runs under m_lock, which is not recursive, so an implementation must not call blockDone from
    // inside enqueue.
    enqueue(header);
    return MMSYSERR_NOERROR;
}

unsigned WaveOutDevice::reset()
{
    // The lock is not taken here because flush hands blocks to blockDone, which locks it itself;
    // holding it would deadlock.
    flush();
    return MMSYSERR_NOERROR;
}

std::uint32_t WaveOutDevice::headerFlags(const WaveHeader* header) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return header->flags;
}

bool WaveOutDevice::hasQueuedBlocks() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_queued > 0;
}

void WaveOutDevice::blockDone(WaveHeader* header)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Only the first report of a queued block counts. A second one, say from playback and
        // flush both finishing it, neither lowers m_queued again nor repeats the callback.
        if (!(header->flags & WHDR_INQUEUE))
            return;
        header->flags = (header->flags & ~WHDR_INQUEUE) | WHDR_DONE;
        --m_queued;
    }
    // Called after the lock is released, so the callback can write the next block or read flags on
    // this device without deadlocking.
    if (m_callback)
        m_callback(this, WOM_DONE, m_instance, reinterpret_cast<std::uintptr_t>(header), 0);
}

void setWaveOutBackend(WaveOutBackend* chosen)
{
    // Read again on each open; devices already open stay with the backend that made them.
    s_backend.store(chosen);
}

bool isPlayablePcm(const WaveFormat& f)
{
    if (f.formatTag != WAVE_FORMAT_PCM || (f.bitsPerSample != 8 && f.bitsPerSample != 16))
        return false;
    if (f.channels < 1 || f.channels > 2 || f.samplesPerSec < 1000 || f.samplesPerSec > 192000)
        return false;
    // For 16-bit stereo at 44100 Hz, blockAlign must be 2 * 16 / 8 = 4 and avgBytesPerSec 44100 *
    // 4 = 176400.
    return f.blockAlign == f.channels * f.bitsPerSample / 8 && f.avgBytesPerSec == f.samplesPerSec * f.blockAlign;
}

unsigned waveOutOpen(HWAVEOUT* device, unsigned deviceId, const WaveFormat* format, void* callback,
                     std::uintptr_t instance, std::uint32_t flags)
{
    if (!format)
        return MMSYSERR_INVALPARAM;
    if (deviceId != WAVE_MAPPER && deviceId != 0)
        return MMSYSERR_BADDEVICEID;
    const bool query = (flags & WAVE_FORMAT_QUERY) != 0;
    if (!query && !device)
        return MMSYSERR_INVALPARAM;
    // Stays null unless both bits of CALLBACK_FUNCTION are set; the callback argument is then
    // ignored and finished blocks show only in their flags.
    WaveOutCallback function = nullptr;
    // The call takes its callback through an untyped pointer, as the
    // platform's does.
    if ((flags & CALLBACK_FUNCTION) == CALLBACK_FUNCTION)
        function = platform::functionPointerFrom<WaveOutCallback>(callback);
    HWAVEOUT opened = nullptr;
    const unsigned result = waveBackend().open(query ? nullptr : &opened, *format, function, instance, query);
    // A failed open stores null, so the caller is not left with a stale handle. A query leaves
    // *device untouched.
    if (!query && device)
        *device = result == MMSYSERR_NOERROR ? opened : nullptr;
    return result;
}

unsigned waveOutClose(HWAVEOUT device)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    // The device would otherwise be destroyed while it still refers to caller memory. Calling
    // waveOutReset first returns the queued blocks.
    if (device->hasQueuedBlocks())
        return WAVERR_STILLPLAYING;
    delete device;
    return MMSYSERR_NOERROR;
}

unsigned waveOutSetVolume(HWAVEOUT device, std::uint32_t volume)
{
    return device ? device->setVolume(volume) : MMSYSERR_INVALHANDLE;
}

unsigned waveOutGetVolume(HWAVEOUT device, std::uint32_t* volume)
{
    if (!device || !volume)
        return MMSYSERR_INVALHANDLE;
    *volume = device->volume();
    return MMSYSERR_NOERROR;
}

unsigned waveOutPrepareHeader(HWAVEOUT device, WaveHeader* header, unsigned size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    return validHeader(header, size) ? device->prepare(header) : MMSYSERR_INVALPARAM;
}

unsigned waveOutUnprepareHeader(HWAVEOUT device, WaveHeader* header, unsigned size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    return validHeader(header, size) ? device->unprepare(header) : MMSYSERR_INVALPARAM;
}

unsigned waveOutWrite(HWAVEOUT device, WaveHeader* header, unsigned size)
{
    if (!device)
        return MMSYSERR_INVALHANDLE;
    return validHeader(header, size) ? device->write(header) : MMSYSERR_INVALPARAM;
}

unsigned waveOutReset(HWAVEOUT device)
{
    return device ? device->reset() : MMSYSERR_INVALHANDLE;
}

std::uint32_t waveOutHeaderFlags(HWAVEOUT device, const WaveHeader* header)
{
    if (!header)
        return 0;
    // Without a device there is no lock to take, so the flags are read straight from the header.
    return device ? device->headerFlags(header) : header->flags;
}

} // namespace platform
