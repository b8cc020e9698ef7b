#pragma once

// A B-mode sequence for the simulated board written out by hand in the
// board's own formats: a 128-element linear probe (300 µm), 256 lines of
// 2048 samples (16-bit, 40 MHz, about 39 mm), a 32-element aperture at 5 MHz
// stepping across the probe, focused at 20 mm; receive records of 64
// channels opening at f/2 with a tapered window, focusing dynamically; a gain
// curve rising with depth. Each line lasts its samples and 200 ticks more:
// 256 lines make a sequence period of 14.4 ms, 69.5 frames a second.

#include <cmath>
#include <cstdint>
#include <vector>

namespace bench_sequence {

constexpr int kLines = 256;
constexpr uint32_t kWords = 1024;     // two samples a word
constexpr uint32_t kGainPoints = 104; // 385 µm each: the 39 mm of the line
constexpr uint32_t kDuration = 2 * kWords + 200; // 25 ns ticks
constexpr uint32_t kShootWords = 54;  // a transmit block of receive firmware 3
constexpr uint32_t kRecordWords = 88;
constexpr uint32_t kTableWords = 0x40000;
constexpr uint32_t kEntryWords = 94;  // rayline entries of PCI 3 or 4, module 5
constexpr uint32_t kGroup1 = 64;
constexpr double kSound = 1540, kPitch = 300, kFocus = 20000;

// Sets `bits` bits of an entry from register bit `first` on; bit p lies in
// word entry − 1 − p / 8 at p % 8, a byte a word.
inline void setBits(uint32_t* entry, uint32_t first, uint32_t bits, uint32_t value)
{
    for (uint32_t i = 0; i < bits; ++i)
        entry[kEntryWords - 1 - (first + i) / 8] |= ((value >> i) & 1u) << ((first + i) % 8);
}

// Places a 2-bit digit column value of one receive channel into the record
// at `base` of the four delay tables.
inline void setDigits(std::vector<uint32_t>& delay, uint32_t base, int channel, uint32_t column, uint32_t digits,
                      uint32_t value)
{
    const uint32_t table = static_cast<uint32_t>(channel) / 16, lane = 2 * (static_cast<uint32_t>(channel) % 16);
    for (uint32_t d = 0; d < digits; ++d)
        delay[table * kTableWords + base + column + d] |= ((value >> (2 * d)) & 3u) << lane;
}

struct Sequence {
    std::vector<uint32_t> rayline = std::vector<uint32_t>(size_t{kLines} * kEntryWords);
    std::vector<uint32_t> transmit = std::vector<uint32_t>(kTableWords);
    std::vector<uint32_t> coefficient = std::vector<uint32_t>(kTableWords);
    std::vector<uint32_t> delay = std::vector<uint32_t>(4 * kTableWords);

    explicit Sequence(bool receiveRecords)
    {
        for (uint32_t p = 0; p <= kGainPoints; ++p)
            coefficient[p] = p * 15;
        for (int l = 0; l < kLines; ++l) {
            // The apertures step across the probe from its first 32 elements to its last.
            const int first = l * 97 / kLines;
            shoot(static_cast<uint32_t>(l) * kShootWords, first, first + 15.5);
            record(static_cast<uint32_t>(l) * kRecordWords, first + 15.5);
            uint32_t* entry = rayline.data() + size_t(l) * kEntryWords;
            setBits(entry, 0, 16, kDuration - 4);
            setBits(entry, kGroup1 + 288, 12, kWords);
            // The shoot fired after a line is programmed on the line before it.
            setBits(entry, kGroup1 + 648, 18, static_cast<uint32_t>((l + 1) % kLines) * kShootWords);
            setBits(entry, kGroup1 + 38, 18, 0);
            setBits(entry, kGroup1 + 56, 12, kGainPoints);
            setBits(entry, kGroup1 + 88, 18, static_cast<uint32_t>(l) * kRecordWords);
            setBits(entry, kGroup1 + 106, 11, receiveRecords ? kRecordWords - 1 : 0);
            if (l == 0) {
                setBits(entry, kGroup1 + 601, 1, 1); // a frame header
                setBits(entry, kGroup1 + 622, 14, 1000);
            }
        }
    }

    // 32 elements from `first`, 5 MHz (runs of 8 pulse bits at 40 MHz),
    // delays focusing at kFocus under `centre`.
    void shoot(uint32_t at, int first, double centre)
    {
        uint32_t* block = transmit.data() + at;
        block[0] = block[3] = 0x00FF00FF; // + − + − over the first 32 bits
        block[4] = block[5] = 0xFFFFFFFF; // undriven after
        constexpr int kBlockOf[4] = {2, 0, 3, 1}; // channels 0, 16, 32, 48 on
        const double farthest = std::hypot(16 * kPitch, kFocus);
        for (int e = first; e < first + 32; ++e) {
            const double path = std::hypot((e - centre) * kPitch, kFocus);
            const auto ticks = static_cast<uint32_t>(std::lround((farthest - path) / kSound * 80));
            const uint32_t value = 0x800 | ticks;
            const int lower = e % 64, b = kBlockOf[lower / 16];
            const int bit = 2 * (lower % 16) + (e >= 64 ? 1 : 0);
            for (int plane = 0; plane < 12; ++plane)
                block[6 + 12 * b + plane] |= ((value >> plane) & 1u) << bit;
        }
    }

    // 64 receive channels around `centre`: each joins where the aperture
    // reaches f/2, weighted by a sine-squared taper, its delay following the
    // echo from the axis in five straight pieces down to 40 mm, as the
    // delay-line engine does: each piece ends where the delay has gone 1/2,
    // 3/4, 7/8 and 31/32 of the way from its start to the deepest.
    void record(uint32_t base, double centre)
    {
        constexpr double kUmPerTick = kSound * 1e6 * 25e-9 / 2, kDeepest = 40000, kLift = 64;
        for (int j = 0; j < 64; ++j) {
            const int element = static_cast<int>(std::lround(centre - 31.5 + j));
            if (element < 0 || element >= 128)
                continue;
            const double x = (j - 31.5) * kPitch;
            // The delay that lines the echo from depth z on the axis up with
            // the centre's, in samples: (z − √(x² + z²)) × 40 / c, lifted.
            const auto aligning = [&](double z) { return (z - std::hypot(x, z)) * 40 / kSound + kLift; };
            // Where it reaches t: z − √(x² + z²) = −d gives z = (x² − d²) / 2d.
            const auto depthOf = [&](double t) {
                const double d = (kLift - t) * kSound / 40;
                return (x * x - d * d) / (2 * d);
            };
            const double start = std::abs(2 * x) * 2;
            const double from = aligning(start), to = aligning(kDeepest);
            const int channel = element % 64;
            setDigits(delay, base, channel, 0, 8, static_cast<uint32_t>(start / kUmPerTick));
            setDigits(delay, base, channel, 8, 8, static_cast<uint32_t>(std::lround(from * 128)));
            setDigits(delay, base, channel, 76, 8, static_cast<uint32_t>(std::lround(to * 128)));
            const double fractions[5] = {0.5, 0.75, 0.875, 31.0 / 32, 1};
            double z = start, t = from;
            for (uint32_t s = 0; s < 5; ++s) {
                const double end = from + fractions[s] * (to - from);
                const double zEnd = s == 4 ? kDeepest : depthOf(end);
                const double slope = (end - t) / ((zEnd - z) / kUmPerTick);
                setDigits(delay, base, channel, 16 + 12 * s, 12, static_cast<uint32_t>(std::lround(slope * 32768)));
                z = zEnd;
                t = end;
            }
            const auto weight = static_cast<uint32_t>(255 * std::pow(std::sin(3.14159265 * (j + 0.5) / 64), 2));
            setDigits(delay, base, channel, 84, 4, weight);
        }
    }
};

} // namespace bench_sequence
