#pragma once

#include "Measurements/CEllipseRenderer.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/EllipseGeometry.h"

class CWnd;

// Two ellipses, the second started at the centre of the first: their areas
// "AR1" and "AR2" and "A-Red", how much smaller the smaller area is than the
// larger, in percent. Placement: caliper 0, caliper 1, width 1, caliper 2,
// caliper 3, width 2; with relative pointing later triggers run that cycle.
class CAreaReductionEllipseEllipse : public CMeasurement {
public:
    CAreaReductionEllipseEllipse();
    ~CAreaReductionEllipseEllipse() override = default;

    void Move(const UPoint& point) override;
    void Draw(CDC* dc, bool mask) override;
    void Trigger() override;
    void Finish() override;
    void GetItems(std::vector<CToolItem>& items) const override;
    using CMeasurement::GetDisplays;
    void GetDisplays(std::set<EDisplayType>& displays) const override;
    bool IsComplete() const override;
    double GetNearestCaliperDistance(const UPoint& point) const override;
    void Reset() override;

    float GetHalfWidth(int ellipse) const { return m_ellipses[ellipse].m_halfWidth; }
    bool IsWidthMode(int ellipse) const { return m_widthMode[ellipse]; }
    bool IsEllipseDone(int ellipse) const { return m_ellipseDone[ellipse]; }

    CValue CalcEllipseArea(int ellipse);
    CValue CalcEllipseCircumference(int ellipse);
    void CalcEllipseAxes(int ellipse, CValue& shorter, CValue& longer);
    void GetWidthHandles(int ellipse, UPoint& first, UPoint& second) const;
    void StartWidthMode(int ellipse);

    static int s_lastWidthY;

protected:
    // A tool of the family whose first `ellipses` contours are ellipses.
    explicit CAreaReductionEllipseEllipse(int ellipses);

    void CalcValue() override;
    const char* GetToolStringID() const override { return "mmt.name.areared.ellipseellipse"; }
    bool LockToNearestCaliper() override;
    void FillActionList(const kvzXMLNode& element) const override;

    // Half-width of the ellipse from the pointer while no caliper is active,
    // then the results and the caliper-moved notification.
    // The step of a placement that has fewer than three calipers: caliper 0,
    // caliper 1, the width of ellipse 1, then caliper 2 at its centre.
    void placeEllipseOne(unsigned int count);
    // The area, circumference and axes of ellipse 0 or 1 under its own
    // names ("AR1", "CIR1", "SA1", "LA1" or those ending in 2); the area.
    CValue addEllipseResults(Results& results, int ellipse);
    void adjustWidth(int ellipse, const UPoint& point, CWnd* window, int& lastY);
    void drawEllipse(CDC* dc, bool mask, int ellipse);
    // Moves of 5 px that a relative replay turns into steps of 3 from the
    // starting half-width of 50, from the axis end caliper.
    void appendWidthMoves(kvzXMLNode& parent, int ellipse) const;
    CWnd* zone() const;

    bool m_ellipseDone[2] = {false, false};
    bool m_widthMode[2] = {false, false};

private:
    // The two diameters of ellipse n in micrometres, after its geometry
    // follows the calipers; false without its calipers.
    bool diameters(int ellipse, double& axis, double& across);

    EllipseGeometry m_ellipses[2];
    CEllipseRenderer m_renderers[2];
    int m_ellipseCount = 2;
};
