/*
 * Divides memory into fixed-size frame slots, each with a small record, and copies, saves and
 * loads ranges of them. Slot numbers run on from one segment to the next, and each segment lays
 * out its own frames and records. A layout change must end in cacheLayout, because the inline
 * GetSlot reads the cached first segment and goes through locate only for later slots. CopyFrames
 * and Save take slots modulo the slot count, so a range may wrap like a ring.
 */
#include "sysutil/FrameHolder.h"

#include "platform/Utf8.h"
#include "sysutil/FrameFileReader.h"
#include "sysutil/FrameFileWriter.h"
#include "sysutil/MemoryBlock.h"

#include <algorithm>
#include <cstring>

// One memory segment of a store: external memory, or a block the store owns.
struct FrameSegment {
    // Null for external memory, which the store never frees; otherwise the owner of the bytes that
    // data points to.
    std::unique_ptr<MemoryBlock> memory;
    uint32_t frameCount = 0;
    uint32_t size = 0;
    unsigned char* data = nullptr;
    FrameHolder::FrameInfo* records = nullptr;

    // Lays out up to wanted frames of frameSize bytes; true when the layout changed.
    bool layOut(uint64_t frameSize, uint64_t wanted)
    {
        uint32_t count = 0;
        FrameHolder::FrameInfo* first = nullptr;
        if (data) {
            // A frame costs its bytes plus its record. With size 1000 and frames of 94 bytes, 1000
            // / 100 gives 10 slots and the records start at byte 940; if only 4 are wanted, they
            // start at 376.
            count = static_cast<uint32_t>(std::min<uint64_t>(size / (frameSize + sizeof(FrameHolder::FrameInfo)), wanted));
            first = reinterpret_cast<FrameHolder::FrameInfo*>(data + frameSize * count);
        }
        // An unchanged layout keeps its records, so asking for the same count again loses no ids.
        if (count == frameCount && first == records)
            return false;
        frameCount = count;
        records = first;
        // At a new place the records hold stray bytes. 0xFF in both bytes of an id reads as -1, so
        // the slots start empty.
        if (records)
            std::memset(records, 0xFF, sizeof(FrameHolder::FrameInfo) * frameCount);
        return true;
    }

    void clearRecords() const
    {
        if (records)
            std::memset(records, 0xFF, sizeof(FrameHolder::FrameInfo) * frameCount);
    }
};

namespace {

constexpr uint32_t kColorRF = 0x200;
constexpr uint32_t kColorSpectrumRF = 0x100000;

} // namespace

FrameHolder::FrameHolder() : m_lineSize(0), m_lines(0) {}

FrameHolder::FrameHolder(unsigned lineSize, unsigned lines, unsigned count) : m_lineSize(lineSize), m_lines(lines)
{
    AddFrames(count);
}

// Defaulted here because destroying the segments needs the complete FrameSegment, which the header
// only declares.
FrameHolder::~FrameHolder() = default;

// A failed request is halved, rounding up: 5 frames become 3, then 2, then 1, then none. The size
// that worked is kept for further blocks, so a wish for 5 may end as two blocks of 3. If not even
// one frame can be had, the store stays short without an error, and callers must look at GetCount.
void FrameHolder::AddFrames(unsigned count)
{
    const uint64_t recordSize = uint64_t{GetDataSize()} + sizeof(FrameInfo);
    const uint64_t wanted = uint64_t{count} * recordSize;
    uint64_t obtained = 0;
    uint64_t n = count;
    while (obtained < wanted && n != 0) {
        auto block = std::make_unique<MemoryBlock>();
        const uint64_t bytes = n * recordSize;
        if (bytes <= UINT32_MAX && block->Alloc(static_cast<unsigned>(bytes), 0)) {
            obtained += block->GetSize();
            auto segment = std::make_unique<FrameSegment>();
            segment->size = block->GetSize();
            segment->data = block->Ptr();
            // Moved last, since size and data are read through block first.
            segment->memory = std::move(block);
            segment->layOut(GetDataSize(), n);
            m_segments.push_back(std::move(segment));
            cacheLayout();
        } else {
            n = n > 1 ? (n + 1) / 2 : 0;
        }
    }
}

// Setting the same external block again keeps its layout and records. Otherwise all old segments
// go, owned blocks included, and no slot exists until SetupFrames.
void FrameHolder::SetBlock(unsigned char* data, unsigned size)
{
    if (m_segments.size() == 1 && !m_segments[0]->memory && m_segments[0]->data == data &&
        m_segments[0]->size == size)
        return;
    auto segment = std::make_unique<FrameSegment>();
    segment->size = size;
    segment->data = data;
    m_segments.clear();
    m_segments.push_back(std::move(segment));
    cacheLayout();
}

// changed is only ever set to true, so the caller has to start it at false. Without memory or a
// frame size it still reports a change.
void FrameHolder::SetupFrames(unsigned lineSize, unsigned lines, unsigned count, bool* changed)
{
    m_lineSize = lineSize;
    m_lines = lines;
    if (GetDataSize() != 0 && !m_segments.empty())
        SetFrameCount(count, changed);
    else if (changed)
        *changed = true;
}

// Fills the segments in order. With room for 4 frames in each of two segments, a count of 6 gives
// 4 and 2, and a count of 10 gives only 8 slots.
void FrameHolder::SetFrameCount(unsigned count, bool* changed)
{
    uint64_t left = count;
    for (auto& segment : m_segments) {
        // layOut stands first in the condition so that it runs even when changed is null.
        if (segment->layOut(GetDataSize(), left) && changed)
            *changed = true;
        left -= segment->frameCount;
    }
    cacheLayout();
}

unsigned FrameHolder::CalcFitFrames(unsigned lineSize, unsigned lines, unsigned framesPerSequence) const
{
    // Divided per segment, as a sequence can't span two: two segments of 1000 bytes hold 2 + 2
    // sequences of 400 bytes, not 5.
    const uint64_t sequenceBytes = uint64_t{framesPerSequence} * (uint64_t{lineSize} * lines + sizeof(FrameInfo));
    if (sequenceBytes == 0)
        return 0;
    uint64_t fit = 0;
    for (const auto& segment : m_segments)
        fit += segment->size / sequenceBytes;
    return static_cast<unsigned>(std::min<uint64_t>(fit, UINT32_MAX));
}

unsigned FrameHolder::CalcFitFrames() const
{
    return CalcFitFrames(m_lineSize, m_lines, 1);
}

void FrameHolder::cacheLayout()
{
    unsigned count = 0;
    for (const auto& segment : m_segments)
        count += segment->frameCount;
    m_count = count;
    const FrameSegment* first = m_segments.empty() ? nullptr : m_segments.front().get();
    m_first = first ? Slot{first->data, first->records} : Slot{nullptr, nullptr};
    m_firstCount = first && first->data ? first->frameCount : 0;
}

// Takes each segment's count off the slot number: with 4 and 2 slots, slot 5 is index 1 of the
// second segment and slot 6 is past the end.
FrameHolder::SlotRef FrameHolder::locate(unsigned slot) const
{
    for (const auto& segment : m_segments) {
        if (slot < segment->frameCount)
            return {segment.get(), slot};
        slot -= segment->frameCount;
    }
    return {nullptr, 0};
}

unsigned char* FrameHolder::GetFrame(unsigned slot) const
{
    return GetSlot(slot).frame;
}

FrameHolder::FrameInfo* FrameHolder::GetInfo(unsigned slot) const
{
    return GetSlot(slot).info;
}

FrameHolder::Slot FrameHolder::GetLaterSlot(unsigned slot) const
{
    const SlotRef ref = locate(slot);
    if (!ref.segment)
        return {nullptr, nullptr};
    return {ref.segment->data + uint64_t{GetDataSize()} * ref.index,
            ref.segment->records ? ref.segment->records + ref.index : nullptr};
}

unsigned char* FrameHolder::GetStartAddr() const
{
    return m_segments.empty() ? nullptr : m_segments.front()->data;
}

void FrameHolder::Erase() const
{
    for (const auto& segment : m_segments)
        segment->clearRecords();
}

// The range is checked against the source before offset shifts it: with 5 source slots, offset 3
// and range 0 to 2, slots 3, 4 and 0 land in 0, 1 and 2. A false return can leave some slots
// already overwritten.
bool FrameHolder::CopyFrames(const FrameHolder& source, unsigned first, unsigned last, unsigned offset)
{
    const bool hasMemory =
        std::any_of(m_segments.begin(), m_segments.end(), [](const auto& segment) { return segment->data; });
    const unsigned sourceCount = source.GetCount();
    if (!hasMemory || last < first || first >= sourceCount || last >= sourceCount)
        return false;
    // The frame size has to be taken over before SetFrameCount, which lays out by it.
    m_lineSize = source.m_lineSize;
    m_lines = source.m_lines;
    if (GetDataSize() == 0)
        return false;
    const unsigned frames = last - first + 1;
    SetFrameCount(frames + 1, nullptr);
    const uint64_t start = uint64_t{offset} + first;
    for (unsigned i = 0; i < frames; ++i) {
        const FrameInfo* from = source.GetInfo(static_cast<unsigned>((start + i) % sourceCount));
        FrameInfo* to = GetInfo(i);
        if (!from || !to)
            return false;
        std::memcpy(to, from, sizeof(FrameInfo));
    }
    for (unsigned i = 0; i < frames; ++i) {
        const unsigned char* from = source.GetFrame(static_cast<unsigned>((start + i) % sourceCount));
        unsigned char* to = GetFrame(i);
        if (!from || !to)
            return false;
        std::memcpy(to, from, GetDataSize());
    }
    return true;
}

std::unique_ptr<FrameHolder> FrameHolder::Duplicate(const FrameHolder& source, unsigned first, unsigned last,
                                                    unsigned offset)
{
    // The slot count of the copy is derived from the range, so the range is
    // checked before anything is allocated for it.
    if (last < first || last >= source.GetCount())
        return nullptr;
    auto copy = std::make_unique<FrameHolder>(source.m_lineSize, source.m_lines, last - first + 2);
    if (!copy->CopyFrames(source, first, last, offset))
        return nullptr;
    return copy;
}

bool FrameHolder::Save(const uFileHeader& header, const wchar_t* path, unsigned first, unsigned count) const
{
    if (m_segments.empty() || !path)
        return false;
    const unsigned slots = GetCount();
    // With no slots n is 0, and neither loop reaches the modulo.
    const unsigned n = std::min(count, slots);
    FrameFileWriter writer(platform::toUtf8(path));
    uFileHeader written = header;
    written.word[uFileHeader::FrameCount] = static_cast<int32_t>(n);
    writer.writeHeader(written);
    for (unsigned i = 0; i < n; ++i) {
        // The sum is 64-bit so that a first near the 32-bit limit can't wrap before the modulo and
        // pick another slot.
        if (const unsigned char* frame = GetFrame(static_cast<unsigned>((uint64_t{first} + i) % slots)))
            writer.writeBytes(frame, GetDataSize());
    }
    for (unsigned i = 0; i < n; ++i) {
        if (const FrameInfo* info = GetInfo(static_cast<unsigned>((uint64_t{first} + i) % slots)))
            writer.writeRecord(info->id, info->hwid, info->extra);
    }
    return writer.commit();
}

bool FrameHolder::readRecords(std::FILE* file, unsigned count)
{
    for (unsigned slot = 0; slot < count; ++slot) {
        FrameInfo* info = GetInfo(slot);
        int16_t fields[3];
        if (!info || !FrameFileReader::readRecord(file, fields))
            return false;
        // The stored id is dropped and the slots are numbered anew, wherever in a ring the frames
        // were saved from.
        info->id = static_cast<int16_t>(slot);
        info->hwid = fields[1];
        info->extra = fields[2];
    }
    return true;
}

// Unlike Erase, this gives ids from 0 up, so the slots count as filled.
bool FrameHolder::clearRecords(unsigned count)
{
    for (unsigned slot = 0; slot < count; ++slot) {
        FrameInfo* info = GetInfo(slot);
        if (!info)
            return false;
        *info = {static_cast<int16_t>(slot), 0, 0};
    }
    return true;
}

bool FrameHolder::readFrames(std::FILE* file, unsigned count)
{
    for (unsigned slot = 0; slot < count; ++slot) {
        unsigned char* frame = GetFrame(slot);
        if (!frame || std::fread(frame, 1, GetDataSize(), file) != GetDataSize())
            return false;
    }
    return true;
}

std::pair<uData, std::unique_ptr<FrameHolder>> FrameHolder::Load(const wchar_t* path, bool hasHeader)
{
    FrameFileReader reader(path ? platform::toUtf8(path) : std::string());
    if (!reader.isOpen())
        return {static_cast<uData>(0), nullptr};
    const FrameFileLayout layout = hasHeader ? reader.readHeader(kColorRF, kColorSpectrumRF) : reader.readBareHeader();
    const uData type = static_cast<uData>(layout.dataType);
    // Every count and size comes from the file: nothing is sized from them
    // before the file is known to hold all the bytes they promise. A file
    // with a header may end right after its frames: the raw cine store
    // writes no records, and its frames then get cleared ones.
    if (!layout.usable())
        return {type, nullptr};
    const bool withRecords = reader.holds(layout);
    if (!withRecords && !(hasHeader && reader.holdsFramesOnly(layout)))
        return {type, nullptr};
    const unsigned n = static_cast<unsigned>(layout.frames);
    // One slot more than the file has frames; it keeps the 0xFF record from the layout and stays
    // empty.
    auto store = std::make_unique<FrameHolder>(static_cast<unsigned>(layout.lineSize),
                                               static_cast<unsigned>(layout.lines), n + 1);
    if (store->GetCount() < n + 1)
        return {type, nullptr};
    // The file is read straight through, so the calls must follow its order: records before frames
    // without a header, frames before records with one.
    bool read = false;
    if (!hasHeader)
        read = store->readRecords(reader.file(), n) && store->readFrames(reader.file(), n);
    else if (withRecords)
        read = store->readFrames(reader.file(), n) && store->readRecords(reader.file(), n);
    else
        read = store->readFrames(reader.file(), n) && store->clearRecords(n);
    if (!read)
        return {type, nullptr};
    return {type, std::move(store)};
}
