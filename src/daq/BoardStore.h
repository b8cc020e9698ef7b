#pragma once

#include "daq/virtualFILE.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace daq {

// One receive board's share of a download: takes its 32-word records apart
// into lines of its enabled channels and writes every completed line to the
// channels' files (on disk, in memory, or both).
class BoardStore {
public:
    static constexpr size_t kChannels = 32;
    static constexpr size_t kRecordWords = 32;
    static constexpr size_t kHeaderSize = 12;
    static constexpr size_t kDiskBufferSize = 0x40000;
    using MemoryFiles = std::array<virtualFILE*, kChannels>;

    // folder empty: no disk files. memory: the board's in-memory files, or
    // null entries for none.
    BoardStore(int board, uint32_t mask, int32_t samplesPerLine, std::string folder, const MemoryFiles& memory);
    ~BoardStore();
    BoardStore(const BoardStore&) = delete;
    BoardStore& operator=(const BoardStore&) = delete;

    void open();
    void accept(const uint16_t* record);
    // Writes the line count into every file's header and closes the files.
    void close();

    static std::string fileName(const std::string& folder, int dataIndex);
    int32_t linesWritten() const { return linesWritten_; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using DiskFile = std::unique_ptr<std::FILE, FileCloser>;

    void writeHeader(size_t slot);
    void lineComplete();
    void writeLine(size_t slot, const uint8_t* bytes, size_t n);

    int board_;
    uint32_t mask_;
    int32_t samplesPerLine_;
    std::string folder_;
    std::vector<int> channels_;                      // enabled channels, ascending
    std::vector<std::vector<int16_t>> lines_;        // per enabled channel
    // The stdio buffers must outlive the files that use them.
    std::vector<std::vector<char>> diskBuffers_;
    std::vector<DiskFile> disk_;
    std::vector<virtualFILE*> memory_;
    std::vector<uint8_t> packed_;
    size_t channel_ = 0;                             // index into channels_
    int32_t sample_ = 0;
    int32_t linesWritten_ = 0;
    int32_t linesSeen_ = 0;
    int32_t linesToSkip_ = 0;
    bool skipNext_ = true;                           // the next record is a line header
    bool open_ = false;
};

} // namespace daq
