#pragma once

#include "imgchain/GammaMap.h"
#include "imgchain/ImageProcessor.h"
#include "imgchain/prmsMapB.h"
#include "platform/OaLinkRecords.h"
#include "sysutil/MemoryBlock.h"

#include <cstdint>

class ColorMap;
class prmsOA;

// The image store and compositor of the opto-acoustic displays. The display
// copies each laser frame into the buffer of its kind and asks for the
// matching merge over the grey B image; the processor also keeps the
// settings block of the opto-acoustic controller and loads the opacity
// channels of the manager's two shared colour tables.
class OAProcessor : public ImageProcessor {
public:
    static constexpr unsigned AlphaChannelSize = 8192;

    OAProcessor();
    ~OAProcessor() override;

    // The four 16-bit images become width x height x 2 bytes, the combined
    // image width x height x 4, all cleared.
    bool SetImageDimensions(int width, int height) override;
    void CalcAll() override;
    virtual void CalcMapCompression();

    void SetMapCompressionParams(const prmsMapB& params);
    // Fills the controller's block and sends it when a controller exists.
    void SetOAParams(const prmsOA& params);
    // Reads the block back, only while a controller exists.
    void GetOAParams(prmsOA& out) const;

    unsigned char* GetOAImageBWShortWL() const { return m_imageBWShortWL.Ptr(); }
    unsigned char* GetOAImageBWLongWL() const { return m_imageBWLongWL.Ptr(); }
    unsigned char* GetOAImageColorCombined() const { return m_imageCombined.Ptr(); }
    short* GetOAImageColorHemoglobin() const;
    short* GetOAImageColorOxygenation() const;
    unsigned char* GetOAAlphaChannelRelative() const { return m_alphaRelative.Ptr(); }
    unsigned char* GetOAAlphaChannelTotal() const { return m_alphaTotal.Ptr(); }
    unsigned OAAlphaChannelRelativeSize() const { return m_alphaRelative.GetSize(); }
    unsigned OAAlphaChannelTotalSize() const { return m_alphaTotal.GetSize(); }

    // Load the opacity buffers into the shared colour tables: relative into
    // the oxygenation table, total into the haemoglobin table.
    void SetOAAlphaChannelRelative();
    void SetOAAlphaChannelTotal();
    RGBQUAD* GetOATableHG() const;
    RGBQUAD* GetOATableOX() const;

    void ClearImageBuffers();

    // Grey image of one wavelength into XRGB: (flags & 0x101) == 0x101 picks
    // the short wavelength. At most the source buffer's pixels are written.
    bool MergeToXRGBBW(int flags, std::int32_t* out, const std::int32_t* palette, const unsigned char* extra,
                       int count) const;
    bool MergeToXRGBOACombined(int mode, const unsigned char* bImage, std::int32_t* out,
                               const std::int32_t* palette, const ColorMap& map,
                               const unsigned char* extra) const;
    // Mode bit 8 blends the haemoglobin image, else bit 4 the oxygenation
    // image, through the matching colour table.
    bool MergeToXRGBOA_HG_OX(int mode, const unsigned char* bImage, std::int32_t* out,
                             const std::int32_t* palette, const ColorMap& map,
                             const unsigned char* extra) const;

    // Maps B data in place in mode 8. Always false: the caller keeps its
    // own image.
    bool Process(unsigned char* data, int length, int mode);

private:
    bool allocateBuffers(unsigned pixels);
    int pixelCount() const;

    prmsMapB m_mapParams;
    OAParams m_oaParams;
    MemoryBlock m_imageBWShortWL;
    MemoryBlock m_imageBWLongWL;
    MemoryBlock m_imageHemoglobin;
    MemoryBlock m_imageOxygenation;
    MemoryBlock m_imageCombined;
    MemoryBlock m_alphaRelative;
    MemoryBlock m_alphaTotal;
    GammaMap m_gammaMap;
};
