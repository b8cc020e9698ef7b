#include "daq/BoardStore.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace daq {

namespace {

void putLittleEndian(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Bit 11 is the sign of the 12-bit sample.
int16_t signExtend(uint16_t word)
{
    return static_cast<int16_t>((word & 0x0800) != 0 ? word | 0xF000 : word);
}

} // namespace

BoardStore::BoardStore(int board, uint32_t mask, int32_t samplesPerLine, std::string folder,
                       const MemoryFiles& memory)
    : board_(board), mask_(mask), samplesPerLine_(samplesPerLine), folder_(std::move(folder))
{
    for (int c = 0; c < static_cast<int>(kChannels); ++c) {
        if ((mask_ >> c) & 1) {
            channels_.push_back(c);
            memory_.push_back(memory[static_cast<size_t>(c)]);
        }
    }
    const size_t samples = samplesPerLine_ > 0 ? static_cast<size_t>(samplesPerLine_) : 0;
    lines_.assign(channels_.size(), std::vector<int16_t>(samples, 0));
    disk_.resize(channels_.size());
    diskBuffers_.resize(channels_.size());
}

BoardStore::~BoardStore()
{
    close();
}

std::string BoardStore::fileName(const std::string& folder, int dataIndex)
{
    char name[16];
    std::snprintf(name, sizeof name, "CH%03d.daq", dataIndex);
    return folder + "/" + name;
}

void BoardStore::writeHeader(size_t slot)
{
    uint8_t header[kHeaderSize];
    putLittleEndian(header, static_cast<uint32_t>(board_ * 32 + channels_[slot]));
    putLittleEndian(header + 4, 0);
    putLittleEndian(header + 8, static_cast<uint32_t>(samplesPerLine_));
    writeLine(slot, header, sizeof header);
}

void BoardStore::open()
{
    bool diskFailed = false;
    for (size_t slot = 0; slot < channels_.size(); ++slot) {
        if (!folder_.empty() && !diskFailed) {
            DiskFile file(std::fopen(fileName(folder_, board_ * 32 + channels_[slot]).c_str(), "wb+"));
            // A board whose file cannot be made keeps no disk files for its
            // remaining channels.
            diskFailed = !file;
            if (file) {
                diskBuffers_[slot].resize(kDiskBufferSize);
                std::setvbuf(file.get(), diskBuffers_[slot].data(), _IOFBF, kDiskBufferSize);
                disk_[slot] = std::move(file);
            }
        }
        if (memory_[slot])
            memory_[slot]->open();
        writeHeader(slot);
    }
    open_ = true;
}

void BoardStore::writeLine(size_t slot, const uint8_t* bytes, size_t n)
{
    if (disk_[slot])
        std::fwrite(bytes, 1, n, disk_[slot].get());
    if (memory_[slot])
        memory_[slot]->write(bytes, n);
}

void BoardStore::accept(const uint16_t* record)
{
    if (skipNext_) {
        skipNext_ = false;
        return;
    }
    if (channels_.empty() || samplesPerLine_ <= 0)
        return;
    for (size_t w = 0; w < kRecordWords; ++w) {
        lines_[channel_][static_cast<size_t>(sample_)] = signExtend(record[w]);
        if (++channel_ < channels_.size())
            continue;
        channel_ = 0;
        if (++sample_ < samplesPerLine_)
            continue;
        sample_ = 0;
        // The rest of the record is padding.
        lineComplete();
        return;
    }
}

void BoardStore::lineComplete()
{
    if (linesSeen_ >= linesToSkip_) {
        const size_t bytes = static_cast<size_t>(samplesPerLine_) * 2;
        for (size_t slot = 0; slot < channels_.size(); ++slot) {
            const std::vector<int16_t>& line = lines_[slot];
            if constexpr (std::endian::native == std::endian::little) {
                writeLine(slot, reinterpret_cast<const uint8_t*>(line.data()), bytes);
            } else {
                packed_.resize(bytes);
                for (size_t s = 0; s < line.size(); ++s) {
                    packed_[2 * s] = static_cast<uint8_t>(line[s]);
                    packed_[2 * s + 1] = static_cast<uint8_t>(static_cast<uint16_t>(line[s]) >> 8);
                }
                writeLine(slot, packed_.data(), bytes);
            }
        }
        ++linesWritten_;
    }
    ++linesSeen_;
    skipNext_ = true;
}

void BoardStore::close()
{
    if (!open_)
        return;
    open_ = false;
    uint8_t count[4];
    putLittleEndian(count, static_cast<uint32_t>(linesWritten_));
    for (size_t slot = 0; slot < channels_.size(); ++slot) {
        if (disk_[slot]) {
            std::fseek(disk_[slot].get(), 4, SEEK_SET);
            std::fwrite(count, 1, sizeof count, disk_[slot].get());
            disk_[slot].reset();
        }
        if (memory_[slot]) {
            // A file cut at its capacity counts only the lines it holds.
            const size_t room = memory_[slot]->capacity() > kHeaderSize ? memory_[slot]->capacity() - kHeaderSize : 0;
            const size_t fit = samplesPerLine_ > 0 ? room / (2 * static_cast<size_t>(samplesPerLine_)) : 0;
            uint8_t held[4];
            putLittleEndian(held, static_cast<uint32_t>(std::min<size_t>(fit, static_cast<size_t>(linesWritten_))));
            memory_[slot]->seek(4);
            memory_[slot]->write(held, sizeof held);
            memory_[slot]->close();
        }
    }
    diskBuffers_.clear();
}

} // namespace daq
