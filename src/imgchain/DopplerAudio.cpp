/*
 * Plays Doppler frames through the wave output by staging them at the PRF, resampling them to the
 * output rate and queueing the result block by block. The constructor allocates the blocks, init
 * opens the device, and SetPRF sets the ratio that turns input bytes into expected output bytes.
 * writeAudio then collects frames until a block is nearly full and sendCurrentBlock hands it over,
 * keeping the last frame so that the interpolation runs on across blocks. Blocks are used in a
 * ring, and one that is still queued is not refilled.
 */
#include "imgchain/DopplerAudio.h"

#include "sysutil/kvzLogger.h"
#include "sysutil/kvzMutexHandleLock.h"

#include <cstdio>
#include <cstring>

using namespace platform;

namespace {
// The resampler reads and writes frames of two 16-bit values.
constexpr int kStereoFrameBytes = 4;
} // namespace

DopplerAudio::DopplerAudio(int blockLength, int blockCount)
    : m_blockLength(blockLength), m_blockCount(blockCount), m_mutex(kvzMutex::mtx_create())
{
    // Done in the body because allocateBlocks locks m_mutex and uses both memory blocks, which
    // must be constructed by then.
    m_headers = allocateBlocks(blockLength, blockCount);
}

DopplerAudio::~DopplerAudio()
{
    // The device must give back its blocks before their memory goes, and the mutex is closed last
    // because shutdown locks it.
    shutdown();
    if (m_headers)
        freeBlocks();
    kvzMutex::mtx_close(m_mutex);
}

bool DopplerAudio::init(int rate, int bits, int channels, void* callback, void* instance)
{
    WaveFormat format;
    format.formatTag = WAVE_FORMAT_PCM;
    format.channels = std::uint16_t(channels);
    format.samplesPerSec = std::uint32_t(rate);
    format.bitsPerSample = std::uint16_t(bits);
    format.blockAlign = std::uint16_t(channels * bits / 8);
    format.avgBytesPerSec = std::uint32_t(rate) * format.blockAlign;
    format.extraSize = 0;

    // Closes a device left from an earlier init. It comes before the lock because shutdown takes
    // the same mutex itself.
    shutdown();
    kvzMutex::mtx_lock(m_mutex, -1);
    m_currentBlock = 0;
    m_stagedCount = 0;
    m_pendingBytes = 0.0;
    // Two values of bits / 8 bytes each, whatever channels says: 16 bits gives 4, the one size
    // UpSampling converts.
    m_frameBytes = bits / 4;
    m_stagingWrite = reinterpret_cast<char*>(m_staging);

    // Asks whether the format is supported without opening anything. Another error than a bad
    // format is left for the real open below to report.
    unsigned result = waveOutOpen(nullptr, WAVE_MAPPER, &format, nullptr, 0, WAVE_FORMAT_QUERY);
    if (result == WAVERR_BADFORMAT) {
        std::fprintf(stderr,
                     "DopplerAudio::init() unsupported waveform-audio format! Error%d playRate %dHz # of channels "
                     "%d # of bits per sample %d\n",
                     int(result), kOutputRate, channels, bits);
        kvzMutex::mtx_unlock(m_mutex);
        return false;
    }
    const std::uint32_t flags = callback ? CALLBACK_FUNCTION : CALLBACK_NULL;
    result = waveOutOpen(&m_waveOut, WAVE_MAPPER, &format, callback, reinterpret_cast<std::uintptr_t>(instance),
                         flags);
    if (result == MMSYSERR_NOERROR && m_waveOut) {
        kvzMutex::mtx_unlock(m_mutex);
        setVolume(50, 50);
        return true;
    }
    // Imaging goes on without its sound. A machine without sound (a
    // headless one) is an ordinary place to image: said in the log, not
    // on the error stream of every program that opens the Doppler.
    kvzLogger::kvzLogHelper(__FILE__, __func__, __LINE__, kvzLogger::LOG_INFO, 0)(
        L"Doppler sound: no sound device was found (error 0x%x); the Doppler stays silent",
        static_cast<unsigned>(result));
    kvzMutex::mtx_unlock(m_mutex);
    shutdown();
    return false;
}

bool DopplerAudio::setVolume(unsigned char left, unsigned char right)
{
    if (!m_waveOut || left > 100 || right > 100)
        return false;
    kvzMutexHandleLock lock(m_mutex);
    // Maps 0..100 to 0..65535, so 50 gives 32767. The right channel goes in the high word and the
    // left in the low one.
    const auto scale = [](unsigned char percent) { return std::uint32_t(percent / 100.0 * 65535.0); };
    // The handle is tested again because shutdown may have cleared it before the lock was taken.
    return m_waveOut && waveOutSetVolume(m_waveOut, scale(right) << 16 | scale(left)) == MMSYSERR_NOERROR;
}

void DopplerAudio::SetPRF(int prf)
{
    // With 4-byte frames and a PRF of 4410 the ratio is 10, so a frame counts as 40 output bytes.
    // The count starts at -40 and the first frame brings it to 0.
    m_prf = prf;
    m_stagedCount = 0;
    m_stagingWrite = reinterpret_cast<char*>(m_staging);
    m_phase = 0.0f;
    // A rate of 0 or below would make the ratio infinite; writeAudio drops
    // frames until a valid rate arrives.
    m_rateRatio = prf > 0 ? double(kOutputRate) / prf : 0.0;
    // The first staged frame only gives the interpolation its start point.
    m_pendingBytes = -m_frameBytes * m_rateRatio;
}

bool DopplerAudio::writeAudio(const char* frame, int length)
{
    if (length > m_blockLength || length != m_frameBytes || !frame)
        return false;
    kvzMutexHandleLock lock(m_mutex);
    if (!m_waveOut) {
        std::fprintf(stderr, "writeAudio() had NULL handle\n");
        return false;
    }
    if (!m_headers || !m_staging || m_prf <= 0)
        return false;
    if (waveOutHeaderFlags(m_waveOut, &m_headers[m_currentBlock]) & WHDR_INQUEUE)
        return true;

    std::memcpy(m_stagingWrite, frame, std::size_t(length));
    m_stagingWrite += length;
    ++m_stagedCount;
    m_pendingBytes += length * m_rateRatio;
    // Above about 51.6 kHz the staging buffer fills before the block does:
    // send what there is rather than write past it.
    const bool stagingFull = (m_stagedCount + 1) * m_frameBytes > m_blockLength;
    // For a 4096-byte block the limit is 3481.6 bytes. At 40 bytes a frame it is reached by the
    // 88th frame after the starting one.
    if (m_pendingBytes >= 0.85 * m_blockLength || stagingFull)
        sendCurrentBlock();
    return true;
}

void DopplerAudio::sendCurrentBlock()
{
    WaveHeader& header = m_headers[m_currentBlock];
    // Must run before m_currentBlock moves on, since UpSampling writes into the current block. The
    // length is set anew for each send because the output count varies.
    header.bufferLength = std::uint32_t(UpSampling());
    waveOutPrepareHeader(m_waveOut, &header, sizeof(WaveHeader));
    waveOutWrite(m_waveOut, &header, sizeof(WaveHeader));
    m_currentBlock = (m_currentBlock + 1) % m_blockCount;
    // The last frame starts the next block's interpolation.
    char* staging = reinterpret_cast<char*>(m_staging);
    std::memmove(staging, m_stagingWrite - m_frameBytes, std::size_t(m_frameBytes));
    m_stagedCount = 1;
    // Zero, not the negative start of SetPRF: the carried frame is already staged and gives the
    // start point.
    m_pendingBytes = 0.0;
    m_stagingWrite = staging + m_frameBytes;
}

int DopplerAudio::UpSampling()
{
    if (m_frameBytes != kStereoFrameBytes || m_prf <= 0)
        return 0;
    const std::int16_t* s = m_staging;
    auto* out = reinterpret_cast<std::int16_t*>(m_headers[m_currentBlock].data);
    const float T = 1.0f / float(m_prf);
    const int maxFrames = m_blockLength / m_frameBytes;
    float next = T;
    float t = 0.0f;
    int i = 1;
    int j = 0;
    for (; j < maxFrames; ++j) {
        if (i >= m_stagedCount)
            break;
        // Time runs from the first staged frame; i is the right-hand frame of the current interval
        // and next its time. At a PRF of 22050 outputs fall at f = 0, 0.5, 1, then 0.5 of the
        // following interval.
        t = float(j) / float(kOutputRate) + m_phase;
        if (t > next) {
            ++i;
            next += T;
            if (i >= m_stagedCount)
                break;
        }
        const float f = (t - next + T) / T;
        const std::int16_t* a = s + 2 * (i - 1);
        const std::int16_t* b = s + 2 * i;
        out[2 * j] = std::int16_t(float(a[0]) * (1.0f - f) + float(b[0]) * f);
        out[2 * j + 1] = std::int16_t(float(a[1]) * (1.0f - f) + float(b[1]) * f);
    }
    // When the staged frames run out, next - T is the time of the last one, so this is how far
    // past it the next output lies. Three frames at 22050 Hz give five outputs and a phase of one
    // output sample.
    m_phase = T - (next - t);
    return j * m_frameBytes;
}

void DopplerAudio::shutdown()
{
    kvzMutexHandleLock lock(m_mutex);
    if (!m_waveOut)
        return;
    // Reset makes the device return its queued blocks; until then their headers cannot be
    // unprepared nor the device closed.
    waveOutReset(m_waveOut);
    for (int i = 0; m_headers && i < m_blockCount; ++i)
        waveOutUnprepareHeader(m_waveOut, &m_headers[i], sizeof(WaveHeader));
    waveOutClose(m_waveOut);
    m_waveOut = nullptr;
}

WaveHeader* DopplerAudio::allocateBlocks(int length, int count)
{
    kvzMutexHandleLock lock(m_mutex);
    // Worked out in 64 bits so that a large count or length cannot wrap before the limit is
    // tested.
    const long long total = (long long)count * (length + (long long)sizeof(WaveHeader));
    void* blocks = nullptr;
    void* staging = nullptr;
    if (length > 0 && count > 0 && total <= 0x7FFFFFFF) {
        blocks = m_blockMemory.Alloc(unsigned(total), 0);
        staging = blocks ? m_stagingMemory.Alloc(unsigned(length), 0) : nullptr;
    }
    // Covers bad sizes and both failed allocations, as staging is tried after the blocks succeed.
    if (!staging) {
        std::fprintf(stderr, "Memory allocation error\n");
        m_blockMemory.Free();
        m_stagingMemory.Free();
        m_staging = nullptr;
        m_stagingWrite = nullptr;
        return nullptr;
    }
    auto* headers = static_cast<WaveHeader*>(blocks);
    // One allocation holds the headers first and the sample data of the blocks behind them.
    char* buffers = static_cast<char*>(blocks) + count * sizeof(WaveHeader);
    for (int i = 0; i < count; ++i) {
        headers[i] = WaveHeader{};
        headers[i].data = buffers + std::size_t(i) * std::size_t(length);
        headers[i].bufferLength = std::uint32_t(length);
    }
    m_staging = static_cast<std::int16_t*>(staging);
    m_stagingWrite = static_cast<char*>(staging);
    return headers;
}

void DopplerAudio::freeBlocks()
{
    m_blockMemory.Free();
    m_stagingMemory.Free();
    m_headers = nullptr;
    m_staging = nullptr;
    m_stagingWrite = nullptr;
}
