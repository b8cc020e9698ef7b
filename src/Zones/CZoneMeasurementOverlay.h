#pragma once

#include "Zones/CZoneOnDisplay.h"

#include "actions/cSigSlot.h"
#include "commonui/IPrecisionHandler.h"
#include "foundation/CriticalSection.h"
#include "imgchain/EDisplayType.h"
#include "platform/CString.h"
#include "sysutil/UPoint.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class CMeasurement;
class IMmtConsumer;

// The window over an image display in which the study's measurements are
// drawn and edited: it draws those of its display type, lists their results
// in a corner, routes caliper actions, pointer moves and drags to the active
// measurement, keeps the cursor in the image being measured and drives the
// live spectral trace. Other zones register here to hear of every caliper
// action, and may put a free text in the lower-left corner.
class CZoneMeasurementOverlay : public CZoneOnDisplay, public IPrecisionHandler {
public:
    static constexpr std::uintptr_t kPendingTimer = 1;

    // One line of the results block.
    struct ResultItem {
        std::wstring key;
        std::wstring text;
        bool derived = false;
        bool indented = false;
    };
    struct ResultGroup {
        std::vector<ResultItem> items;
        COLORREF colour = 0;
    };

    explicit CZoneMeasurementOverlay(const ZoneInfo& info);
    ~CZoneMeasurementOverlay() override;

    void Draw(CDC* dc) override;
    void DrawMask(CDC* dc) override;
    int IsRectMask() override { return 0; }
    bool CanDrawOnAVI() const override { return false; }
    void DoAction(int code, long value) override;
    void MouseMove(CPoint point) override;
    bool HitTest(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;
    void GetVariablesToAssign(std::vector<varAssignments>& list) override;

    bool SetPrecisionPoint(POINT point) override;
    POINT GetPrecisionPoint() override;

    void ConnectMeasurementSignals();
    void DisconnectMeasurementSignals();

    static void RegisterMmtConsumer(IMmtConsumer* consumer);
    static void UnregisterMmtConsumer(IMmtConsumer* consumer);
    static void NotifyMmtConsumers(const UPoint& point);
    static void SetOverlayText(const CString& text);
    static const CString& GetOverlayText() { return m_overlayText; }

    // Carries out a caliper action of type 0 (set), 1 (update), 2 (next) or
    // 3 (finish) at a packed screen point; true when handled.
    bool DoCaliperAction(int type, long packedPoint);
    void SetMeasurementVariables();
    // The groups of the results block as the next paint draws them.
    std::vector<ResultGroup> BuildResultGroups() const;

    EDisplayType GetDisplayType() const { return m_displayType; }
    bool IsTraceOn() const { return m_traceOn; }
    CMeasurement* GetHoverMmt() const { return m_hoverMmt; }
    CMeasurement* GetPendingMmt() const { return m_pendingMmt; }
    CMeasurement* GetPrecisionMmt() const { return m_precisionMmt; }
    int GetPrecisionCaliper() const { return m_precisionCaliper; }
    // The cursor clip for placing in this layout, around the cursor's screen point.
    CRect ImageClipRect(POINT cursor) const;

protected:
    void UpdateZone(bool force) override;
    void OnTimer(std::uintptr_t id) override;
    void OnKillFocus(CWnd* newWindow) override;
    void OnDestroy() override;

private:
    static bool UserModeMeasurements();
    static bool Frozen();
    bool IsCandidate(const CMeasurement* measurement, bool skipDestroyed) const;
    // The candidate nearest the point, closer than limit; null without one.
    CMeasurement* NearestCandidate(const UPoint& point, double limit) const;
    void PlaceOn(CMeasurement* measurement, const UPoint& point);
    void ClearHover();
    void ApplyTrace(bool toggle);
    void ConnectTraceMoved();
    void SignalFinishState() const;
    int SampleVolumeValue() const;

    void DrawAll(CDC* dc, bool mask);
    void DrawResults(CDC* dc, bool mask);
    void DrawOverlayText(CDC* dc);

    void OnSetCaliperPoint(const UPoint& point);
    void OnCreateMeasurementTool(CMeasurement* measurement);
    void OnDestroyMeasurementTool(CMeasurement* measurement);
    void OnMeasurementMoved(CMeasurement* measurement);
    void ClipCursorToImage(CMeasurement* measurement);
    void OnFinishMeasurementTool(CMeasurement* measurement);
    void OnUpdatePending(CMeasurement* measurement);
    void OnResultsChanged(CMeasurement* measurement);

    using MeasurementSlot = cSlot<CZoneMeasurementOverlay, void, CMeasurement*>;
    cSlot<CZoneMeasurementOverlay, void, const UPoint&> m_slotCaliperPoint;
    MeasurementSlot m_slotCreate;
    MeasurementSlot m_slotDestroy;
    MeasurementSlot m_slotMoved;
    MeasurementSlot m_slotActivated;
    MeasurementSlot m_slotFinished;
    MeasurementSlot m_slotTriggered;
    MeasurementSlot m_slotUpdatePending;
    MeasurementSlot m_slotResultsChanged;

    EDisplayType m_displayType = DISPLAY_B;
    bool m_traceOn = false;
    CFont m_resultFont;
    CMeasurement* m_hoverMmt = nullptr;
    CMeasurement* m_pendingMmt = nullptr;
    CMeasurement* m_precisionMmt = nullptr;
    int m_precisionCaliper = -1;

    static CString m_overlayText;
    static std::set<IMmtConsumer*> m_consumers;
    static CriticalSection m_consumersLock;
};
