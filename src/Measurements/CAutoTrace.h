#pragma once

#include "Measurements/CAutoTraceComputeEngine.h"
#include "Measurements/CBDistance.h"
#include "foundation/HiResTimer.h"

#include <memory>
#include <vector>

// The two-point distance with an automatic mode: a closed boundary that the
// shared engine traced around the operator's seed, measured by its long and
// short axes and drawn over the image. The concrete tool decides how the
// automatic mode is switched. One engine serves every traced tool of the
// process; the class owns it.
class CAutoTrace : public CBDistance {
public:
    CAutoTrace();
    CAutoTrace(const CAutoTrace&) = default;
    ~CAutoTrace() override = default;

    void Draw(CDC* dc, bool erase) override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override;
    // The controller and the console run the trace on the tool itself.
    void CalcValue() override;

    virtual void SetAutoMode(bool autoMode) = 0;
    virtual void Convert2Manual() {}
    // False for a seed with a negative coordinate; the engine then keeps its seed.
    virtual bool SetSeedPos(const UPoint& seed, float roiX, float roiY);
    virtual void SetFineTuneIndex(int index);
    virtual int GetFineTuneIndex() const { return m_fineTuneIndex; }
    virtual void SetDistanceTuneIndex(int index);
    virtual int GetDistanceTuneIndex() const { return m_distanceTuneIndex; }
    virtual int GetFineTuneMax() const { return kFineTuneMax; }
    virtual bool isValid() const { return m_boundaryPts.size() >= 3; }
    virtual void FinishTraceEdit() {}
    virtual void EditTrace(const UPoint& point);
    virtual void EnableEditing(bool on, const UPoint& point);
    virtual bool IsEditable() const { return false; }

    bool IsAutoMode() const { return m_autoMode; }
    // 0-based number of the follicle, -1 for a tool that is traced by hand only.
    int GetAutoTraceIndex() const { return getDescriptor().getAutoTraceIndex(); }
    const std::vector<UPoint>& GetBoundaryPoints() const { return m_boundaryPts; }
    void SetBoundaryPoints(const std::vector<UPoint>& points) { m_boundaryPts = points; }
    const UPoint& GetSeedPos() const { return m_seedPos; }
    const std::vector<UPoint>& GetLongAxisPoints() const { return m_longAxisPts; }
    const std::vector<UPoint>& GetShortAxisPoints() const { return m_shortAxisPts; }
    const UPoint& GetTextOffset() const { return m_textOffset; }

    // Keeps an engine of the same type; any other type replaces it, and a
    // type without an engine class leaves none.
    static void CreateEngine(CAutoTraceComputeEngine::computeEngineType type);
    static void DestroyEngine();
    static void ResetInputImg(const unsigned char* image, const Gdiplus::Rect& rect);
    static CAutoTraceComputeEngine* GetEngine() { return m_engine.get(); }
    // Puts an engine made elsewhere in place of the current one.
    static void InstallEngine(std::unique_ptr<CAutoTraceComputeEngine> engine) { m_engine = std::move(engine); }

    static constexpr int kFineTuneMax = 20;

protected:
    virtual bool CalcToolItemsValue();
    virtual void CalcBoundaryPts();
    virtual void DrawBoundaryPts(CDC* dc, bool erase);
    void DrawAxes(CDC* dc, bool erase, double, double);

    // Axes of the boundary; each answers false and changes nothing on an empty boundary.
    bool CalcAxesValue2();
    bool CalcAxesValue3();
    bool CalcAxesValue();
    void CalMinorAxisPoint(int index, int idx, int& first, int& second) const;
    bool CalcAreaCircValues();
    void CreateDummyBoundary(double a, double b);
    unsigned FindPointByDistance(const std::vector<UPoint>& points, unsigned index, int limit, int step,
                                 int& last) const;

    std::vector<UPoint> m_boundaryPts;
    std::vector<UPoint> m_editPts;
    int m_editIndex = 0;
    float m_boundaryLength = 0;
    std::vector<UPoint> m_longAxisPts;
    std::vector<UPoint> m_shortAxisPts;
    CValue m_circumferenceVal;
    CValue m_longAxisVal;
    CValue m_shortAxisVal;
    CValue m_areaVal;
    int m_fineTuneIndex = 0;
    UPoint m_seedPos{-1, -1};
    int m_drawBoundary;
    int m_drawCaliper;
    int m_drawAxes;
    int m_boundaryPenWidth = 2;
    COLORREF m_boundaryColor = 0x969696;
    UPoint m_textOffset{0, 0};
    int m_distanceTuneIndex = 0;
    bool m_calBoundary = true;
    HiResTimer m_axesTimer;
    HiResTimer m_coarseAxesTimer;
    bool m_autoMode = false;
    bool m_convertedToManual = false;

private:
    // The long axis from B(a) to B(b), its short axis and both lengths.
    void setAxes(int a, int b);
    // Runs a long-axis search on a non-empty boundary, timed for the trace log.
    template <typename Search>
    bool timedAxes(HiResTimer& timer, const char* function, Search search);

    static inline std::unique_ptr<CAutoTraceComputeEngine> m_engine;
};
