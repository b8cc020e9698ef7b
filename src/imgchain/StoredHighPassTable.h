#pragma once

namespace imgchain {

// Digital Butterworth high-pass filters of order 1 to 3 for cut-offs of 0.02
// to 0.50 of the Nyquist frequency in steps of 0.02 (bilinear transform with
// pre-warping), each coefficient rounded to four decimals. A row holds the
// denominator a[0..3] then the numerator b[0..3], zero-padded past the order.
struct StoredHighPassRow
{
    float a[4];
    float b[4];
};

// The row for order 1..3 and cut-off hundredths 2, 4, ..., 50; null for any
// other pair.
const StoredHighPassRow* storedHighPassRow(int order, int hundredths);

} // namespace imgchain
