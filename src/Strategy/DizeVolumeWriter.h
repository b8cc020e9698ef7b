#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Writes one breast-scanner sweep into its three files on a thread of its
// own: the frames one after another in the volume file, and for each frame
// its motor position and its angle as little-endian 32-bit integers. The
// destructor finishes every pushed frame and closes the files.
class DizeVolumeWriter {
public:
    // Creates (or empties) the three files at once. frameReserve is a frame
    // size hint that nothing needs.
    DizeVolumeWriter(const std::wstring& volumePath, int frameReserve, const std::wstring& positionPath,
                     int positionBatch, const std::wstring& anglePath, int angleBatch);
    ~DizeVolumeWriter();
    DizeVolumeWriter(const DizeVolumeWriter&) = delete;
    DizeVolumeWriter& operator=(const DizeVolumeWriter&) = delete;

    // Copies the frame and returns; the files are written on the writer's
    // thread in the order of the pushes. Called from one thread at a time.
    void Push(const unsigned char* bytes, std::size_t count, int position, int angle);

private:
    using Buffer = std::shared_ptr<const std::vector<unsigned char>>;

    void Write(const Buffer& buffer, int position, int angle);
    // A file that has failed gets nothing more; the others go on.
    static void WriteInts(std::ofstream& stream, std::vector<int32_t>& values);
    static void WriteBytes(std::ofstream& stream, std::vector<unsigned char>& bytes);

    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
    std::thread m_thread;
    std::ofstream m_volumeStream;
    std::ofstream m_positionStream;
    std::ofstream m_angleStream;
    int m_positionBatch;
    int m_angleBatch;
    std::vector<unsigned char> m_frameBuffer;
    std::vector<int32_t> m_positions;
    std::vector<int32_t> m_angles;
};
