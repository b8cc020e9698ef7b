#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

// What the head of a frame file says about the rest of it. The values are
// the file's own and are not trusted until usable() and holds() agree.
struct FrameFileLayout {
    uint32_t dataType = 0;
    int64_t frames = 0;
    int64_t lineSize = 0;
    int64_t lines = 0;
    uint64_t headerBytes = 0;

    // Positive sizes whose frame and slot counts fit the store's 32-bit fields.
    bool usable() const;
    uint64_t frameSize() const { return static_cast<uint64_t>(lineSize) * static_cast<uint64_t>(lines); }
};

// Reads a frame file little-endian.
class FrameFileReader {
public:
    explicit FrameFileReader(const std::string& path);

    bool isOpen() const { return m_file != nullptr; }
    std::FILE* file() const { return m_file.get(); }

    // The 76-byte header; words missing at the end of a short file count as
    // 0. For the two colour RF kinds a non-zero extra word multiplies the lines.
    FrameFileLayout readHeader(uint32_t colorRF, uint32_t colorSpectrumRF);
    // The header-less form: line size, lines and frame count, 32 bits each.
    FrameFileLayout readBareHeader();

    // Whether the file is long enough for the frames and records the layout promises.
    bool holds(const FrameFileLayout& layout) const;
    // Whether the file ends right after the frames, with no records behind
    // them (as the raw cine store writes it).
    bool holdsFramesOnly(const FrameFileLayout& layout) const;

    static bool readRecord(std::FILE* file, int16_t fields[3]);

private:
    // The bytes behind the header; -1 when the file cannot be sized or is shorter.
    int64_t bytesAfterHeader(const FrameFileLayout& layout) const;

    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    // Reads up to count words; the words not in the file stay 0.
    void readWords(uint32_t* words, unsigned count);

    std::unique_ptr<std::FILE, Closer> m_file;
};
