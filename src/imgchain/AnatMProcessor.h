#pragma once

#include "imgchain/ImageProcessor.h"
#include "imgchain/prmsScanConvert.h"
#include "imgchain/prmsScanConvertAnatM.h"

#include <array>
#include <cstdint>
#include <vector>

// Anatomical M-mode: one column of N samples taken from the scan-converted
// B image along a straight line of given centre, angle and length. A line
// within 45 degrees of the horizontal interpolates between rows, a steeper
// one between columns. Samples that fall outside the B image read as 0.
class AnatMProcessor : public ImageProcessor {
public:
    AnatMProcessor() = default;
    ~AnatMProcessor() override = default;
    // The tables follow the parameters and the display never copies one.
    AnatMProcessor(const AnatMProcessor&) = delete;
    AnatMProcessor& operator=(const AnatMProcessor&) = delete;

    void CalcAll() override;

    void SetAnatParams(const prmsScanConvertAnatM& params);
    void GetAnatParams(prmsScanConvertAnatM& params) const { params = m_anatParams; }
    void SetScParams(const prmsScanConvert& params);
    void GetScParams(prmsScanConvert& params) const { params = m_scParams; }

    // Fills the output column from a B image of the processor's width x
    // height (row stride = width). False while the tables are out of date
    // or absent, or without an image.
    bool Process(const std::uint8_t* image);

    bool IsShallow() const { return m_shallow; }

protected:
    virtual void CalcScanConversion();

private:
    std::uint8_t sampleShallow(const std::uint8_t* image, int i) const;
    std::uint8_t sampleSteep(const std::uint8_t* image, int i) const;

    prmsScanConvertAnatM m_anatParams;
    prmsScanConvert m_scParams;
    bool m_shallow = true;
    std::vector<int> m_sampleIndex;
    std::vector<std::array<int, 2>> m_sampleWeights;
    std::vector<std::uint8_t> m_column;
};
