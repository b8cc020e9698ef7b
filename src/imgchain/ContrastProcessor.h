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

// The contrast-imaging road: the B-mode chain without line filters, plus a
// maximum-intensity projection over time in which every sample keeps the
// brightest value it has had, fading by a percentage per frame.
class ContrastProcessor : public ImageProcessor {
public:
    ContrastProcessor();
    ~ContrastProcessor() override;
    ContrastProcessor(const ContrastProcessor&) = delete;
    ContrastProcessor& operator=(const ContrastProcessor&) = delete;

    void SetScParams(const prmsScanConvert& params) { TakeRecord(m_scParams, params, m_needScanConversion); }
    void GetScParams(prmsScanConvert& params) const { params = m_scParams; }
    void SetFilterParams(const prmsFilterB& params) { TakeRecord(m_filterParams, params, m_needFilter); }
    void GetFilterParams(prmsFilterB& params) const { params = m_filterParams; }
    void SetMapCompressionParams(const prmsMapB& params) { TakeRecord(m_mapParams, params, m_needMapCompression); }
    void GetMapCompressionParams(prmsMapB& params) const { params = m_mapParams; }
    void SetRfIqParams(const prmsRFIQ& params) { m_iqProcessor.SetRfIqParams(params); }
    void GetRfIqParams(prmsRFIQ& params) const { m_iqProcessor.GetRfIqParams(params); }
    // The fade in percent per frame; below 1 the projection is off. Above
    // 100 the held values grow, limited to 255.
    void SetContrastParams(int percent) { m_mipPercent = percent; }
    int GetContrastParams() const { return m_mipPercent; }

    bool SetImageDimensions(int width, int height) override;
    void ForceAllCalcs();
    void CalcAll() override;
    // False, writing nothing, for a null frame, an output height not a
    // multiple of 4, no probe, or before the first CalcAll with a probe.
    bool Process(const std::uint8_t* frame);
    void ResetCV();

    const std::uint8_t* GetImage() const { return m_outputImage.Ptr(); }
    const std::uint8_t* GetRawData() const { return m_lineBuffers[0].Ptr(); }
    void GetRawDataSize(int& lines, int& samples) const;

protected:
    virtual void CalcScanConversion();
    virtual void CalcFilters();
    virtual void CalcMapCompression();
    // False, writing nothing, when a buffer is missing.
    bool applyMIP(const std::uint8_t* lines, std::uint8_t* mipImage, int numLines, int numSamples);

private:
    prmsScanConvert m_scParams;
    prmsMapB m_mapParams;
    prmsFilterB m_filterParams;
    IQProcessor m_iqProcessor;
    ScanConverter m_scanConverter;
    std::unique_ptr<PersistenceFilter> m_persist;
    MemoryBlock m_lineBuffers[2];
    MemoryBlock m_mipImage;
    MemoryBlock m_outputImage;
    MemoryBlock m_mipHistory;
    GammaMap m_grayMap;
    ASRFilter m_asrFilter;
    CVEnhanceFilterTool m_enhanceTool;
    int m_mipPercent = 0;
};
