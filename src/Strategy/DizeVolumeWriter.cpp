#include "Strategy/DizeVolumeWriter.h"

#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"

#include <boost/asio/post.hpp>

#include <array>

namespace {

std::ofstream openSweepFile(const std::wstring& path)
{
    std::ofstream stream(platform::toUtf8(path), std::ios::binary | std::ios::out | std::ios::trunc);
    // Nothing is shown to the operator, but a sweep that misses a file must
    // leave a trace.
    if (!stream.good())
        kvzLogger::kvzLogHelper(__FILE__, "DizeVolumeWriter::DizeVolumeWriter", __LINE__, kvzLogger::LOG_ERROR,
                                0)(L"Cannot create the sweep file %s", path.c_str());
    return stream;
}

} // namespace

DizeVolumeWriter::DizeVolumeWriter(const std::wstring& volumePath, int /*frameReserve*/, const std::wstring& positionPath,
                                   int positionBatch, const std::wstring& anglePath, int angleBatch)
    : m_work(boost::asio::make_work_guard(m_io)),
      m_volumeStream(openSweepFile(volumePath)),
      m_positionStream(openSweepFile(positionPath)),
      m_angleStream(openSweepFile(anglePath)),
      m_positionBatch(positionBatch),
      m_angleBatch(angleBatch)
{
    // Started last: the job it runs uses every member above.
    m_thread = std::thread([this] { m_io.run(); });
}

DizeVolumeWriter::~DizeVolumeWriter()
{
    m_work.reset();
    m_thread.join();
    WriteBytes(m_volumeStream, m_frameBuffer);
    WriteInts(m_positionStream, m_positions);
    WriteInts(m_angleStream, m_angles);
    m_volumeStream.close();
    m_positionStream.close();
    m_angleStream.close();
}

void DizeVolumeWriter::Push(const unsigned char* bytes, std::size_t count, int position, int angle)
{
    auto buffer = std::make_shared<const std::vector<unsigned char>>(bytes, bytes + count);
    boost::asio::post(m_io, [this, buffer = std::move(buffer), position, angle] { Write(buffer, position, angle); });
}

void DizeVolumeWriter::Write(const Buffer& buffer, int position, int angle)
{
    if (m_positionStream.good()) {
        m_positions.push_back(position);
        if (static_cast<int>(m_positions.size()) >= m_positionBatch)
            WriteInts(m_positionStream, m_positions);
    }
    if (m_angleStream.good()) {
        m_angles.push_back(angle);
        if (static_cast<int>(m_angles.size()) >= m_angleBatch)
            WriteInts(m_angleStream, m_angles);
    }
    if (m_volumeStream.good()) {
        m_frameBuffer.insert(m_frameBuffer.end(), buffer->begin(), buffer->end());
        WriteBytes(m_volumeStream, m_frameBuffer);
    }
}

void DizeVolumeWriter::WriteInts(std::ofstream& stream, std::vector<int32_t>& values)
{
    if (stream.good()) {
        std::vector<unsigned char> bytes;
        bytes.reserve(values.size() * 4);
        for (const int32_t value : values) {
            const auto bits = static_cast<uint32_t>(value);
            const std::array<unsigned char, 4> packed = {
                static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
            bytes.insert(bytes.end(), packed.begin(), packed.end());
        }
        WriteBytes(stream, bytes);
    }
    values.clear();
}

void DizeVolumeWriter::WriteBytes(std::ofstream& stream, std::vector<unsigned char>& bytes)
{
    if (stream.good() && !bytes.empty())
        stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.clear();
}
