/*
 * Turns one RF frame at a time into an angle image and blends the stored images of the cycle into
 * the output. CalcAll has to run after a settings change and before Process, since it prepares the
 * masks, converter tables, grey map and line buffers. In Process a frame becomes 8-bit lines in
 * m_lines, is grey-mapped there, may pass through m_lines2 and is scan-converted into its own
 * entry of m_angleImages; compound() then masks and averages the entries. Both line buffers are
 * scratch shared by main and side frames, so their content lasts only until the next frame.
 */
#include "imgchain/CompoundProcessor.h"

#include "imgchain/CompoundAngles.h"
#include "imgchain/CompoundBlanking.h"
#include "imgchain/SpeckleSettings.h"
#include "sysutil/KvzProbe.h"
#include "sysutil/URect.h"
#include "sysutil/sysutil.h"
#include "vectormath/CVectormath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Compound level at which registration is skipped even when the compound method is 2.
constexpr wchar_t kNoRegistrationLevel[] = L"Comp Brilvo";
// The x set's accumulate for side frames: the hardware fires them once per line.
constexpr int kSideAccumulate = 7;
// Frame gain at which the single-frame path skips its scaling pass.
constexpr int kUnitGain = 16;

} // namespace

CompoundProcessor::CompoundProcessor() = default;
CompoundProcessor::~CompoundProcessor() = default;

bool CompoundProcessor::SetImageDimensions(int width, int height)
{
    if (!ImageProcessor::SetImageDimensions(width, height))
        return false;
    const std::size_t n = std::size_t(width) * std::size_t(height);
    for (auto& image : m_angleImages)
        image.assign(n, 0);
    for (auto& image : m_maskedImages)
        image.assign(n, 0);
    for (auto& mask : m_masks)
        mask.assign(n, 0);
    m_outImage.assign(n, 0);
    m_registration.SetImageDimensions(width, height);
    // m_image may still point into the old m_outImage storage, which the assign above can have
    // replaced; it stays null until Process sets it again.
    m_image = nullptr;
    return true;
}

void CompoundProcessor::ForceAllCalcs()
{
    // The IQ processor is a member with its own recalculation state, so the base class call alone
    // would not reach it.
    m_iqProcessor.ForceAllCalcs();
    ImageProcessor::ForceAllCalcs();
}

// The scan conversion step goes first because it looks at m_needFilter to decide whether the
// filter step will still follow.
void CompoundProcessor::CalcAll()
{
    if (m_needScanConversion)
        CalcScanConversion();
    if (m_needMapCompression)
        CalcMapCompression();
    if (m_needFilter)
        CalcFilters();
    m_iqProcessor.Calculate();
    // The lines reach past lines x samples by the filter delays, known only now.
    sizeLineBuffers();
    ImageProcessor::CalcAll();
}

// Checked split of the frame count that the other methods index by. Seven frames with two side
// frames give {7, 5, 2}; a rejected geometry gives all zeros, and Process then refuses every angle
// index.
CompoundProcessor::Cycle CompoundProcessor::cycle() const
{
    const int A = m_scParams.m_numAngles;
    const int S = m_scParams.m_numSideFrames;
    // At least one main angle, and no more frames than there are converters.
    if (A < 1 || A > maxAngles || S < 0 || S >= A)
        return {};
    const int M = A - S;
    return {A, M, M / 2};
}

int CompoundProcessor::GetBXAngle(int angle) const
{
    return compound::GetBXAngle(m_scParams, angle);
}

int CompoundProcessor::upsampleRepetitions(int density) const
{
    return compound::upsampleRepetitions(density, m_scParams.m_lineDensity);
}

int CompoundProcessor::upsampledLineDensity(int density) const
{
    return compound::upsampledLineDensity(density, m_scParams.m_lineDensity);
}

int CompoundProcessor::sideDensity(int angle) const
{
    // The first side frame sits at index main, directly after the main angles, and has its own
    // density; a second one takes the other.
    return angle == cycle().main ? m_scParams.m_xLineDensity1 : m_scParams.m_xLineDensity2;
}

// The count depends on the upsampled density, not the fired one; sideLinesOf shifts it back down
// to get the lines actually acquired.
int CompoundProcessor::sideLines(int angle) const
{
    const int density = upsampledLineDensity(sideDensity(angle));
    if (density <= 0)
        return 0;
    URect lines;
    sysutil::ConvertRect(m_scParams.m_imageRect, density, m_probe ? m_probe->m_numberOfElements : 128, lines);
    // right is the last line itself, hence the + 1.
    return lines.right - lines.left + 1;
}

int CompoundProcessor::frameGain(int angle) const
{
    // Gains go by index distance from the centre frame, capped at 4, and side frames follow the
    // same rule: with five main and two side frames the centre is 2, so frame 0 uses entry 2,
    // frame 5 entry 3 and frame 6 entry 4.
    return m_filterParams.m_frameGain[std::size_t(std::min(std::abs(angle - cycle().centre), 4))];
}

void CompoundProcessor::CompoundBlanking()
{
    std::array<std::uint16_t*, maxAngles> masks{};
    for (int i = 0; i < maxAngles; ++i)
        masks[std::size_t(i)] = m_masks[std::size_t(i)].data();
    // A copy, so that the checked counts limit the loops in BuildBlankingMasks to the planes held
    // here without altering the caller's settings.
    prmsScanConvertBxIq geometry = m_scParams;
    const Cycle cy = cycle();
    // A cycle the processor cannot hold gets no masks at all.
    geometry.m_numAngles = cy.angles;
    geometry.m_numSideFrames = cy.angles - cy.main;
    compound::BuildBlankingMasks(geometry, m_probe, m_width, m_height, masks.data(), m_masks[maxAngles].data());
}

void CompoundProcessor::CalcScanConversion()
{
    CompoundBlanking();
    // Makes filterMain set the enhancement up again with the line count a frame really yields,
    // which can be below the geometry's.
    m_cvSetupPending = 1;
    const Cycle cy = cycle();
    // Starts from the main geometry and is raised below by side frames with more lines, so that
    // one pair of buffers fits every angle.
    m_maxLines = m_probe ? m_scParams.GetNumLines(m_probe) : 0;
    if (m_probe)
        for (int i = 0; i < cy.angles; ++i) {
            prmsScanConvert geometry = m_scParams;
            // The same limited steering the blanking masks are built with; if the two differed, a
            // mask would no longer lie over its image.
            geometry.m_deviationAngle = compound::steeringOf(m_scParams, m_probe, i);
            if (i >= cy.main) {
                geometry.m_lineDensity = upsampledLineDensity(sideDensity(i));
                // Side lines are widened by Interpolate_8bit in sideLinesOf, not by the IQ
                // processor's RF interpolation.
                geometry.m_rfInterpolation = 0;
            }
            m_scanConverters[std::size_t(i)].CalcTables(m_probe, geometry, m_width, m_height);
            m_maxLines = std::max(m_maxLines, geometry.GetNumLines(m_probe));
        }
    sizeLineBuffers();
    std::fill(m_outImage.begin(), m_outImage.end(), 0);
    // With a filter change also pending, CalcFilters follows in CalcAll and does the setup through
    // ResetCV.
    if (!m_needFilter)
        setUpEnhancement();
    // Images converted with the old tables would otherwise be averaged with new ones until every
    // angle had been fired again.
    clearAngleImages();
}

void CompoundProcessor::CalcMapCompression()
{
    m_grayMap.Init(m_mapParams.m_gamma, m_mapParams.m_brightness, m_mapParams.m_contrast, m_mapParams.m_mapCenter,
                   m_mapParams.m_invert != 0);
}

// Stored angle images were made under the old filter settings, so they are dropped, not mixed with
// newly filtered frames.
void CompoundProcessor::CalcFilters()
{
    ResetCV();
    clearAngleImages();
}

void CompoundProcessor::ResetCV()
{
    if (m_filterParams.m_filterType == EnhanceOnLines)
        setUpEnhancement();
}

void CompoundProcessor::setUpEnhancement()
{
    // Without the kit there is nothing to set up, and each call would log a failure.
    if (!m_cvTool.IsValid() || !m_probe)
        return;
    m_cvTool.SetUpMultiFrameEnhance(m_filterParams.m_cvSettingIndex, m_scParams.GetNumSamples(),
                                    m_scParams.GetNumLines(m_probe), m_filterParams.m_cvSettingGopIndex);
}

void CompoundProcessor::clearAngleImages()
{
    for (auto& image : m_angleImages)
        std::fill(image.begin(), image.end(), 0);
    for (auto& image : m_maskedImages)
        std::fill(image.begin(), image.end(), 0);
}

// Called both from CalcScanConversion, when the line count changes, and from CalcAll, once the IQ
// delays are known. The size covers the widest frame plus the longer delay, or the IQ processor's
// own demand if that is larger.
void CompoundProcessor::sizeLineBuffers()
{
    const int samples = m_scParams.GetNumSamples();
    if (!m_probe || m_maxLines <= 0 || samples <= 0)
        return;
    const int r = m_scParams.m_rfInterpolation;
    const int acquired = r > 0 ? m_scParams.GetNumLines(m_probe) / (2 * r) : 0;
    const std::size_t overhang = std::size_t(std::max(m_iqProcessor.OutputDelay(), m_iqProcessor.XOutputDelay()));
    const std::size_t wanted = std::max(std::size_t(m_maxLines) * std::size_t(samples) + overhang,
                                        m_iqProcessor.OutputBytes(acquired));
    // Rounds up to a multiple of 16: 1000 becomes 1008.
    const std::size_t size = (wanted + 15) & ~std::size_t(15);
    // Only ever grown: a frame must not find a buffer shrunk under it.
    if (m_lines.size() < size)
        m_lines.resize(size, 0);
    if (m_lines2.size() < size)
        m_lines2.resize(size, 0);
}

// Reports the main geometry even if m_lines last held a side frame, whose line count can differ.
void CompoundProcessor::GetRawDataSize(int& lines, int& samples) const
{
    lines = m_scParams.GetNumLines(m_probe);
    samples = m_scParams.GetNumSamples();
}

const std::uint8_t* CompoundProcessor::GetAngleImage(int angle) const
{
    return angle >= 0 && angle < maxAngles ? m_angleImages[std::size_t(angle)].data() : nullptr;
}

const std::uint16_t* CompoundProcessor::GetMask(int index) const
{
    // The upper bound is inclusive, unlike in GetAngleImage: there is one more plane than angles,
    // holding the sum.
    return index >= 0 && index <= maxAngles ? m_masks[std::size_t(index)].data() : nullptr;
}

int CompoundProcessor::mainLines(const std::int16_t* rf)
{
    const int lines = m_scParams.GetNumLines(m_probe);
    const int samples = m_scParams.GetNumSamples();
    const int r = m_scParams.m_rfInterpolation;
    // Each fired line stands for 2 * r output lines: 256 lines at r = 2 need 64 acquired ones.
    // With r = 0 every line is fired.
    const int acquired = r > 0 ? lines / (2 * r) : lines;
    // Both sizes are checked before the IQ processor writes, as the settings may have changed
    // since the buffers were sized.
    if (lines <= 0 || std::size_t(lines) * std::size_t(samples) > m_lines.size() ||
        m_iqProcessor.OutputBytes(acquired) > m_lines.size())
        return -1;
    if (!m_iqProcessor.Process16Bits(rf, m_lines.data(), acquired, m_filterParams.m_accumulator, false))
        return -1;
    const int processed = r > 0 ? m_iqProcessor.InterpolatedLines(acquired) : lines;
    // The converter expects the geometry's lines; never more than were written.
    return std::min(processed, lines);
}

// Envelope lines go to m_lines2 first and are interpolated into m_lines, so that side frames end
// up in the same buffer as main frames and Process can grey-map either alike.
int CompoundProcessor::sideLinesOf(const std::int16_t* rf, int angle)
{
    const int samples = m_scParams.GetNumSamples();
    const int u = upsampleRepetitions(sideDensity(angle));
    const int lines = sideLines(angle);
    // Undoes the u doublings: 256 lines at u = 2 come from 64 fired ones.
    const int acquired = lines >> u;
    const std::size_t bytes = std::size_t(std::max(lines, 0)) * std::size_t(samples);
    if (acquired <= 0 || bytes > m_lines.size() ||
        std::size_t(acquired) * std::size_t(samples) + std::size_t(m_iqProcessor.XOutputDelay()) > m_lines2.size())
        return -1;
    if (!m_iqProcessor.Process16Bits(rf, m_lines2.data(), acquired, kSideAccumulate, true))
        return -1;
    CVectormath::Interpolate_8bit(m_lines.data(), m_lines2.data(), acquired, samples, u);
    // The interpolation widens at most four times; lines it did not reach
    // stay blank rather than show an older frame.
    const std::size_t filled = std::size_t(acquired << std::min(u, 2)) * std::size_t(samples);
    std::fill(m_lines.begin() + std::ptrdiff_t(filled), m_lines.begin() + std::ptrdiff_t(bytes), 0);
    return lines;
}

// Filters write to m_lines2 and leave their input in m_lines, so a filter that is off or fails
// falls back to the unfiltered lines.
const std::uint8_t* CompoundProcessor::filterMain(int lines, int samples)
{
    const prmsFilterBxIq& f = m_filterParams;
    if (f.m_filterType == EnhanceOnLines && m_cvTool.IsValid()) {
        // Deferred to the first frame after a geometry change because only now is the true line
        // count known.
        if (m_cvSetupPending) {
            m_cvTool.SetUpMultiFrameEnhance(f.m_cvSettingIndex, samples, lines, f.m_cvSettingGopIndex);
            m_cvSetupPending = 0;
        }
        return m_cvTool.Filter(m_lines.data(), m_lines2.data(), f.m_cvSettingIndex) ? m_lines2.data()
                                                                                    : m_lines.data();
    }
    if (f.m_filterType == SpeckleOnLines &&
        kvz::speckle::Apply(m_asrFilter, kvz::speckle::FromFilterB(f), m_lines.data(), m_lines2.data(), samples,
                            lines))
        return m_lines2.data();
    return m_lines.data();
}

const std::uint8_t* CompoundProcessor::prepareSide(int lines, int samples)
{
    const prmsFilterBxIq& f = m_filterParams;
    if (f.m_flagNeedle) {
        // A zero centre entry here switches the needle filter off, and the lines pass through
        // unchanged.
        if (f.m_asrWeightN[4] != 0 &&
            kvz::speckle::Apply(m_asrFilter, kvz::speckle::ForNeedle(f), m_lines.data(), m_lines2.data(), samples,
                                lines))
            return m_lines2.data();
        return m_lines.data();
    }
    // Without the needle view the steep frame's weak echoes are lifted four times.
    const std::size_t n = std::size_t(lines) * std::size_t(samples);
    // The product is computed as int and limited before narrowing: 60 becomes 240, while 70 would
    // be 280 and stays at 255 instead of wrapping to 24.
    for (std::size_t p = 0; p < n; ++p)
        m_lines2[p] = std::uint8_t(std::min(4 * m_lines[p], 255));
    return m_lines2.data();
}

bool CompoundProcessor::Process(const std::uint8_t* frame, int angle, bool noCompound)
{
    const Cycle cy = cycle();
    if (!frame || m_height % 4 != 0 || angle < 0 || angle >= cy.angles)
        return false;
    const int samples = m_scParams.GetNumSamples();
    // OutputSamples differs from the geometry's sample count when the IQ tables belong to other
    // settings; the line layout would then not match the converter.
    if (!m_probe || m_outImage.empty() || m_lines.empty() || samples <= 0 ||
        m_iqProcessor.OutputSamples() != samples)
        return false;
    const auto* rf = reinterpret_cast<const std::int16_t*>(frame);
    const bool main = angle < cy.main;
    const int lines = main ? mainLines(rf) : sideLinesOf(rf, angle);
    if (lines <= 0)
        return false;
    // Mapping is done in place and before the filters, so they work on grey values and GetRawData
    // returns mapped, unfiltered lines.
    m_grayMap.Apply(m_lines.data(), lines * samples);
    const std::uint8_t* input = main ? filterMain(lines, samples) : prepareSide(lines, samples);

    std::vector<std::uint8_t>& image = m_angleImages[std::size_t(angle)];
    // Registration may have shifted content outside the converted area.
    std::fill(image.begin(), image.end(), 0);
    m_scanConverters[std::size_t(angle)].ScanConvertBW(input, image.data(), samples, lines,
                                                       ScanConverter::Sharpness(m_filterParams.m_sharpenSC),
                                                       ScanConverter::InterpolationType(m_filterParams.m_bilinearSC));
    m_image = m_outImage.data();
    if (noCompound)
        return true;

    const int n = m_width * m_height;
    // Without compounding the current frame alone becomes the output, with its gain but without a
    // blanking mask.
    if (m_filterParams.m_compoundMethod == 0 || cy.angles <= 1) {
        // A negative gain is raised to 0 first, since the cast would turn -1 into 65535.
        unsigned short gain = static_cast<unsigned short>(std::max(frameGain(angle), 0));
        const unsigned char* source = image.data();
        if (gain != kUnitGain)
            CVectormath::MaskAverageWithDifferentDivisors(image.data(), &source, 1, n, &gain);
        std::memcpy(m_outImage.data(), image.data(), std::size_t(n));
        return true;
    }
    compound(angle);
    return true;
}

// Hands over writable pointers to the stored images, so a shift stays in an image until its angle
// is fired again.
bool CompoundProcessor::RegisterAngles(int current)
{
    std::array<std::uint8_t*, maxAngles> images{};
    for (int i = 0; i < maxAngles; ++i)
        images[std::size_t(i)] = m_angleImages[std::size_t(i)].data();
    m_registration.SetSearch(m_filterParams.m_lateralSearch, m_filterParams.m_axialSearch);
    return m_registration.RegisterAngles(images.data(), cycle().angles, current);
}

// Rebuilds the output from the latest image of every angle, not just the current one. Angles not
// fired since the last clearing are black and still take part with their gain.
void CompoundProcessor::compound(int current)
{
    const Cycle cy = cycle();
    // A failed registration leaves the images as they are; compounding goes on.
    if (m_filterParams.m_compoundMethod == 2 && m_filterParams.m_compoundLevel != kNoRegistrationLevel)
        RegisterAngles(current);
    const int n = m_width * m_height;
    std::array<const unsigned char*, maxAngles> sources{};
    std::array<unsigned short, maxAngles> gains{};
    for (int k = 0; k < cy.angles; ++k) {
        // Side frames take the centre frame's coverage.
        const std::uint16_t* mask = m_masks[std::size_t(k < cy.main ? k : cy.centre)].data();
        std::uint8_t* masked = m_maskedImages[std::size_t(k)].data();
        // The masked result goes to a separate buffer: masking the stored image itself would fade
        // its edges further with every frame until the angle is fired again.
        CVectormath::ApplyDivisorMask(masked, m_angleImages[std::size_t(k)].data(), mask, n);
        sources[std::size_t(k)] = masked;
        gains[std::size_t(k)] = static_cast<unsigned short>(std::max(frameGain(k), 0));
    }
    CVectormath::MaskAverageWithDifferentDivisors(m_outImage.data(), sources.data(), cy.angles, n, gains.data());
}
