#pragma once

#include "daq/BoardStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace daq {

// Takes a download's stream apart: 512-byte blocks, each a synchronisation
// word and 255 payload words, the payload of all blocks one run of 32-word
// records that come from the boards in use in turn.
class EchoStore {
public:
    static constexpr size_t kBlockSize = 512;
    static constexpr size_t kBlockWords = kBlockSize / 2;
    static constexpr uint16_t kSyncWord = 0xF0E2;
    using ChannelFiles = std::array<virtualFILE, 128>;

    // memory: the slot's 128 in-memory files, or null for none.
    EchoStore(const std::string& folder, const std::array<uint32_t, 4>& masks, int32_t samplesPerLine,
              ChannelFiles* memory);

    // Any count of bytes; a block cut between two calls is completed by the
    // next. False for a block without the synchronisation word.
    bool accept(const uint8_t* bytes, size_t count);
    // Finishes every channel file.
    void close();

    const BoardStore* board(size_t b) const { return boards_[b].get(); }

private:
    bool acceptBlock(const uint8_t* block);
    void handleRecord(const uint16_t* record);

    std::array<uint16_t, BoardStore::kRecordWords> carry_{};
    size_t missing_ = 0;
    int current_ = -1;
    std::array<std::unique_ptr<BoardStore>, 4> boards_;
    std::array<uint32_t, 4> masks_;
    std::vector<uint8_t> partial_;  // the start of a block cut by a read
};

} // namespace daq
