#pragma once

#include "Zones/CZone.h"

#include "commonui/IPrecisionHandler.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiplusBitmap.h"

#include <memory>
#include <string>
#include <vector>

class CDC;

// A body-mark pictogram of the preset's pictogram group with the probe wand
// on it, which the operator places and turns. Several pictogram zones may
// exist; only an active one acts, and the state passes from one to the next
// through the process-wide last state.
class CZonePictogram : public CZone, public IPrecisionHandler {
public:
    struct PictogramState {
        bool shown = false;
        int index = -1;
        // Degrees clockwise on screen, 0 to 360.
        int angle = 0;
        CPoint reference{-1, -1};
        // The wand image's top-left corner in client pixels.
        CPoint wand{0, 0};
    };
    static constexpr int kWandMargin = 16;

    explicit CZonePictogram(const ZoneInfo& info);
    ~CZonePictogram() override;

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    void DoAction(int code, long value) override;
    void MouseChangeVariableValueRelease(CPoint point) override;
    void WheelChangeVariableValue(int delta) override;
    bool HitTest(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;
    bool CanAutoLock() override;
    bool LockMouse(CPoint* where) override;
    bool GetLockPosition(CPoint& point) override;

    void OnReleaseMouse() override;
    void GetAutoPoints(std::vector<POINT>& points) override;
    void SetLock(int method) override;

    bool SetPrecisionPoint(POINT point) override;
    POINT GetPrecisionPoint() override;

    void OnChangePreset(const PresetUtility::PresetAssignment& assignment) override;

    const PictogramState& GetState() const { return m_state; }
    const std::vector<std::wstring>& GetFigures() const { return m_figures; }
    bool IsTrackballMode() const { return m_trackball; }
    int GetDegrees() const { return m_degrees; }

    static PictogramState m_lastState;
    static CZonePictogram* m_updateRecipient;

protected:
    void UpdateZone(bool force) override;
    int OnCreate() override;

private:
    bool IsActive() const { return m_activationValue != -1 && m_activationValue == m_activationVariable; }
    static bool PlacingPictograms();
    void Activate();
    void NextImage();
    void PreviousImage();
    void ReloadFigure();
    void LoadCurrentFigure();
    void PlaceProbe(int x, int y);
    void LoadFigures(const PresetUtility::PresetAssignment& assignment);
    void GetFiles(const PresetUtility::PresetAssignment& assignment);
    void TakeState(const PictogramState& state);
    void ResetState();
    CPoint WandOnScreen() const;
    void ClipToZone();
    void TurnWithTrackball(CPoint point);
    void DrawCommon(CDC* dc, COLORREF background);

    PictogramState m_state;
    std::vector<std::wstring> m_figures;
    CBitmap m_figure;
    std::unique_ptr<Gdiplus::Bitmap> m_wand;
    int m_degrees = 10;
    bool m_trackball = false;
    int m_activationVariable = -1;
    int m_activationValue = -1;
};
