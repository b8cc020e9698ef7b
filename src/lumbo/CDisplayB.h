#pragma once

#include "imgchain/BProcessor.h"
#include "imgchain/ColorMap.h"
#include "imgchain/ColorProcessor.h"
#include "lumbo/CDisplay.h"
#include "lumbo/ImageGeometry.h"

#include <cstdint>

class prmsColorDoppler;
class prmsColorThresholds;
class prmsFilterColor;
class prmsRFIQ;

namespace lumbo {

// B mode with an optional colour Doppler overlay: the first cine block
// carries the B data, the second the colour data.
class CDisplayB : public CDisplay {
public:
    CDisplayB();
    ~CDisplayB() override;

    bool Process() override;
    bool SetDimensions(int width, int height) override;
    bool UpdateParams() override;
    bool Recalculate() override;
    bool GetImage(std::uint32_t** buffer) override;
    bool Initialize(const DisplayInfo& info, const KvzProbe* probe, CAssignedVariableCollection* variables) override;
    bool IsTimeStrip() override;
    void GetPixelCoordinates(int line, int sample, int* x, int* y, bool colourBox, int steer) override;
    bool GetUltrasoundCoordinates(int x, int y, int* line, int* sample, bool colourBox, int steer) override;
    bool GetROI(int x[4], int y[4]) override;
    bool GetHorizontalArcRect(URect* rect, bool colourBox, bool atTop, int depth) override;
    void GetMicronsPerPixel(int* x, int* y) override;
    bool GetDepthRows(int line, int steer, double& micronsPerRow, double& faceRow) override;
    int GetPersistenceFrames() override;

    bool GetBImage(std::uint8_t** buffer, bool copy);
    bool GetGreyImage(std::uint8_t** buffer) override { return GetBImage(buffer, true); }
    bool GetBRawData(std::uint8_t** buffer, bool copy);
    bool GetBRawDataSize(int* width, int* height);
    bool GetColorBox(int x[4], int y[4]);
    bool GetNewColorBox(int x, int y, URect* box, bool fit);
    bool GetColorData(std::uint8_t** buffer, bool yImage, bool flag, bool copy);
    bool GetColorVV(std::uint8_t** buffer);
    bool GetColorImage(std::uint32_t** buffer);
    bool GetColorImageOnly(std::uint32_t** buffer);
    // 256 XRGB entries, one per row of the display's 32 x 256 map (every
    // column of a row gets the row's entry); shown until the next parameter
    // update.
    bool ImportColorMap(const std::uint32_t* values);
    void LoadColorMaps();

    bool IsColorOn() const { return m_colorOn; }
    const ColorMap& GetColorMap() const { return m_colorMap; }
    const BProcessor& GetBProcessor() const { return m_bProcessor; }
    const ColorProcessor& GetColorProcessor() const { return m_colorProcessor; }

    static IntParamTable<prmsScanConvert> ScanTable();
    static IntParamTable<prmsFilterB> FilterTable();
    static IntParamTable<prmsRFIQ> RfIqTable();
    static IntParamTable<prmsScanConvert> ColorScanTable();
    static IntParamTable<prmsFilterColor> ColorFilterTable();
    static IntParamTable<prmsColorDoppler> ColorDopplerTable();
    static IntParamTable<prmsColorThresholds> ColorThresholdTable();

private:
    void UpdateBParams();
    void UpdateColorParams();
    bool CopyImage(const std::uint8_t* image, std::uint8_t** buffer, bool copy) const;

    bool m_colorOn = false;
    int m_zoom = 100;
    // Read with the settings; the layout zooms with it.
    ImageGeometry::ModeZoom m_modeZoom;
    int m_colorInvert = 0;
    int m_colorBaseline = 0;
    ColorMap m_colorMap;
    BProcessor m_bProcessor;
    ColorProcessor m_colorProcessor;
    bool m_directionalPower = false;
    bool m_velocityVariance = false;
    int m_colorMapId = 0;
    int m_powerMapId = 0;
    // Read with the other ids; the Doppler modes that would show them
    // (tissue and flow) show the velocity maps as well.
    int m_tdiMapId = 0;
    int m_flowMapId = 0;
    int m_lineDensity = 0;
    int m_chroma = 0;
    int m_saturation = 0;
    int m_hue = 0;
    std::int32_t m_chromaTable[256] = {};
};

} // namespace lumbo
