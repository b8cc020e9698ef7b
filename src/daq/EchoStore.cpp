#include "daq/EchoStore.h"

#include <algorithm>

namespace daq {

EchoStore::EchoStore(const std::string& folder, const std::array<uint32_t, 4>& masks, int32_t samplesPerLine,
                     ChannelFiles* memory)
    : masks_(masks)
{
    partial_.reserve(kBlockSize);
    for (size_t b = 0; b < boards_.size(); ++b) {
        if (masks_[b] == 0)
            continue;
        BoardStore::MemoryFiles files{};
        for (size_t c = 0; c < files.size() && memory; ++c)
            files[c] = &(*memory)[b * BoardStore::kChannels + c];
        boards_[b] = std::make_unique<BoardStore>(static_cast<int>(b), masks_[b], samplesPerLine, folder, files);
        boards_[b]->open();
        if (current_ < 0)
            current_ = static_cast<int>(b);
    }
}

bool EchoStore::accept(const uint8_t* bytes, size_t count)
{
    if (!partial_.empty()) {
        const size_t n = std::min(count, kBlockSize - partial_.size());
        partial_.insert(partial_.end(), bytes, bytes + n);
        bytes += n;
        count -= n;
        if (partial_.size() < kBlockSize)
            return true;
        const bool ok = acceptBlock(partial_.data());
        partial_.clear();
        if (!ok)
            return false;
    }
    for (; count >= kBlockSize; bytes += kBlockSize, count -= kBlockSize) {
        if (!acceptBlock(bytes))
            return false;
    }
    partial_.assign(bytes, bytes + count);
    return true;
}

bool EchoStore::acceptBlock(const uint8_t* block)
{
    std::array<uint16_t, kBlockWords> words;
    for (size_t i = 0; i < kBlockWords; ++i)
        words[i] = static_cast<uint16_t>(block[2 * i] | (block[2 * i + 1] << 8));
    if (words[0] != kSyncWord)
        return false;
    constexpr size_t kRecord = BoardStore::kRecordWords;
    size_t next = 1;
    if (missing_ > 0) {
        std::copy_n(words.begin() + 1, missing_, carry_.begin() + (kRecord - missing_));
        handleRecord(carry_.data());
        next = missing_ + 1;
    }
    for (; next + kRecord <= kBlockWords; next += kRecord)
        handleRecord(words.data() + next);
    missing_ = 0;
    if (next < kBlockWords) {
        std::copy(words.begin() + static_cast<std::ptrdiff_t>(next), words.end(), carry_.begin());
        missing_ = kRecord - (kBlockWords - next);
    }
    return true;
}

void EchoStore::handleRecord(const uint16_t* record)
{
    if (current_ < 0)
        return;
    boards_[static_cast<size_t>(current_)]->accept(record);
    for (size_t step = 1; step <= boards_.size(); ++step) {
        const size_t b = (static_cast<size_t>(current_) + step) % boards_.size();
        if (boards_[b]) {
            current_ = static_cast<int>(b);
            return;
        }
    }
}

void EchoStore::close()
{
    for (auto& board : boards_) {
        if (board)
            board->close();
    }
}

} // namespace daq
