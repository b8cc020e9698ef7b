#include "sysutil/CineBlock.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

void deinterleaveTail(const unsigned char* source, unsigned char* first, unsigned char* second, unsigned k,
                      unsigned n)
{
    for (; k < n; ++k) {
        std::memcpy(first + 2 * k, source + 4 * k, 2);
        std::memcpy(second + 2 * k, source + 4 * k + 2, 2);
    }
}

// Splits n interleaved 16-bit sample pairs into the two lines of a pair.
void deinterleavePair(const unsigned char* source, unsigned char* first, unsigned char* second, unsigned n)
{
    unsigned k = 0;
#if defined(__SSE2__)
    for (; k + 8 <= n; k += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * k + 16));
        // Sign-extending each half to 32 bits lets the saturating pack put
        // every sample back unchanged.
        const __m128i even = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                                             _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
        const __m128i odd = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(b, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + 2 * k), even);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(second + 2 * k), odd);
    }
#endif
    deinterleaveTail(source, first, second, k, n);
}

#if defined(__x86_64__)
// The same with 32-byte shuffles: the copy is bound by shuffle throughput,
// and this halves the instructions per byte.
__attribute__((target("avx2"))) void deinterleavePairAvx2(const unsigned char* source, unsigned char* first,
                                                          unsigned char* second, unsigned n)
{
    // Within each 16-byte lane: the four first-line samples, then the four second-line ones.
    const __m256i split = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15, 0, 1, 4, 5, 8, 9,
                                           12, 13, 2, 3, 6, 7, 10, 11, 14, 15);
    unsigned k = 0;
    for (; k + 16 <= n; k += 16) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * k));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * k + 32));
        a = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(a, split), _MM_SHUFFLE(3, 1, 2, 0));
        b = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(b, split), _MM_SHUFFLE(3, 1, 2, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + 2 * k), _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(second + 2 * k), _mm256_permute2x128_si256(a, b, 0x31));
    }
    deinterleaveTail(source, first, second, k, n);
}
#endif

using DeinterleaveFunction = void (*)(const unsigned char*, unsigned char*, unsigned char*, unsigned);

DeinterleaveFunction pickDeinterleave()
{
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        return deinterleavePairAvx2;
#endif
    return deinterleavePair;
}

bool validRecord(const FrameHolder::FrameInfo* info)
{
    return info && info->id >= 0;
}

} // namespace

CineBlock::CineBlock() : CineBlock(std::make_unique<FrameHolder>()) {}

CineBlock::CineBlock(std::unique_ptr<FrameHolder> store) : m_store(std::move(store)) {}

CineBlock::~CineBlock() = default;

BlockSetup<CineBlock> CineBlock::SetupFrames()
{
    return BlockSetup<CineBlock>(this);
}

void CineBlock::SetupFrames(const BlockSetup<CineBlock>& setup)
{
    m_framePeriod = setup.GetFramePeriod();
    m_framesPerSequence = std::max(setup.GetFramesPerSequence(), 1u);
    m_lastFrameId = setup.GetLastFrameId();
    m_extraA = setup.GetExtraA();
    m_extraB = setup.GetExtraB();
    bool changed = false;
    m_store->SetupFrames(setup.GetLineSize(), setup.GetLines(), setup.GetFrameCount(), &changed);
    if (changed)
        Reset();
}

void CineBlock::Resize(unsigned char* data, unsigned size)
{
    m_store->SetBlock(data, size);
}

unsigned CineBlock::CalcFitFrames(unsigned lineSize, unsigned lines, unsigned framesPerSequence) const
{
    return m_store->CalcFitFrames(lineSize, lines, framesPerSequence);
}

void CineBlock::SetNotifyCallback(NotifyCallback callback, void* user)
{
    m_notify = callback;
    m_notifyUser = user;
}

void CineBlock::Erase()
{
    m_store->Erase();
    Reset();
}

void CineBlock::Reset()
{
    m_writeSlot = 0;
    m_readPosition = 0;
    m_oldestSlot = 0;
    m_nextId = 0;
    // A changed layout clears only the records of the segments it touched.
    const unsigned count = m_store->GetCount();
    m_validRun = true;
    for (unsigned slot = 0; slot < count && m_validRun; ++slot)
        m_validRun = !validRecord(m_store->GetInfo(slot));
}

const unsigned char* CineBlock::WriteFrame(const unsigned char* data, unsigned size, short hwid, short extra, bool mla)
{
    const unsigned count = m_store->GetCount();
    FrameHolder::FrameInfo* info = m_store->GetInfo(m_writeSlot);
    unsigned char* frame = m_store->GetFrame(m_writeSlot);
    if (size != GetDataSize() || count == 0 || !info || !frame)
        return nullptr;

    info->id = static_cast<int16_t>(m_nextId);
    if (info->id < 0)
        m_validRun = false;
    info->hwid = hwid;
    info->extra = extra;
    if (mla)
        WriteMLA(data);
    else
        std::memcpy(frame, data, size);

    m_writeSlot = (m_writeSlot + 1) % count;
    const int64_t idRange = int64_t{m_lastFrameId} + 1;
    m_nextId = idRange > 0 ? static_cast<int32_t>((m_nextId + int64_t{1}) % idRange) : 0;

    FrameHolder::FrameInfo* next = m_store->GetInfo(m_writeSlot);
    next->id = -1;
    next->hwid = 0;

    bool dropped = false;
    if (m_oldestSlot == m_writeSlot) {
        m_oldestSlot = (m_oldestSlot + 1) % count;
        dropped = true;
        if (m_readPosition != 0)
            --m_readPosition;
    }
    if (m_notify)
        m_notify(m_notifyUser, hwid, dropped);
    return frame;
}

unsigned char* CineBlock::WriteMLA(const unsigned char* data)
{
    unsigned char* frame = m_store->GetFrame(m_writeSlot);
    const unsigned lineSize = GetLineSize();
    const unsigned pairs = GetNumLines() / 2;
    static const DeinterleaveFunction deinterleave = pickDeinterleave();
    for (unsigned p = 0; p < pairs; ++p) {
        const size_t pairOffset = size_t{2} * p * lineSize;
        deinterleave(data + pairOffset, frame + pairOffset, frame + pairOffset + lineSize, lineSize / 2);
    }
    return frame;
}

unsigned CineBlock::slotOf(unsigned position, unsigned count) const
{
    // Positions inside the ring need at most one subtraction, not a division.
    const uint64_t slot = uint64_t{m_oldestSlot} + position;
    if (slot < count)
        return static_cast<unsigned>(slot);
    if (slot < uint64_t{2} * count)
        return static_cast<unsigned>(slot - count);
    return static_cast<unsigned>(slot % count);
}

const FrameHolder::FrameInfo* CineBlock::infoAt(unsigned position) const
{
    const unsigned count = m_store->GetCount();
    if (count == 0)
        return nullptr;
    return m_store->GetInfo(slotOf(position, count));
}

bool CineBlock::isValid(unsigned position) const
{
    return validRecord(infoAt(position));
}

short CineBlock::GetID(unsigned position) const
{
    const FrameHolder::FrameInfo* info = infoAt(position);
    return info ? info->id : short{-1};
}

short CineBlock::GetHWID(unsigned position) const
{
    const FrameHolder::FrameInfo* info = infoAt(position);
    return info ? info->hwid : short{0};
}

unsigned char* CineBlock::GetDataInternal(unsigned position) const
{
    const unsigned count = m_store->GetCount();
    if (position >= count)
        return nullptr;
    return m_store->GetFrame(slotOf(position, count));
}

CineBlock::Frame CineBlock::GetDataFrame(unsigned position)
{
    const unsigned count = m_store->GetCount();
    if (count == 0)
        return {nullptr, -1, 0};
    const FrameHolder::Slot slot = m_store->GetSlot(slotOf(position, count));
    return {position < count ? slot.frame : nullptr, slot.info ? slot.info->id : short{-1},
            slot.info ? slot.info->extra : short{0}};
}

CineBlock::Frame CineBlock::GetFrame(unsigned position)
{
    return GetDataFrame(position);
}

CineBlock::Frame CineBlock::GetCurrentFrame()
{
    return GetDataFrame(m_readPosition);
}

const unsigned char* CineBlock::GetData(unsigned position) const
{
    return GetDataInternal(position);
}

const unsigned char* CineBlock::GetCurrentData() const
{
    return GetDataInternal(m_readPosition);
}

short CineBlock::GetCurrentFrameHWID() const
{
    return GetHWID(m_readPosition);
}

int CineBlock::GetNumValidFrames() const
{
    return GetNumValidFrames(m_readPosition);
}

int CineBlock::GetNumValidFrames(unsigned position) const
{
    const unsigned count = m_store->GetCount();
    if (position >= count)
        return 0;
    unsigned run = 0;
    if (validRun(count, run))
        return position < run ? static_cast<int>(run - position) : 0;
    int valid = 0;
    unsigned slot = slotOf(position, count);
    for (unsigned step = 0; step < count && validRecord(m_store->GetInfo(slot)); ++step) {
        ++valid;
        if (++slot == count)
            slot = 0;
    }
    return valid;
}

int CineBlock::GetFrameCount() const
{
    if (m_store->GetCount() == 0)
        return 0;
    const FrameHolder::FrameInfo* oldest = m_store->GetInfo(m_oldestSlot);
    if (oldest && oldest->id > 0)
        return static_cast<int>(GetMaxFrames());
    return GetNumValidFrames(0u);
}

unsigned CineBlock::GetMaxFrames() const
{
    const unsigned count = m_store->GetCount();
    return count == 0 ? 0 : count - 1;
}

bool CineBlock::SetFrame(int position)
{
    if (position < 0 || static_cast<unsigned>(position) >= m_store->GetCount())
        return false;
    m_readPosition = static_cast<unsigned>(position);
    return true;
}

bool CineBlock::validRun(unsigned count, unsigned& run) const
{
    if (!m_validRun || m_writeSlot >= count || m_oldestSlot >= count)
        return false;
    run = m_writeSlot >= m_oldestSlot ? m_writeSlot - m_oldestSlot : m_writeSlot + count - m_oldestSlot;
    return true;
}

int CineBlock::Increment(int n)
{
    const unsigned count = m_store->GetCount();
    if (n <= 0 || count == 0)
        return 0;
    // Inside the valid run the steps are counted, not walked; a run round
    // the whole ring would wrap and keeps the walk.
    unsigned run = 0;
    if (validRun(count, run) && run < count && m_readPosition < count) {
        const unsigned left = m_readPosition < run ? run - m_readPosition : 0;
        const int steps = static_cast<int>(std::min(left, static_cast<unsigned>(n)));
        m_readPosition += static_cast<unsigned>(steps);
        return steps;
    }
    int steps = 0;
    while (steps < n && isValid(m_readPosition)) {
        const unsigned next = m_readPosition + 1;
        m_readPosition = next < count ? next : next % count;
        ++steps;
    }
    return steps;
}

int CineBlock::Decrement(int n)
{
    const unsigned count = m_store->GetCount();
    if (n <= 0 || count == 0)
        return 0;
    int steps = 0;
    while (steps < n) {
        const unsigned previous = (m_readPosition + count - 1) % count;
        if (!isValid(previous))
            break;
        m_readPosition = previous;
        ++steps;
    }
    return steps;
}

bool CineBlock::Save(const uFileHeader& header, const wchar_t* path) const
{
    // Counted from the oldest frame, not from the read position: a review
    // position must not cut the newest frames off the file.
    const int frames = GetNumValidFrames(0u);
    return m_store->Save(header, path, m_oldestSlot, static_cast<unsigned>(frames));
}

std::pair<uData, std::unique_ptr<CineBlock>> CineBlock::Load(const wchar_t* path, bool hasHeader)
{
    auto [type, store] = FrameHolder::Load(path, hasHeader);
    if (!store)
        return {type, nullptr};
    return {type, std::unique_ptr<CineBlock>(new CineBlock(std::move(store)))};
}

std::unique_ptr<CineBlock> CineBlock::Duplicate(const CineBlock& source, unsigned first, unsigned last)
{
    auto store = FrameHolder::Duplicate(*source.m_store, first, last, source.m_oldestSlot);
    if (!store)
        return nullptr;
    std::unique_ptr<CineBlock> copy(new CineBlock(std::move(store)));
    copy->m_framePeriod = source.m_framePeriod;
    copy->m_framesPerSequence = source.m_framesPerSequence;
    copy->m_lastFrameId = source.m_lastFrameId;
    copy->m_extraA = source.m_extraA;
    copy->m_extraB = source.m_extraB;
    return copy;
}
