#pragma once

#include "imgchain/CompoundProcessor.h"
#include "lumbo/CDisplay.h"
#include "lumbo/ImageGeometry.h"

#include <cstdint>
#include <vector>

class prmsRFIQ;

namespace lumbo {

// Spatially compounded B: frames steered at several angles, each frame's
// extra word naming its angle, compounded by one processor from the single
// cine block.
class CDisplayBX : public CDisplay {
public:
    CDisplayBX();
    ~CDisplayBX() override;

    bool Process() override;
    // Every frame of the batch in turn, each an angle of the compound image:
    // the board delivers a set of angles together.
    bool ProcessNext() override;
    bool SetDimensions(int width, int height) override;
    bool UpdateParams() override;
    bool Recalculate() override;
    bool GetImage(std::uint32_t** buffer) override;
    // The compounded grey image, before its tint.
    bool GetGreyImage(std::uint8_t** buffer) override;
    bool Initialize(const DisplayInfo& info, const KvzProbe* probe, CAssignedVariableCollection* variables) override;
    bool IsTimeStrip() override;
    void GetPixelCoordinates(int line, int sample, int* x, int* y, bool colourBox, int steer) override;
    bool GetUltrasoundCoordinates(int x, int y, int* line, int* sample, bool colourBox, int steer) override;
    bool GetROI(int x[4], int y[4]) override;
    bool GetHorizontalArcRect(URect* rect, bool colourBox, bool atTop, int depth) override;
    void GetMicronsPerPixel(int* x, int* y) override;
    // One full set of angles, so that a stored frame is replayed compounded.
    int GetPersistenceFrames() override;

    const CompoundProcessor& GetProcessor() const { return m_compoundProcessor; }
    const std::int32_t* GetChromaTable() const { return m_chromaTable; }

    static IntParamTable<prmsFilterBxIq> FilterTable();
    static IntParamTable<prmsScanConvertBxIq> ScanTable();
    static IntParamTable<prmsRFIQ> RfIqTable();

protected:
    // One frame through the processor at its steering-angle index.
    virtual bool ProcessFrame(const std::uint8_t* frame, int angle);

private:
    // The frame at the first block's place copied into m_frameCopy under the
    // block's lock (m_frames[0] taken anew when it was written over); false
    // without a frame there. With a first block.
    bool TakeFrameCopy();
    prmsScanConvertBxIq ScanRecord() const;
    void LoadChromaTable();

    int m_zoom = 100;
    // Read with the settings; the layout zooms with it.
    ImageGeometry::ModeZoom m_modeZoom;
    CompoundProcessor m_compoundProcessor;
    int m_chroma = 0;
    int m_saturation = 0;
    int m_hue = 0;
    std::int32_t m_chromaTable[256] = {};
    std::vector<std::uint8_t> m_frameCopy;
};

} // namespace lumbo
