/*
 * Blends opto-acoustic frames over a grey B image and holds the settings exchanged with the
 * controller link. Callers write frames and opacities straight into the buffers behind the
 * getters, then call the merge for that kind of frame. The combined image carries an opacity in
 * each pixel, while the haemoglobin and oxygenation merges take it from the shared colour tables,
 * so the opacity buffers have to be loaded into those tables before such a merge can show them.
 */
#include "imgchain/OAProcessor.h"

#include "imgchain/ColorMap.h"
#include "imgchain/prmsOA.h"
#include "optoacoustic/Optoacoustic.h"
#include "platform/CodePage.h"
#include "platform/OaLink.h"
#include "sysutil/KvzProbe.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr unsigned kInitialPixels = 448000;

// One channel of a colour blended over the grey level g with opacity a.
std::int32_t blend(int colour, int a, int g)
{
    // Opacity 0 gives the grey level and 255 the colour; colour 200 over grey 100 at opacity 51
    // gives (204 * 100 + 200 * 51) / 255 = 120.
    return ((255 - a) * g + colour * a) / 255;
}

std::int32_t blendPixel(const RGBQUAD& c, int a, int g)
{
    // Inputs from 0 to 255 keep each blended channel within its own byte, so the shifted parts
    // cannot overlap and the top byte stays 0.
    return blend(c.rgbRed, a, g) << 16 | blend(c.rgbGreen, a, g) << 8 | blend(c.rgbBlue, a, g);
}

int greyLevel(const std::int32_t* palette, unsigned char b)
{
    // Only the lowest byte of the entry counts, which is the grey level as long as the palette's
    // channels are equal.
    return palette[b] & 0xFF;
}

void loadOpacity(RGBQUAD* table, const MemoryBlock& alpha)
{
    // A block shorter than the table is refused as a whole, so a table is never loaded in part.
    // Only the reserved byte of an entry changes; its colour stays.
    if (!table || !alpha.Ptr() || alpha.GetSize() < unsigned(Optoacoustic::kColorTableSize))
        return;
    for (int i = 0; i < Optoacoustic::kColorTableSize; ++i)
        table[i].rgbReserved = alpha.Ptr()[i];
}
} // namespace

OAProcessor::OAProcessor()
{
    allocateBuffers(kInitialPixels);
}

OAProcessor::~OAProcessor() = default;

bool OAProcessor::allocateBuffers(unsigned pixels)
{
    bool ok = true;
    // Sizes are in bytes. Alloc stands before ok in each condition, so one failure does not keep
    // the later blocks from being allocated.
    for (MemoryBlock* block : {&m_imageBWShortWL, &m_imageBWLongWL, &m_imageHemoglobin, &m_imageOxygenation})
        ok = block->Alloc(pixels * 2, 0) != nullptr && ok;
    ok = m_imageCombined.Alloc(pixels * 4, 0) != nullptr && ok;
    ok = m_alphaRelative.Alloc(AlphaChannelSize, 0) != nullptr && ok;
    ok = m_alphaTotal.Alloc(AlphaChannelSize, 0) != nullptr && ok;
    return ok;
}

bool OAProcessor::SetImageDimensions(int width, int height)
{
    if (!ImageProcessor::SetImageDimensions(width, height))
        return false;
    allocateBuffers(unsigned(width) * unsigned(height));
    return true;
}

int OAProcessor::pixelCount() const
{
    return m_width * m_height;
}

void OAProcessor::CalcAll()
{
    if (m_needMapCompression)
        CalcMapCompression();
    ImageProcessor::CalcAll();
}

void OAProcessor::CalcMapCompression()
{
    m_gammaMap.Init(m_mapParams.m_gamma, m_mapParams.m_brightness, m_mapParams.m_contrast,
                    m_mapParams.m_mapCenter, m_mapParams.m_invert != 0);
}

// Only records the parameters. Process() goes on using the previous gamma map until
// CalcMapCompression() has run.
void OAProcessor::SetMapCompressionParams(const prmsMapB& params)
{
    TakeRecord(m_mapParams, params, m_needMapCompression);
}

void OAProcessor::SetOAParams(const prmsOA& params)
{
    m_oaParams.setting = params.m_probeId;
    // Without a probe the name from an earlier call stays in the block.
    if (m_probe) {
        // Exactly 48 bytes, zero-padded; a 48-character name has no terminator.
        const std::string name = platform::wideToCp1252(m_probe->getName());
        std::memset(m_oaParams.probeName, 0, sizeof m_oaParams.probeName);
        std::memcpy(m_oaParams.probeName, name.data(), std::min(name.size(), sizeof m_oaParams.probeName));
    }
    // GetOAParams() reads these values back by index, so both lists must keep the same order; the
    // origin, for example, is at 4 and 5.
    const std::int32_t values[10] = {params.m_imageWidth,    params.m_imageHeight, params.m_microns.x,
                                     params.m_microns.y,     params.m_origin.x,    params.m_origin.y,
                                     params.m_soundVelocity, params.m_focusHeight, params.m_focusDepth,
                                     params.m_gain};
    std::copy(std::begin(values), std::end(values), m_oaParams.settings);
    // Only the low 16 bits are kept. Code 0x9000 is stored as -28672, and the cast to unsigned in
    // GetOAParams() turns it back into 36864, which is 0x9000.
    m_oaParams.shortSetting = std::int16_t(std::uint16_t(params.m_layoutCode & 0xFFFF));
    m_oaParams.lastSetting = params.m_depthMm;
    if (COALink* link = COALink::getInstance())
        link->setParams(&m_oaParams);
}

void OAProcessor::GetOAParams(prmsOA& out) const
{
    // Without a link the caller's record stays as it was. With one, the values still come from the
    // stored block and not from a query.
    if (!COALink::getInstance())
        return;
    const std::int32_t* s = m_oaParams.settings;
    out.m_probeId = m_oaParams.setting;
    out.m_imageWidth = s[0];
    out.m_imageHeight = s[1];
    out.m_microns = UPoint(s[2], s[3]);
    out.m_origin = UPoint(s[4], s[5]);
    out.m_soundVelocity = s[6];
    out.m_focusHeight = s[7];
    out.m_focusDepth = s[8];
    out.m_gain = s[9];
    out.m_layoutCode = std::uint16_t(m_oaParams.shortSetting);
    out.m_depthMm = m_oaParams.lastSetting;
}

short* OAProcessor::GetOAImageColorHemoglobin() const
{
    return reinterpret_cast<short*>(m_imageHemoglobin.Ptr());
}

short* OAProcessor::GetOAImageColorOxygenation() const
{
    return reinterpret_cast<short*>(m_imageOxygenation.Ptr());
}

// Copies the opacities as they are now; later writes to the buffer have no effect on the table
// until this is called again.
void OAProcessor::SetOAAlphaChannelRelative()
{
    loadOpacity(Optoacoustic::getOAColorTableOX(), m_alphaRelative);
}

void OAProcessor::SetOAAlphaChannelTotal()
{
    loadOpacity(Optoacoustic::getOAColorTableHG(), m_alphaTotal);
}

RGBQUAD* OAProcessor::GetOATableHG() const
{
    return Optoacoustic::getOAColorTableHG();
}

RGBQUAD* OAProcessor::GetOATableOX() const
{
    return Optoacoustic::getOAColorTableOX();
}

void OAProcessor::ClearImageBuffers()
{
    // This empties the opacity buffers too, but opacities already loaded into the shared tables
    // stay there.
    for (MemoryBlock* block : {&m_imageBWShortWL, &m_imageBWLongWL, &m_imageHemoglobin, &m_imageOxygenation,
                               &m_imageCombined, &m_alphaRelative, &m_alphaTotal})
        block->Clear(0);
}

bool OAProcessor::MergeToXRGBBW(int flags, std::int32_t* out, const std::int32_t* palette,
                                const unsigned char* /*extra*/, int count) const
{
    // Both bits have to be set for the short wavelength; 0x001 or 0x100 alone picks the long one.
    const MemoryBlock& source = (flags & 0x101) == 0x101 ? m_imageBWShortWL : m_imageBWLongWL;
    if (!out || !palette || !source.Ptr())
        return false;
    // One source byte is read for each pixel, so the size in bytes is the limit.
    const int n = std::min<long long>(count, source.GetSize());
    // The multiplication repeats the byte in all three channels: 0x40 becomes 0x404040.
    for (int i = 0; i < n; ++i)
        out[i] = std::int32_t(source.Ptr()[i]) * 0x010101;
    return true;
}

bool OAProcessor::MergeToXRGBOACombined(int /*mode*/, const unsigned char* bImage, std::int32_t* out,
                                        const std::int32_t* palette, const ColorMap& /*map*/,
                                        const unsigned char* /*extra*/) const
{
    const unsigned char* combined = m_imageCombined.Ptr();
    if (!bImage || !out || !palette || !combined)
        return false;
    const int n = std::min<long long>(pixelCount(), m_imageCombined.GetSize() / 4);
    for (int i = 0; i < n; ++i) {
        const unsigned char* c = combined + 4 * i;
        // RGBQUAD starts with blue, so the four bytes of a combined pixel are blue, green, red and
        // opacity.
        out[i] = blendPixel(RGBQUAD{c[0], c[1], c[2], c[3]}, c[3], greyLevel(palette, bImage[i]));
    }
    return true;
}

bool OAProcessor::MergeToXRGBOA_HG_OX(int mode, const unsigned char* bImage, std::int32_t* out,
                                      const std::int32_t* palette, const ColorMap& map,
                                      const unsigned char* /*extra*/) const
{
    if (!bImage || !out || !palette || map.height() != 256)
        return false;
    const MemoryBlock* image = nullptr;
    const RGBQUAD* table = nullptr;
    if (mode & 8) {
        image = &m_imageHemoglobin;
        table = Optoacoustic::getOAColorTableHG();
    } else if (mode & 4) {
        image = &m_imageOxygenation;
        table = Optoacoustic::getOAColorTableOX();
    }
    // A mode with neither bit has chosen no image and ends here, before anything is written.
    if (!image || !image->Ptr() || !table)
        return false;
    const auto* values = reinterpret_cast<const std::int16_t*>(image->Ptr());
    const int n = std::min<long long>(pixelCount(), image->GetSize() / 2);
    for (int i = 0; i < n; ++i) {
        // The sign is dropped, so -300 and 300 share entry 300 if the table reaches that far, and
        // larger values take the last entry. Widening to int first lets -32768 become 32768
        // without overflow.
        const int k = std::min(std::abs(int(values[i])), Optoacoustic::kColorTableSize - 1);
        out[i] = blendPixel(table[k], table[k].rgbReserved, greyLevel(palette, bImage[i]));
    }
    return true;
}

bool OAProcessor::Process(unsigned char* data, int length, int mode)
{
    if (data && length > 0 && mode == 8)
        m_gammaMap.Apply(data, length);
    return false;
}
