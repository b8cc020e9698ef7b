#include "sysutil/FrameFileReader.h"

#include "sysutil/FrameHolder.h"
#include "sysutil/LittleEndian.h"
#include "sysutil/uFileHeader.h"

#include <sys/stat.h>

bool FrameFileLayout::usable() const
{
    if (frames <= 0 || lineSize <= 0 || lines <= 0)
        return false;
    // One more slot than frames is laid out, and slots are counted in 32 bits.
    return frameSize() <= UINT32_MAX && static_cast<uint64_t>(frames) < UINT32_MAX;
}

FrameFileReader::FrameFileReader(const std::string& path)
{
    if (!path.empty())
        m_file.reset(std::fopen(path.c_str(), "rb"));
}

void FrameFileReader::readWords(uint32_t* words, unsigned count)
{
    unsigned char bytes[uFileHeader::kBytes] = {};
    std::fread(bytes, 1, 4 * count, m_file.get());
    for (unsigned i = 0; i < count; ++i)
        words[i] = LittleEndian::read32(bytes + 4 * i);
}

FrameFileLayout FrameFileReader::readHeader(uint32_t colorRF, uint32_t colorSpectrumRF)
{
    uint32_t words[uFileHeader::kWords];
    readWords(words, uFileHeader::kWords);
    const auto word = [&](unsigned i) { return int64_t{static_cast<int32_t>(words[i])}; };
    FrameFileLayout layout;
    layout.headerBytes = uFileHeader::kBytes;
    layout.dataType = words[uFileHeader::DataType];
    layout.frames = word(uFileHeader::FrameCount);
    layout.lines = word(uFileHeader::Lines);
    layout.lineSize = word(uFileHeader::Samples) * word(uFileHeader::BitsPerSample) / 8;
    const bool colorKind = layout.dataType == colorRF || layout.dataType == colorSpectrumRF;
    if (colorKind && word(uFileHeader::Extra) != 0)
        layout.lines *= word(uFileHeader::Extra);
    return layout;
}

FrameFileLayout FrameFileReader::readBareHeader()
{
    uint32_t words[3];
    readWords(words, 3);
    FrameFileLayout layout;
    layout.headerBytes = sizeof words;
    layout.lineSize = words[0];
    layout.lines = words[1];
    layout.frames = words[2];
    return layout;
}

int64_t FrameFileReader::bytesAfterHeader(const FrameFileLayout& layout) const
{
    struct stat status {};
    if (fstat(fileno(m_file.get()), &status) != 0 || status.st_size < 0)
        return -1;
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    return size < layout.headerBytes ? -1 : static_cast<int64_t>(size - layout.headerBytes);
}

bool FrameFileReader::holds(const FrameFileLayout& layout) const
{
    const int64_t available = bytesAfterHeader(layout);
    if (available < 0)
        return false;
    const uint64_t perFrame = layout.frameSize() + FrameHolder::GetInfoSize();
    return static_cast<uint64_t>(layout.frames) <= static_cast<uint64_t>(available) / perFrame;
}

bool FrameFileReader::holdsFramesOnly(const FrameFileLayout& layout) const
{
    const int64_t available = bytesAfterHeader(layout);
    if (available <= 0 || static_cast<uint64_t>(available) % layout.frameSize() != 0)
        return false;
    return static_cast<uint64_t>(layout.frames) == static_cast<uint64_t>(available) / layout.frameSize();
}

bool FrameFileReader::readRecord(std::FILE* file, int16_t fields[3])
{
    unsigned char bytes[6];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes)
        return false;
    for (unsigned i = 0; i < 3; ++i)
        fields[i] = static_cast<int16_t>(LittleEndian::read16(bytes + 2 * i));
    return true;
}
