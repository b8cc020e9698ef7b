#pragma once

#include "sysutil/KvzStateDumper.h"

#include <cstdint>
#include <memory>

class HelperThread;
class KvzProbe;
class prmsScanConvert;
class ScanConvertTables;
class UPoint;
class URect;
struct ScanRun;

// Turns frames of echo lines (one byte per sample) into display images for
// the probe's geometry. CalcTables does all the geometry once per change;
// the per-frame calls only look up and interpolate.
class ScanConverter : public KvzStateDumper {
public:
    // Fixed underlying types: callers may pass values outside the list.
    enum Sharpness : int { SharpnessOff = 0, SharpnessLines = 1, SharpnessFull = 2 };
    enum InterpolationType : int { InterpCubicLines = 0, InterpBilinear = 1, InterpBicubic = 2 };

    // Largest output image side; the run table stores positions in 16 bits.
    static constexpr int maxImageSide = 5000;

    ScanConverter();
    ~ScanConverter() override;
    ScanConverter(const ScanConverter&) = delete;
    ScanConverter& operator=(const ScanConverter&) = delete;

    void dump(const std::wstring& folder) const override;

    // False, with the previous tables kept, for a null probe, an image side
    // outside 0 to maxImageSide or a frame of negative size; false with
    // empty tables when memory runs out.
    bool CalcTables(const KvzProbe* probe, const prmsScanConvert& prms, int width, int height);

    // Writes the valid pixels of image (width x height bytes); the caller
    // clears it first. numLines is implied by the tables. False, with
    // nothing written, when numSamples is not the frame the tables were
    // built for, or a pointer is null.
    bool ScanConvertBW(const std::uint8_t* frame, std::uint8_t* image, int numSamples, int numLines,
                       Sharpness sharpness, InterpolationType interpolation) const;
    // Colour indices: neighbours further apart than wrapThreshold are
    // interpolated the short way round the circle of 256.
    bool ScanConvertColor(const std::uint8_t* frame, std::uint8_t* image, int numSamples, int numLines,
                          std::uint8_t wrapThreshold) const;
    // Clears every pixel outside the converted area.
    void ApplyMask(std::uint8_t* image) const;
    // 255 where a pixel of a width x height image shows data, 0 elsewhere;
    // null unless the tables were built for that size.
    const std::uint8_t* MaskFor(int width, int height) const;
    // The bounding box of the converted area: (width, 0, height, 0) when empty.
    void getSCBoundraies(int* left, int* right, int* top, int* bottom) const;

    // Screen pixel to line and sample (whole and sixteenths), relative to
    // rect's left line and top sample. A pixel outside the image, when
    // rejectOutside is set, gives line -1 and zeros. Plain phased and
    // widened concave geometry, and a null probe, leave the outputs untouched.
    static void GetPreciseUSCoordinates(int px, int py, int* line, int* sample, unsigned* lineFrac,
                                        unsigned* sampleFrac, const URect& rect, const KvzProbe* probe,
                                        int soundVelocity, int deviationAngle, int extensionAngle, int lineDensity,
                                        int samplingFreq, const UPoint& origin, const UPoint& microns, double sinSteer,
                                        double cosSteer, bool rejectOutside);

    const ScanConvertTables& tables() const { return *m_tables; }

    // With a helper thread (null for none), large images are converted in
    // chunks shared between two threads; the results are the same.
    void SetHelperThread(HelperThread* helper) { m_helper = helper; }

private:
    bool prepareFrame(const std::uint8_t* frame, const std::uint8_t* image, int numSamples, bool downsample) const;
    bool buildTables(const KvzProbe& probe, const prmsScanConvert& prms);
    // Calls convert(first pixel, first run, run count) over all runs, in
    // chunks shared with the helper when one is set and the image is large.
    template <typename Convert>
    void convertRuns(const Convert& convert) const;

    void ScanConvert2by2(const std::uint8_t* padded, std::uint8_t* image, int stride, const std::uint32_t* index,
                         const std::uint8_t* weights, const ScanRun* runs, int runCount) const;
    void ScanConvert2by2(const std::uint8_t* padded, std::uint8_t* image, int stride, const std::uint32_t* index,
                         const std::uint8_t* weights, const ScanRun* runs, int runCount,
                         std::uint8_t wrapThreshold) const;

    std::unique_ptr<ScanConvertTables> m_tables;
    HelperThread* m_helper = nullptr;
    int m_boundLeft = 0;
    int m_boundRight = 0;
    int m_boundTop = 0;
    int m_boundBottom = 0;
};
