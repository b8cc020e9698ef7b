#include "sysutil/FrameFileWriter.h"

#include "sysutil/LittleEndian.h"

#include <cstdio>
#include <unistd.h>

FrameFileWriter::FrameFileWriter(std::string path) : m_path(std::move(path)), m_temporary(m_path + ".partial")
{
    if (!m_path.empty())
        m_file.reset(std::fopen(m_temporary.c_str(), "wb"));
    m_failed = !m_file;
}

FrameFileWriter::~FrameFileWriter()
{
    if (m_file) {
        m_file.reset();
        std::remove(m_temporary.c_str());
    }
}

void FrameFileWriter::writeBytes(const unsigned char* data, size_t size)
{
    if (!m_failed && std::fwrite(data, 1, size, m_file.get()) != size)
        m_failed = true;
}

void FrameFileWriter::writeHeader(const uFileHeader& header)
{
    unsigned char bytes[uFileHeader::kBytes];
    for (unsigned i = 0; i < uFileHeader::kWords; ++i)
        LittleEndian::write32(bytes + 4 * i, static_cast<uint32_t>(header.word[i]));
    writeBytes(bytes, sizeof bytes);
}

void FrameFileWriter::writeRecord(int16_t id, int16_t hwid, int16_t extra)
{
    const int16_t fields[3] = {id, hwid, extra};
    unsigned char bytes[6];
    for (unsigned i = 0; i < 3; ++i)
        LittleEndian::write16(bytes + 2 * i, static_cast<uint16_t>(fields[i]));
    writeBytes(bytes, sizeof bytes);
}

bool FrameFileWriter::commit()
{
    if (!m_file)
        return false;
    if (std::fflush(m_file.get()) != 0 || fsync(fileno(m_file.get())) != 0)
        m_failed = true;
    if (std::fclose(m_file.release()) != 0)
        m_failed = true;
    if (m_failed || std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        std::remove(m_temporary.c_str());
        return false;
    }
    return true;
}
