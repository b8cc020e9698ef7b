#pragma once

#include "imgchain/ColorProcessor.h"

#include <array>
#include <cstdint>
#include <vector>

// The colour M-mode processor: the colour chain of ColorProcessor, with the
// scan conversion replaced by a depth mapping of the one colour line onto a
// column of m_height rows, which the display adds to its M-mode strip.
class ColorMProcessor : public ColorProcessor {
public:
    ColorMProcessor();
    ~ColorMProcessor() override;

    // The depth mapping follows the colour box, so a new record also redoes it.
    void SetDopplerParams(const prmsColorDoppler& params);

protected:
    void CalcScanConversion() override;
    // Writes one column of m_height bytes from the first line of source.
    void ScanConvertColor(const std::uint8_t* source, std::uint8_t* destination, int lines, int samples,
                          std::uint8_t wrapThreshold) override;

private:
    // For every row, the sample at or above it and the weights (sum 256) of
    // that sample and the next.
    std::vector<std::int16_t> m_sampleIndex;
    std::vector<std::array<std::int16_t, 2>> m_sampleWeights;
};
