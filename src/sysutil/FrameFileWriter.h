#pragma once

#include "sysutil/uFileHeader.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// Writes a frame file little-endian into a temporary file beside the target
// and renames it into place on commit, so a failed write never leaves a
// half-written frame file behind.
class FrameFileWriter {
public:
    explicit FrameFileWriter(std::string path);
    ~FrameFileWriter();
    FrameFileWriter(const FrameFileWriter&) = delete;
    FrameFileWriter& operator=(const FrameFileWriter&) = delete;

    void writeHeader(const uFileHeader& header);
    void writeBytes(const unsigned char* data, size_t size);
    void writeRecord(int16_t id, int16_t hwid, int16_t extra);

    // True when every write succeeded and the file is in place.
    bool commit();

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::string m_path;
    std::string m_temporary;
    std::unique_ptr<std::FILE, Closer> m_file;
    bool m_failed = false;
};
