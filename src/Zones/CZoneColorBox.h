#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "commonui/IPrecisionHandler.h"

#include <cstdint>

// The colour Doppler box over the B image, "Color image rectangle" in
// element units by colour samples. The operator moves and resizes it with
// the pointer, the trackball, the precision mouse and the console; the box
// stays inside the image with a minimum size and a height of a multiple of
// four samples, pulls the focus to its centre and, on phased arrays, steers
// when pushed against the screen edge.
class CZoneColorBox : public CZoneOnDisplay, public IPrecisionHandler {
public:
    static constexpr std::uintptr_t kCommitTimer = 1;
    static constexpr int kMinWidth = 8;

    explicit CZoneColorBox(const ZoneInfo& info);
    ~CZoneColorBox() override;

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    void UpdateActiveRgn(CRgn* rgn) override;
    bool HitTest(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;
    bool GetLockPosition(CPoint& point) override;

    void OnReleaseMouse() override;
    void GetAutoPoints(std::vector<POINT>& points) override;
    void SetLock(int method) override;

    // Precision input: the screen point moves the last handle.
    bool SetPrecisionPoint(POINT point) override;
    POINT GetPrecisionPoint() override;

    // The B image with its top and bottom in colour samples, the height cut
    // to a multiple of 4.
    static CRect GetImageBounds(const CRect& bImage, int bFrequency, int colorFrequency, int soundVelocity);
    // Keeps the box inside the bounds at its minimum size; false when the
    // image is narrower than the minimum width.
    static bool ClampColorRect(const CRect& bImage, CRect& box, int bFrequency, int colorFrequency,
                               int soundVelocity, int handle);
    int GetMinHeight() const;
    // Moves the box so that its centre lies at the depth (microns) and writes it.
    void CenterAtDepth(int depth);
    void CommitRect();

    int GetHandle() const { return m_handle; }
    int GetLastHandle() const { return m_lastHandle; }
    bool IsSteerArmed() const { return m_steerArmed; }

protected:
    void UpdateZone(bool force) override;
    void OnTimer(std::uintptr_t id) override;

private:
    void UpdateFocusDepth();
    void MoveToPoint(CPoint point);
    void SteerAtScreenEdge(CPoint point);
    void ClampAndConvert(int handle);
    void RestartCommitTimer();
    void DrawBox(CDC* dc, bool mask);
    bool IsResizing() const;

    int m_handle = 0;
    int m_lastHandle = -1;
    std::uintptr_t m_commitTimer = 0;
    int m_flip = 0;
    int m_colorVisible = 1;
    int m_colorSector = 100;
    bool m_steerArmed = true;
    POINT m_lastPoint{0, 0};
};
