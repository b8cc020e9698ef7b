#pragma once

#include <cstdint>

// The fixed coefficient sets of the directional amplitude filters, expanded
// from their symmetric halves and arranged in tap pairs for the SIMD filters.
struct ASRCoefficientSet {
    static constexpr int kSmoothTaps = 11;
    static constexpr int kQuadTaps = 13;
    static constexpr int kBandTaps = 37;  // 13 on the diagonal, 2 x 12 half-way
    int16_t smooth[kSmoothTaps];
    int16_t even[kQuadTaps];
    int16_t odd[kQuadTaps];
    int16_t diagonal[kSmoothTaps];
    int16_t diagEven[7];   // E(t), t = 0 .. 6
    int16_t diagEvenHalf[6];  // E(h), h = 0.5 .. 5.5
    int16_t diagOdd[7];    // O(t), t = 0 .. 6 (O(0) = 0)
    int16_t diagOddHalf[6];   // O(h), h = 0.5 .. 5.5

    // E or O at position t (diagonal) or h = t + 0.5 (half-way), any sign.
    int diagonalTap(bool odd, int t) const;
    int halfwayTap(bool odd, int t) const;

    // Set 0, 1, 2; any other index selects set 3.
    static const ASRCoefficientSet& select(int index);
};
