/*
 * Reads a recorded frame file into one memory block and hands out pointers to single frames in it.
 * Load decodes the header, checks its sizes against the file's length, then reads all frames with
 * one call; GetFrame later computes offsets from the same header and extra word count. Both must
 * use the same frame size, or the pointers would drift from frame to frame.
 */
#include "console/AutoTraceTestData.h"

#include "utility/uData.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <system_error>

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::int32_t littleEndianWord(const unsigned char* bytes)
{
    // Each byte is widened to unsigned before shifting, so a top byte of 128 or more does not
    // shift into a sign bit. The bytes 01 02 00 00 give 513.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24);
}

} // namespace

void AutoTraceTestData::Clear()
{
    m_currentFrame = 0;
    m_extraWords = 0;
    m_frames.Free();
    m_header = uFileHeader();
}

bool AutoTraceTestData::Load(const std::wstring& path)
{
    const std::filesystem::path file(path);
    std::unique_ptr<std::FILE, FileCloser> stream(std::fopen(file.string().c_str(), "rb"));
    if (!stream)
        return false;
    Clear();
    unsigned char bytes[uFileHeader::kBytes];
    if (std::fread(bytes, 1, sizeof bytes, stream.get()) != sizeof bytes)
        return false;
    uFileHeader header;
    for (unsigned w = 0; w < uFileHeader::kWords; ++w)
        header.word[w] = littleEndianWord(bytes + 4 * w);
    const std::int64_t width = header.word[uFileHeader::Lines];
    const std::int64_t height = header.word[uFileHeader::Samples];
    const std::int64_t count = header.word[uFileHeader::FrameCount];
    if (width <= 0 || height <= 0 || count <= 0)
        return false;
    const std::int64_t extra = header.word[uFileHeader::DataType] == udtBPre ? kPreProcessedExtraWords : 0;
    // Sizes in 64 bits, checked against what the file holds before anything
    // is allocated: a header cannot make a short buffer that the frames
    // would overrun.
    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(file, error);
    if (error || fileBytes < uFileHeader::kBytes)
        return false;
    const std::int64_t available = static_cast<std::int64_t>(fileBytes - uFileHeader::kBytes);
    const std::int64_t frameWords = width * height + extra;
    // Dividing instead of multiplying keeps the checks free of overflow, and the first test guards
    // the product in the second. Frames of 512 x 256 without extra words take 524288 bytes, so ten
    // of them need 5242880 bytes after the header.
    if (frameWords > available / 4 || frameWords * 4 > available / count)
        return false;
    const std::int64_t frameBytes = frameWords * 4;
    const std::int64_t total = frameBytes * count;
    // Alloc takes an unsigned size, so a larger total would be cut short by the cast.
    if (total > std::numeric_limits<unsigned>::max())
        return false;
    if (!m_frames.Alloc(static_cast<unsigned>(total), 0))
        return false;
    if (std::fread(m_frames.Ptr(), 1, static_cast<std::size_t>(total), stream.get()) != static_cast<std::size_t>(total)) {
        m_frames.Free();
        return false;
    }
    // The header is stored last, so the size getters never describe frames that failed to load.
    m_header = header;
    m_extraWords = static_cast<int>(extra);
    return true;
}

unsigned char* AutoTraceTestData::GetFrame(int k) const
{
    if (!IsLoaded() || k < 0 || k >= GetFrameCount())
        return nullptr;
    const std::size_t frameBytes =
        (static_cast<std::size_t>(GetWidth()) * static_cast<std::size_t>(GetHeight()) + m_extraWords) * 4;
    // The pointer leads into the shared block and holds only until the next Clear or Load. For 100
    // x 50 frames without extra words, frame 2 starts at byte 40000.
    return m_frames.Ptr() + frameBytes * static_cast<std::size_t>(k);
}
