#pragma once

#include "Measurements/CIMTEngine.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/CRectRenderer.h"
#include "Measurements/RectGeometry.h"

// Intima-media thickness of a vessel wall inside a rectangle spanned by two
// corner calipers; one class serves the lower wall and the upper wall. All
// such tools measure on one image that the B displays hand over.
class CIMTMmt : public CMeasurement {
public:
    explicit CIMTMmt(bool lowerWall);
    CIMTMmt(const CIMTMmt& other);
    CIMTMmt& operator=(const CIMTMmt&) = delete;
    ~CIMTMmt() override = default;

    void Move(const UPoint& point) override;
    void Draw(CDC* dc, bool mask) override;
    void Trigger() override;
    void Finish() override;
    void GetItems(std::vector<CToolItem>& items) const override;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    using CMeasurement::GetDisplays;
    bool IsComplete() const override { return GetCaliperCount() >= 2; }

    virtual void SetDimensionToEngine();

    // The pointers stay owned by the display that hands them over.
    static void SetIMTInputData(const unsigned char* data, int width, int height);
    // Null clears the mask.
    static void SetInputDataMask(const unsigned char* mask);

    const CIMTEngine& engine() const { return m_imtEngine; }

    // Read by the displays' tests to see what they handed over.
    static const unsigned char* m_data;
    static int m_width;
    static int m_height;
    static const unsigned char* m_mask;

protected:
    void CalcValue() override;
    const char* GetToolStringID() const override;

private:
    RectGeometry m_rectGeometry;
    CRectRenderer m_rectRenderer;
    CIMTEngine m_imtEngine;
    bool m_lowerWall;
};

void RegisterIMTToolClass();
