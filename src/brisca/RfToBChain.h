#pragma once

#include <array>
#include <cstdint>
#include <vector>

// The RF-to-B processing of one line length: quadrature mixing with a
// frequency that sweeps along the line, a 17-tap windowed-sinc low-pass,
// envelope detection, a compression table and decimation. Every intermediate
// line is kept in 16 bits, with the truncations the research programs'
// reference outputs were made with.
class RfToBChain {
public:
    static constexpr int kFilterOrder = 16;
    static constexpr int kTaps = kFilterOrder + 1;
    static constexpr int kTableSize = 32767;

    struct Setup {
        int startFreq;
        int endFreq;
        int cutoffFreq;
        int samplingFreq;
        int lineLength;
        bool logCompression;
        int dynamicRange;
        int lowerLevel;
    };

    // Whether the set-up can be built: no zero frequency or length, a
    // sampling frequency whose half is not 0 and a positive length.
    static bool IsUsable(const Setup& setup);
    // Builds the tables of a usable set-up.
    explicit RfToBChain(const Setup& setup);

    // One line of lineLength() samples into lineLength() / 2^decimation
    // bytes; a negative decimation writes nothing.
    void Process(const std::int16_t* rf, int decimation, std::uint8_t* out);

    int lineLength() const { return m_length; }
    const std::vector<double>& sineTable() const { return m_sine; }
    const std::vector<double>& cosineTable() const { return m_cosine; }
    const std::array<double, kTaps>& kernel() const { return m_kernel; }
    const std::vector<std::uint8_t>& compressionTable() const { return m_table; }

private:
    void BuildMixing(const Setup& setup);
    void BuildKernel(const Setup& setup);
    void BuildTable(const Setup& setup);
    void LowPass(const std::vector<std::int16_t>& in, std::vector<std::int16_t>& out) const;

    int m_length;
    std::vector<double> m_sine;
    std::vector<double> m_cosine;
    std::array<double, kTaps> m_kernel{};
    std::vector<std::uint8_t> m_table;
    std::vector<std::int16_t> m_inPhase;
    std::vector<std::int16_t> m_quadrature;
    std::vector<std::int16_t> m_filteredInPhase;
    std::vector<std::int16_t> m_filteredQuadrature;
    std::vector<std::int16_t> m_envelope;
    std::vector<std::uint8_t> m_compressed;
};
