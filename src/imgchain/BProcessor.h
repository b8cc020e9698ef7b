#pragma once

#include "adaptfilt/ASRFilter.h"
#include "imgchain/CVEnhanceFilter.h"
#include "imgchain/GammaMap.h"
#include "imgchain/IQProcessor.h"
#include "imgchain/ImageProcessor.h"
#include "imgchain/PersistenceFilter.h"
#include "imgchain/ScanConverter.h"
#include "imgchain/prmsFilterB.h"
#include "imgchain/prmsMapB.h"
#include "imgchain/prmsScanConvert.h"
#include "sysutil/MemoryBlock.h"

#include <cstdint>
#include <memory>
#include <utility>

class HelperThread;

// The B-mode image road: RF lines to envelope lines, grey map, an optional
// speckle or enhancement filter on the lines, scan conversion, an optional
// filter on the image, persistence, and one RF line for the trace overlay.
// Buffers are sized when settings change; a frame allocates nothing.
class BProcessor : public ImageProcessor {
public:
    enum FilterType : int {
        NoFilter = 0,
        SpeckleOnLines = 1,
        EnhanceOnLines = 2,
        EnhanceOnImage = 3,
        SpeckleOnImage = 4,
    };

    BProcessor();
    ~BProcessor() override;
    BProcessor(const BProcessor&) = delete;
    BProcessor& operator=(const BProcessor&) = delete;

    void SetScParams(const prmsScanConvert& params) { TakeRecord(m_scParams, params, m_needScanConversion); }
    void GetScParams(prmsScanConvert& params) const { params = m_scParams; }
    void SetFilterParams(const prmsFilterB& params) { TakeRecord(m_filterParams, params, m_needFilter); }
    void GetFilterParams(prmsFilterB& params) const { params = m_filterParams; }
    void SetMapCompressionParams(const prmsMapB& params) { TakeRecord(m_mapParams, params, m_needMapCompression); }
    void GetMapCompressionParams(prmsMapB& params) const { params = m_mapParams; }
    void SetRfIqParams(const prmsRFIQ& params) { m_iqProcessor.SetRfIqParams(params); }
    void GetRfIqParams(prmsRFIQ& params) const { m_iqProcessor.GetRfIqParams(params); }

    bool SetImageDimensions(int width, int height) override;
    void ForceAllCalcs();
    void CalcAll() override;
    // frame: the RF lines as 16-bit values. False, with every output as it
    // was, for a null frame, an output height not a multiple of 4, no probe,
    // or settings not yet calculated (or lost to a failed allocation).
    bool Process(const std::uint8_t* frame);

    // Shares the envelope detection, grey map, scan conversion and merge of
    // large frames with a second thread, started at the first such frame.
    void UseHelperThread(bool use);

    const std::uint8_t* GetImage() const { return m_outImage.Ptr(); }
    // Non-zero where the image shows echoes: the sector its lines and
    // samples cover. Null until the tables are built for the image's size.
    const std::uint8_t* GetImageMask() const { return m_scanConverter.MaskFor(m_width, m_height); }
    const std::uint8_t* GetRawData() const { return m_rawLines.Ptr(); }
    void GetRawDataSize(int& lines, int& samples) const;
    std::pair<const std::int16_t*, int> GetRfDrawLine() const;
    void ResetCV();

    const PersistenceFilter& Persistence() const { return *m_persist; }
    const CVEnhanceFilterTool& EnhanceTool() const { return m_cvTool; }

protected:
    virtual void CalcScanConversion();
    virtual void CalcFilters();
    virtual void CalcMapCompression();

private:
    void sizeLineBuffers();
    void storeRfTrace(const std::int16_t* frame, int frameLines);
    // The line or image filter of the settings from input into output;
    // false when it produced nothing, so the input goes on unfiltered.
    bool speckleFilter(const std::uint8_t* input, std::uint8_t* output, int width, int height);
    bool filterLines(const std::uint8_t* input, std::uint8_t* output, int samples, int lines);
    void filterImage();
    void speckleFilterImage();

    prmsScanConvert m_scParams;
    prmsMapB m_mapParams;
    prmsFilterB m_filterParams;
    IQProcessor m_iqProcessor;
    std::unique_ptr<HelperThread> m_helperThread;
    ScanConverter m_scanConverter;
    std::unique_ptr<PersistenceFilter> m_persist;
    MemoryBlock m_rawLines;
    MemoryBlock m_filteredLines;
    MemoryBlock m_rfLine;
    MemoryBlock m_outImage;
    // The image filters' work images, kept from frame to frame.
    MemoryBlock m_workImage;
    MemoryBlock m_workImage2;
    GammaMap m_grayMap;
    int m_cvSetupPending = 1;
    int m_scBounds[4] = {0, 0, 0, 0};
    ASRFilter m_asrFilter;
    CVEnhanceFilterTool m_cvTool;
};
