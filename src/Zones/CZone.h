#pragma once

#include "Zones/COverlayElement.h"
#include "Zones/ZoneInfo.h"

#include "Presets/IVariableConsumer.h"
#include "commonui/IMouseHandler.h"
#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CStringArray.h"
#include "platform/gui/CFont.h"
#include "platform/gui/CRgn.h"
#include "sysutil/VariableTypes.h"
#include "variables/VariableWriter.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class CAssignedVariableCollection;
class CDisplayCollection;
class CMeasurementCollection;
class CModeVariableCollection;
class COverlay;
class CPanoramic;
class CSystemVariableCollection;
class CThreeDBase;
class CVariableBase;
class CVoiceCmd;
class CZoneCollection;

// The zone window message that makes a zone take the mouse lock.
inline constexpr UINT WM_ZONE_TAKE_LOCK = WM_APP + 5011;

// The base of every zone: a buffered window over or beside the images, laid
// out by its descriptor and bound to its variables through its assigned
// collection. It reads the standard variables every zone has, places and
// shows the window, takes part in the mouse lock and answers the pointer.
// GUI thread only.
class CZone : public COverlayElement, public IVariableConsumer, public VariableWriter, public IMouseHandler {
public:
    explicit CZone(const ZoneInfo& info);
    // Leaves the mode variables' consumers, its overlay and the mouse lock.
    ~CZone() override;

    // A zone is a solid rectangle unless a subclass says otherwise.
    int IsRectMask() override { return 1; }

    virtual void DoAction(int code, long value);
    virtual void UpdateActiveRgn(CRgn* rgn);
    virtual void MouseChangeVariableValueRelease(CPoint point);
    virtual void WheelChangeVariableValue(int delta);
    virtual void MouseLeave();
    virtual void MouseMove(CPoint point);
    virtual bool HitTest(CPoint point);
    virtual void MouseChangeVariableValue(CPoint point);
    virtual bool HasPropertiesDlg();
    // The dialog's result; 2 (cancel) when there is none.
    virtual int ShowPropertiesDlg();
    virtual void GetDefaultRect(CRect* rect);
    // False, with no window made, when the container is unknown.
    virtual bool Create(const CAssignedVariableCollection* assigned);
    virtual void GetVariablesToAssign(std::vector<varAssignments>& list);
    virtual bool CanAutoLock();
    virtual bool CanLock();
    virtual bool LockMouse(CPoint* where);
    virtual bool GetLockPosition(CPoint& point);
    virtual CRect* GetZoneRectPtr() { return &m_clientRect; }
    virtual void ResetRPMenu(UINT command, int first, int second);

    // The mouse lock's entries: a message at a screen point, the release of
    // the lock and the client rectangle on the screen.
    bool HandleMouseMessage(UINT message, WPARAM flags, POINT point) override;
    void OnReleaseMouse() override;
    int GetLockOrder() const override { return m_info.lockOrder; }
    void GetBackgroundRect(CRect& rect) override;

    bool Exists() const { return m_exists; }
    bool IsModifiable() const { return m_modifiable; }
    const std::string& GetID() const { return m_info.id; }
    const ZoneInfo& GetInfo() const { return m_info; }
    EZoneType GetType() const { return m_info.type; }
    int GetContainerID() const { return m_info.container; }
    void SetContainerID(int container) { m_info.container = container; }
    bool activeSinceModeChange() const { return m_activeSinceModeChange; }
    bool IsSelected() const { return m_selected; }
    bool IsTracking() const { return m_tracking; }
    const CRgn& GetActiveRgn() const { return m_activeRgn; }
    const CFont& GetZoneFont() const { return m_font; }

    // The descriptor's name, or the translated one shown to users.
    std::wstring GetName(bool descriptorName) const;
    void SetDisplayName(const wchar_t* name);
    void SetSystemOrigin(CPoint origin) { m_systemOrigin = origin; }
    CPoint GetSystemOrigin() const { return m_systemOrigin; }

    CRect GetZoneRect() const;
    // Listeners hear of it; no change set goes to the host.
    bool SetZoneRect(const RECT& rect);
    CRect GetCRectVariable(const char* id, const CRect& fallback) const;
    bool SetCRectVariable(const char* id, const CRect& rect);
    bool UpdateCRectVariable(const char* id, const CRect& rect, VariableChangeSet* changed);

    void Update(bool force);
    // Updates the zone once per change set when the variable is one of its.
    void UpdateIfAssigned(const CVariableBase* variable, std::set<const CZone*>& updated);
    void ShowZone();
    void HideZone();
    bool ZoneActivable() const;
    bool ZoneActivated() const;
    bool IsLocked() const;
    void ReleaseMouse();
    void ReregisterDisplays();
    CRect GetAdjustedRect(int containerId);
    void RegisterDisplays(int containerId, const CRect& rect);

    // Bits 16 and up the font index, 8 to 15 the point size, 0 to 7 a third value.
    static int MakeFontAttributes(int index, int size, int third);
    static void GetFontAttributes(int value, int& index, int& size, int& third);
    // The ten faces of the font index, after emptying the array; null is ignored.
    static void GetAvailableFonts(CStringArray* fonts);

    // Process-wide wiring, set by the host; none is owned here.
    static CDisplayCollection* m_displays;
    static CSystemVariableCollection* m_systemvariables;
    static CModeVariableCollection* m_modevariables;
    static CMeasurementCollection* m_measurements;
    static CZoneCollection* m_pZones;
    static std::map<int, CWnd*>* m_containers;
    static CThreeDBase* m_3D;
    static CPanoramic* m_panoramic;
    static CVoiceCmd* m_voiceCmd;
    static bool m_HDZoomActive;
    static bool m_Steering;
    static double m_bFrameRate;

protected:
    virtual void UpdateZone(bool force);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    LRESULT OnNcHitTest(CPoint point) override;
    void OnKillFocus(CWnd* newWindow) override;
    void OnShowWindow(BOOL show);
    void OnMouseLeave();

    // The background colour of the imaging screen; black without mode variables.
    static COLORREF ScreenBackground();
    // "Bkg Color" to "Bkg Color 4", each the screen background when unassigned.
    void ReadBackgrounds(COLORREF& first, COLORREF& second, COLORREF& third, COLORREF& fourth) const;
    // A "Font style" font: the face of the font index (fallbackFace outside
    // the list) at the point size, 10 points outside 4 to maxSize.
    static void CreateStyleFont(CFont& font, int attributes, int maxSize, const wchar_t* fallbackFace);
    // The base overlay of the displays; null without one.
    static COverlay* BaseOverlay();

    CPoint m_systemOrigin;
    bool m_selected = false;
    bool m_exists = false;
    ZoneInfo m_info;
    std::wstring m_displayName;
    bool m_frozen = false;
    bool m_notModifiableWhenFrozen = false;
    bool m_activationMatch = false;
    bool m_modifiable = false;
    bool m_tracking = false;
    CRgn m_activeRgn;
    CFont m_font;
    CRect m_clientRect;
    bool m_activeSinceModeChange = false;

private:
    void TrackLeave();
    void Deselect();
};
