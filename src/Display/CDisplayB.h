#pragma once

#include "Display/CDisplay.h"
#include "imgchain/AnatMProcessor.h"
#include "imgchain/BProcessor.h"
#include "imgchain/ColorMap.h"
#include "imgchain/ColorProcessor.h"
#include "imgchain/prmsColorDoppler.h"
#include "imgchain/prmsColorThresholds.h"
#include "imgchain/prmsFilterColor.h"
#include "imgchain/prmsRFIQ.h"
#include "sysutil/UPoint.h"

#include <cstdint>
#include <vector>

class CThreeDBase;

// The B-mode display and the base of every display that shows a B image
// with something over it. Per frame it runs the B chain, the colour chain
// and the anatomical M sampler and merges their images into the display's
// pixels; on every settings change it rebuilds the processors' records
// from its variables, and the colour table, maps and masks when theirs
// changed.
class CDisplayB : public CDisplay {
public:
    CDisplayB();
    ~CDisplayB() override;

    int GetPersistence() override;
    void Draw(CDC* dc) override;
    bool ProcessFrame(int frame, bool persistence, bool remember, bool fourth) override;
    void Process() override;
    bool MergesOffScreen() const override { return true; }
    void GetVariablesToAssign(std::vector<varAssignments>& assignments) override;
    bool Init() override;
    bool CopyInit(CDisplay* other) override;
    bool SendSecondaryImages(bool flag) override;
    bool ProcessCineStore(int, int frame, int pending, int) override;
    // The corners of the B image rectangle (or the colour box) in pixels:
    // top left, top right, bottom left, bottom right.
    virtual void GetROI(UPoint& p1, UPoint& p2, UPoint& p3, UPoint& p4, bool color);
    void GetMicronsPP(int& x, int& y) override;
    bool InjectImage(unsigned char* pixels, int width, int height) override;
    void GetRawDims(uData kind, int& width, int& height, int& bits) override;
    void OnCineRecordDone() override;
    CDisplayData GetData(uData kind, int& frameId) override;

    // Micrometres between two samples; with both 0, the depth of the image.
    virtual int GetSampleDistance(int a, int b);
    virtual void GetRawDataDimensions(int& lines, int& samples);
    // Linear probes: start 0 and the width in micrometres; others: the
    // radius in millimetres and the sector in degrees. 0 and 0 without a probe.
    virtual void GetFrameGeometry(float& start, float& extent);
    virtual int GetLineDensity() { return m_lineDensity; }

    CRect Get3dRoi();
    CRect Get3dRoiRaw();
    // Borrowed; null detaches.
    void Set3DViewer(CThreeDBase* viewer) { m_3DViewer = viewer; }
    // Borrowed; receives one anatomical M line per B frame id.
    void SetAnatMCineBlock(CineBlock* block);

    // Nearest-neighbour resize of bits-per-pixel images into out (dstW ×
    // dstH pixels, zero where no source pixel lands).
    static void resizeImgNearest(const unsigned char* src, int srcW, int srcH, std::vector<unsigned char>& out,
                                 int dstW, int dstH, int bits);

protected:
    void UpdateDisplay(bool force) override;
    void OnRemoveCineBlocks() override { m_anatMCineBlock = nullptr; }
    CRect GetColorRectInPixels() override { return m_colorRectInPixels; }
    virtual void CreateMaps();

    void Init(CDisplayB* source);
    // Gives to the records of from, and the probe, then recalculates.
    static void TakeRecords(BProcessor& to, const BProcessor& from, const KvzProbe* probe);
    static void TakeRecords(ColorProcessor& to, const ColorProcessor& from, const KvzProbe* probe);
    bool CreateMask();
    bool CreateMaskForBImg();

    BProcessor m_bProcessor;
    ColorProcessor m_colorProcessor;
    AnatMProcessor m_anatMProcessor;
    MemoryBlock m_colorMask;
    MemoryBlock m_imageMask;
    CBitmap m_flipBitmap;
    int m_chroma = 0;
    int m_saturation = 0;
    int m_hue = 0;
    std::int32_t m_colorTable[256] = {};
    ColorMap m_colorMap;
    bool m_directionalPower = false;
    bool m_velocityVariance = false;
    int m_colorMapId = 0;
    int m_powerMapId = 0;
    int m_tdiMapId = 0;
    int m_bflowMapId = 0;
    int m_colorInvert = 0;
    int m_colorBaseline = 0;
    CThreeDBase* m_3DViewer = nullptr;
    CRect m_3dRoi;
    CRect m_4dRoiRaw;
    CRect m_colorRectInPixels;
    int m_lineDensity = 0;
    bool m_bOnly = false;
    bool m_wasFrozen = false;
    bool m_anatMActive = false;
    CineBlock* m_anatMCineBlock = nullptr;
    int m_anatMLastFrame = -1;
    const unsigned char* m_lastSecondaryImage = nullptr;
    std::vector<unsigned char> m_velocityVarianceBuffer;
    std::vector<unsigned char> m_injectBuffer;
    MemoryBlock m_backBuffer;
    // Held through Draw: the drawing thread, the flow pass and a repaint
    // share the bitmaps and the overlay state it reads.
    std::mutex m_drawMutex;
    int m_rfSamples = 0;

private:
    struct SettingsChange {
        bool maps = false;
        bool colourGeometry = false;
        bool anatMGeometry = false;
    };
    // The B records from the variables; the horizontal shift of HD zoom.
    int FillBRecords(prmsScanConvert& sc, prmsFilterB& filter, prmsMapB& map, prmsRFIQ& rfiq, int mode,
                     SettingsChange& change);
    void FillColourRecords(const prmsScanConvert& bScan, int colourMode, int zoomShift, int mode,
                           SettingsChange& change);
    void SetUpAnatMBlock();
    bool ProcessFlow(std::int32_t* pixels);
    // True when the pixels were written.
    bool MergeColour(std::int32_t* pixels);
    // The image the next merge writes, sized as the shown one.
    std::int32_t* BackPixels();
    // The merged image becomes the shown one, under the image lock.
    void ShowMerged();
    void WriteAnatMLines();
    void DrawRfOverlay(CDC* target, int width, int height);
    // The pixels Draw shows: the injected image when it fits, else the buffer.
    const unsigned char* ShownPixels() const;
    bool ColourShown() const { return m_colorOn && m_colorVisible != 0; }
    int ProbeElements() const;
};
