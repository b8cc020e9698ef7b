/*
 * Streams raw blocks to disk behind a fixed header. InitStorage opens the file and writes the
 * header before the count is known, the Add methods append bytes and keep the count in memory, and
 * endRawStorage writes that count into its slot, closes the file and reports completion. A second
 * end finds no open file and returns false.
 */
#include "commonui/CCineStore.h"

#include "platform/Utf8.h"
#include "sysutil/LittleEndian.h"

CCineStore::CCineStore() = default;

CCineStore::CCineStore(const CCineStore& other)
    : m_header(other.m_header), m_path(other.m_path), m_callback(other.m_callback), m_userData(other.m_userData)
{
}

CCineStore& CCineStore::operator=(const CCineStore& other)
{
    if (this == &other)
        return *this;
    // The stream this object opened stays its own: it is ended, not dropped.
    endRawStorage();
    // Only after the end step, which still needs the old count, path and callback.
    m_header = other.m_header;
    m_path = other.m_path;
    m_callback = other.m_callback;
    m_userData = other.m_userData;
    return *this;
}

CCineStore::~CCineStore()
{
    // A virtual call from a destructor would not reach an override, so the plain step is called
    // directly.
    endRawStorage();
}

bool CCineStore::InitStorage(const CString& path, uData type, const uDataDesc& desc, int32_t a1, int32_t a2,
                             int32_t a3, int32_t a4, int32_t a5, int32_t a6)
{
    endRawStorage();
    m_header = uFileHeader{};
    int32_t* word = m_header.word;
    word[0] = static_cast<int32_t>(type);
    word[2] = desc.width;
    word[3] = desc.height;
    word[4] = desc.bitsPerSample;
    for (unsigned i = 0; i < 8; ++i)
        word[5 + i] = desc.further[i];
    const int32_t tail[6] = {a1, a3, a2, a4, a5, a6};
    for (unsigned i = 0; i < 6; ++i)
        word[13 + i] = tail[i];

    m_file = std::fopen(platform::toUtf8(path.str()).c_str(), "wb+");
    if (!m_file)
        return false;
    unsigned char bytes[uFileHeader::kBytes];
    // Written word by word in a fixed byte order, so the file does not depend on the machine; word
    // 18, the last, lands at byte 72.
    for (unsigned i = 0; i < uFileHeader::kWords; ++i)
        LittleEndian::write32(bytes + 4 * i, static_cast<uint32_t>(word[i]));
    if (std::fwrite(bytes, 1, sizeof bytes, m_file) != sizeof bytes)
        return false;
    m_path = path;
    return true;
}

bool CCineStore::writeBlock(const void* data, uint64_t bytes)
{
    if (!m_file || !data)
        return false;
    // Zero bytes with non-null data succeed, so AddFrame counts an empty block as a frame.
    return std::fwrite(data, 1, bytes, m_file) == bytes;
}

bool CCineStore::AddFrame(const void* data, int32_t bytes)
{
    if (bytes < 0 || !writeBlock(data, static_cast<uint64_t>(bytes)))
        return false;
    ++m_header.word[uFileHeader::FrameCount];
    return true;
}

bool CCineStore::AddECGData(const void* data, int32_t bytes)
{
    if (bytes < 0 || !writeBlock(data, static_cast<uint64_t>(bytes)))
        return false;
    m_header.word[uFileHeader::FrameCount] = bytes;
    return true;
}

bool CCineStore::AddVolumeData(const void* data, int32_t slices)
{
    const int64_t width = m_header.word[uFileHeader::Lines];
    const int64_t height = m_header.word[uFileHeader::Samples];
    if (slices < 0 || width < 0 || height < 0)
        return false;
    // Multiplied in 64 bits: 2048 by 2048 over 1024 slices is 4,294,967,296 bytes, more than 32
    // bits hold.
    if (!writeBlock(data, static_cast<uint64_t>(width * height) * static_cast<uint64_t>(slices)))
        return false;
    m_header.word[uFileHeader::FrameCount] = slices;
    return true;
}

bool CCineStore::endRawStorage()
{
    if (!m_file)
        return false;
    unsigned char count[4];
    LittleEndian::write32(count, static_cast<uint32_t>(m_header.word[uFileHeader::FrameCount]));
    // Offset 4 is word 1, the only header word InitStorage does not fill in itself.
    const bool patched = std::fseek(m_file, 4, SEEK_SET) == 0 && std::fwrite(count, 1, sizeof count, m_file) == 4;
    const bool closed = std::fclose(m_file) == 0;
    // The stream is gone even when fclose reports failure. Clearing the pointer before
    // NotifyComplete also keeps a callback that ends the store again from closing it twice.
    m_file = nullptr;
    if (!patched || !closed)
        return false;
    NotifyComplete();
    return true;
}

bool CCineStore::EndStorage()
{
    return endRawStorage();
}

void CCineStore::SetCompleteCallback(CompleteCallback callback, void* userData)
{
    m_callback = callback;
    m_userData = userData;
}

void CCineStore::NotifyComplete() const
{
    if (m_callback)
        m_callback(m_path, m_userData);
}
