#pragma once

#include "adaptfilt/ASRFilter.h"
#include "imgchain/AngleRegistration.h"
#include "imgchain/CVEnhanceFilter.h"
#include "imgchain/GammaMap.h"
#include "imgchain/IQProcessor.h"
#include "imgchain/ImageProcessor.h"
#include "imgchain/ScanConverter.h"
#include "imgchain/prmsFilterBxIq.h"
#include "imgchain/prmsMapB.h"
#include "imgchain/prmsScanConvertBxIq.h"

#include <array>
#include <cstdint>
#include <vector>

class URect;

// Spatial compounding: a cycle of up to nine frames, main angles steered
// symmetrically around an unsteered centre frame and optionally one or two
// side frames with their own line densities (needle views). Each frame
// becomes lines, is grey-mapped, optionally filtered and scan-converted
// with its own angle's converter into its own angle image; the angle images
// are optionally aligned to the middle one, weighted with per-angle blanking
// masks and gains and summed into the output. Angle images persist, so the
// output always combines the latest frame of every angle. Buffers are sized
// when settings change; a frame allocates nothing.
class CompoundProcessor : public ImageProcessor {
public:
    static constexpr int maxAngles = 9;
    // Filter types of the compound chain; the others leave the lines as they are.
    enum FilterType : int { SpeckleOnLines = 1, EnhanceOnLines = 3 };

    CompoundProcessor();
    ~CompoundProcessor() override;
    CompoundProcessor(const CompoundProcessor&) = delete;
    CompoundProcessor& operator=(const CompoundProcessor&) = delete;

    void SetScParamsBxIq(const prmsScanConvertBxIq& params) { TakeRecord(m_scParams, params, m_needScanConversion); }
    void GetScParamsBxIq(prmsScanConvertBxIq& params) const { params = m_scParams; }
    void SetFilterParamsBxIq(const prmsFilterBxIq& params) { TakeRecord(m_filterParams, params, m_needFilter); }
    void GetFilterParamsBxIq(prmsFilterBxIq& params) const { params = m_filterParams; }
    void SetMapCompressionParams(const prmsMapB& params) { TakeRecord(m_mapParams, params, m_needMapCompression); }
    void GetMapCompressionParams(prmsMapB& params) const { params = m_mapParams; }
    void SetRfIqParams(const prmsRFIQ& params) { m_iqProcessor.SetRfIqParams(params); }
    void GetRfIqParams(prmsRFIQ& params) const { m_iqProcessor.GetRfIqParams(params); }

    bool SetImageDimensions(int width, int height) override;
    void ForceAllCalcs();
    void CalcAll() override;

    // frame: the RF lines of angle index `angle` as 16-bit values. With
    // noCompound the angle image is stored and the output left as it is.
    // False, with every image as it was, for a null frame, an output height
    // not a multiple of 4, an index outside the cycle, no probe, or settings
    // not yet calculated.
    bool Process(const std::uint8_t* frame, int angle, bool noCompound);

    const std::uint8_t* GetImage() const { return m_outImage.data(); }
    const std::uint8_t* GetRawData() const { return m_lines.data(); }
    void GetRawDataSize(int& lines, int& samples) const;
    void ResetCV();

    // For traces and tests: the latest image of an angle, and the blanking
    // mask of a main angle (index maxAngles is the weights' sum).
    const std::uint8_t* GetAngleImage(int angle) const;
    const std::uint16_t* GetMask(int index) const;
    const CVEnhanceFilterTool& EnhanceTool() const { return m_cvTool; }

protected:
    virtual void CalcScanConversion();
    virtual void CalcFilters();
    virtual void CalcMapCompression();

    int GetBXAngle(int angle) const;
    void CompoundBlanking();
    bool RegisterAngles(int current);
    int upsampleRepetitions(int density) const;
    int upsampledLineDensity(int density) const;

    std::uint8_t* angleImage(int angle) { return m_angleImages[std::size_t(angle)].data(); }

    AngleRegistration m_registration;

private:
    struct Cycle {
        int angles = 0; // A, 0 for a cycle the processor cannot hold
        int main = 0;   // M = A - side frames
        int centre = 0; // M / 2
    };
    Cycle cycle() const;
    int sideDensity(int angle) const;
    // The side frame's lines: its image rectangle at its upsampled density.
    int sideLines(int angle) const;
    int frameGain(int angle) const;
    void sizeLineBuffers();
    void clearAngleImages();
    void setUpEnhancement();
    // Lines of one frame into m_lines; the line count, or -1 on failure.
    int mainLines(const std::int16_t* rf);
    int sideLinesOf(const std::int16_t* rf, int angle);
    // The lines to convert: m_lines or the filtered m_lines2.
    const std::uint8_t* filterMain(int lines, int samples);
    const std::uint8_t* prepareSide(int lines, int samples);
    void compound(int current);

    prmsScanConvertBxIq m_scParams;
    prmsFilterBxIq m_filterParams;
    prmsMapB m_mapParams;
    IQProcessor m_iqProcessor;
    std::array<ScanConverter, maxAngles> m_scanConverters;
    std::array<std::vector<std::uint8_t>, maxAngles> m_angleImages;
    std::array<std::vector<std::uint8_t>, maxAngles> m_maskedImages;
    std::array<std::vector<std::uint16_t>, maxAngles + 1> m_masks;
    std::vector<std::uint8_t> m_lines;
    std::vector<std::uint8_t> m_lines2;
    std::vector<std::uint8_t> m_outImage;
    int m_maxLines = 0;
    GammaMap m_grayMap;
    ASRFilter m_asrFilter;
    CVEnhanceFilterTool m_cvTool;
    int m_cvSetupPending = 1;
};
