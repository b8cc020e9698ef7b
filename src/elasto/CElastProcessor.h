#pragma once

#include "imgchain/ImageProcessor.h"
#include "imgchain/ScanConverter.h"
#include "imgchain/prmsFilterElasto.h"
#include "imgchain/prmsScanConvertElasto.h"

#include <cstdint>
#include <vector>

class ColorMap;

// Stand-in for the outside elastography library's processor, with the
// operations the elastography displays use. Its estimator is our own: the
// axial displacement of each depth window between successive RF frames by
// block matching, the strain as the displacement's depth gradient, scaled to
// 8 bits (128 no strain, 0 and 255 the compression and stretch of the
// dynamic range) and scan-converted to the display.
class CElastProcessor : public ImageProcessor {
public:
    CElastProcessor() = default;
    CElastProcessor(const CElastProcessor&) = delete;
    CElastProcessor& operator=(const CElastProcessor&) = delete;

    // Top and bottom of the image rectangle in 40 MHz samples; the sample
    // count is the RF samples of one line of a frame.
    void SetScParams(const prmsScanConvertElasto& params) { TakeRecord(m_scParams, params, m_needScanConversion); }
    void GetScParams(prmsScanConvertElasto& params) const { params = m_scParams; }
    void SetFilterParams(const prmsFilterElasto& params) { TakeRecord(m_filterParams, params, m_needFilter); }
    void GetFilterParams(prmsFilterElasto& params) const { params = m_filterParams; }

    bool SetImageDimensions(int width, int height) override;
    void CalcAll() override;

    // frame: the lines of the image rectangle, each of the record's sample
    // count of 16-bit RF. The first frame after a change has nothing to
    // compare with and gives no strain. False, with nothing written, without
    // a frame, a probe or calculated settings.
    bool Process(const std::uint8_t* frame);
    // The B image through the grey table, and inside the mask the strain
    // colour from the map's first column blended over it by the opacity
    // setting (percent; 0 or less counts as half). False when an input is
    // missing or the map is not 256 rows high.
    bool MergeToXRGBElast(const std::uint8_t* bImage, const std::int32_t* greyTable, const ColorMap& map,
                          std::int32_t* destination, const std::uint8_t* mask) const;

    // The strain image of the display size; valid until the next
    // SetImageDimensions.
    const std::uint8_t* GetImageY() const { return m_imageY.empty() ? nullptr : m_imageY.data(); }
    // The strain of the last frame before scan conversion: lines × image samples.
    const std::uint8_t* GetElastoData(bool) const { return m_strainLines.empty() ? nullptr : m_strainLines.data(); }

private:
    struct Geometry {
        int lines = 0;
        int rfSamples = 0;
        int imageSamples = 0;
        int window = 0;
        int step = 0;
        int search = 0;
        int windows = 0;
    };
    void calcGeometry();
    // Sub-sample shift of the window at `at` between the frames, searched
    // around centre.
    double matchWindow(const std::int16_t* previous, const std::int16_t* current, int at, int centre) const;
    void strainOfLine(const std::int16_t* previous, const std::int16_t* current, int line);

    prmsScanConvertElasto m_scParams;
    prmsFilterElasto m_filterParams;
    ScanConverter m_scanConverter;
    Geometry m_geometry;
    std::vector<std::int16_t> m_previous;
    bool m_havePrevious = false;
    std::vector<double> m_displacement;
    std::vector<std::uint8_t> m_strainLines;
    std::vector<std::uint8_t> m_imageY;
};
