#pragma once

#include "actions/cSigSlot.h"
#include "commonui/ActionInfo.h"
#include "console/CConsole.h"
#include "console/ConsoleDestroy.h"
#include "commonui/MouseCapture.h"
#include "console/ITouchWnd.h"
#include "console/PanelHolder.h"
#include "foundation/HiResTimer.h"
#include "foundation/kvzXMLFile.h"
#include "platform/CPoint.h"

#include <boost/circular_buffer.hpp>

#include <map>
#include <memory>
#include <set>
#include <vector>

class CTouchLayout;
class CTouchPanel;
class CVariableBase;
class QImage;

// The top window of the console's touch screen. It covers the touch
// screen's desktop, owns the merged layout file, the common panels and the
// loaded layouts, decides which layout shows and keeps the stack of those
// left, turns touch reports into mouse input and hands every panel the one
// action signal that the console listens to. Everything runs on the GUI
// thread.
class CTouchOverlay : public ITouchWnd {
public:
    using PanelList = std::vector<CConsole::TouchPanelPtr<>>;
    using ActionSignal = cSignal<void, const ActionInfo&>;

    class RedrawHelper;

    // A touch report of the touch board: wParam bit 0 while the finger is
    // down; lParam bits 0-7 across and 16-23 up from the bottom edge, each
    // 0 to 255 over the whole touch screen.
    static constexpr UINT kTouchChangeMessage = WM_APP + 1000;
    // A dialog of the main screen registering to be mirrored on the touch
    // screen (wParam the dialog, or null), and its end.
    static constexpr UINT kSetDisplayedDialogMessage = WM_APP + 72;
    static constexpr UINT kClearDisplayedDialogMessage = WM_APP + 78;

    // Made on the first call, without a window.
    static CTouchOverlay* getInstance();
    // Null until the first getInstance and after destroyInstance.
    static CTouchOverlay* peekInstance() { return m_overlay.get(); }
    static void destroyInstance();

    COLORREF GetBkColor() const override { return 0x0A0A0A; }

    // Covers the desktop of the touch screen with the overlay's window;
    // non-zero when the window was made.
    int CreateOverlay(EResolution resolution, InputType input);
    void startTiming();
    void endTiming(const wchar_t* name);
    // The device name of the touch screen's desktop; empty before
    // CreateOverlay found one.
    const CString& GetDisplayName() const { return m_displayName; }
    // Where the window was placed; touch reports are mapped from there.
    CPoint GetTouchOrigin() const { return m_touchOrigin; }

    ActionSignal& GetActionSignal() { return m_actionSignal; }

    EResolution GetResolution() const { return m_resolution; }
    void SetResolution(EResolution resolution) { m_resolution = resolution; }

    // While the layout editor runs, redraw suspension does nothing and the
    // panels do not announce their showing.
    void SetEditor(bool inEditor) { m_inEditor = inEditor; }
    bool InEditor() const { return m_inEditor; }

    // The window that every touch goes to while a drag runs.
    static void SetDragee(CWnd* dragee) { m_dragee = dragee; }
    static CWnd* GetDragee() { return m_dragee; }

    // The merged layout file: the base suite's, with the active suite's
    // panels and layouts put over it. 1 also when there is no base file.
    int LoadLayoutsXML();
    int LoadCommonPanels(kvzXMLFile& document);
    int LoadLayout(kvzXMLFile& document, const CString& name);
    int LoadLayout(kvzXMLFile& document, int type);
    void DestroyLayouts();
    CTouchLayout* GetLayout(const CString& name) const { return FindLayout(name); }
    const std::vector<std::unique_ptr<CTouchLayout, ConsoleDestroy>>& GetLayoutList() const { return m_layouts; }
    CTouchLayout* GetCurLayout() const { return m_currentLayout; }
    kvzXMLFile& GetLayoutsXML() { return m_layoutsDocument; }

    // 1 when the layout is current afterwards, 0 when it cannot be found.
    int OpenLayout(const CString& name);
    int OpenLayoutByType(int type);
    int OpenLastLayout();
    // The layout of a mode: "B Mode", "B Mode Freeze", "Panoramic Mode View".
    CString GetLayoutName(imagingMode mode, bool freeze) const;
    int OpenLayoutByMode(imagingMode mode, bool freeze);
    void ResetLayouts();

    // A common panel by name or type: 0 shows, 1 hides, 2 toggles, others show.
    void OpenCommonPanel(const CString& name, int action);
    void OpenCommonPanel(int type, int action);
    void HideCommonPanels();
    // A panel by name or type: the common panels, the current layout, then
    // the layout whose window is given (any, without one).
    CTouchPanel* FindPanel(const CString& name, HWND window) const;
    CTouchPanel* FindPanel(int type, HWND window) const;
    void LinkGUIControl();
    void UpdatePanelPositions();
    void UpdateAll();
    void UpdateAssigned(const CVariableBase* variable, std::set<const CTouchPanel*>& updated);
    void KnobChangeEvent(int knob, int up);
    void KnobPushEvent(int knob);
    void EnableTouch();
    void DisableTouch();
    // Sets the "message" text of a panel ("MessagePanel" when no name is
    // given) and draws it at once; hiding also hides the panel.
    void ShowMessage(bool show, const CString& text, const CString& panelName);

    // Makes another protocol suite the active one and reloads what depends
    // on it; 1 when it switched. The active suite itself, a missing folder
    // and a suite not made for this console are refused.
    int LoadProtocol(const CString& suiteName);
    // The worksheet page is on screen, or the active application has a
    // worksheet template.
    bool HasWorksheet() const;

    // Rebuilds every layout in two turns of the message loop: the waiting
    // message first, then the slow part.
    static constexpr UINT kReloadLayoutsMessage = WM_APP + 1003;
    bool IsTouchEnabled() const { return m_touchEnabled; }

    // At most this many layouts stay loaded.
    static constexpr std::size_t kLoadedLayouts = 20;

    const PanelList& GetCommonPanelList() const { return m_common.GetPanels(); }
    // The panels of the current layout while its window is visible; null
    // when no layout is shown.
    const PanelList* GetCurLayoutPanels() const;
    // A common panel by name; null when there is none.
    CTouchPanel* FindCommonPanel(const CString& name) const;
    // The common panel "DisablePanel", when the common panels have one.
    static CTouchPanel* GetDisablePanel() { return m_disablePanel; }

    // Shows the window of a touch screen on the main screen once the
    // operator logged in, black left transparent.
    void Login();
    // The touch screen's last composed picture; null before the window has
    // a size.
    const QImage* GetBackBuffer() const { return m_backBuffer.get(); }
    // Where the mirrored dialog was last drawn, in client coordinates.
    CRect GetMirrorRect() const { return m_mirrorRect; }

    // 1 when the window may come on top of the touch screen.
    int PollTop(HWND window) const;

    // A panel rectangle in the overlay's client coordinates; without an
    // overlay window the panel's parent stands for it.
    static CRect ToOverlayClient(const CWnd& window);
    // The size of the picture the panels are composed over: the overlay's
    // client area, or the parent's without an overlay window.
    static CSize OverlayClientSize(const CWnd& window);

protected:
    CTouchOverlay();
    ~CTouchOverlay() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void OnTimer(std::uintptr_t id) override;
    LRESULT OnSetDisplayedDialog(CWnd* dialog);
    LRESULT OnClearDisplayedDialog();
    // Draws the displayed dialog's picture, shrunk to fit, in the middle.
    void CaptureScreen();
    // A touch released on the mirror clicks the dialog there.
    void HandleCapturedDialogClick(const CPoint& screenPoint);
    // Posts the report as mouse input to the window under the finger, or to
    // the drag target while one is set.
    LRESULT OnTouchChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnReloadLayouts(WPARAM step);


    // The frozen and recomposed picture of a layout change.
    void StopDrawing();
    void StartDrawing();

    bool MergeLayouts();
    CTouchLayout* AddLayout(const CString& name, const kvzXMLNode& layout, const kvzXMLNode& pool);
    void DeleteLayout(const CString& name);
    CTouchLayout* FindLayout(const CString& name) const;
    // The name of the first layout of the type not loaded yet, from the
    // merged document, else from the base file alone.
    CString GetNextLayoutToLoad(bool& fromBase, int type);
    void SetCurrentLayout(CTouchLayout* layout);
    // Leaves the current layout for another, stacking what it leaves.
    void switchTo(CTouchLayout* layout);

private:
    ActionSignal m_actionSignal;
    bool m_inEditor = false;
    EResolution m_resolution = eResolution1024x768;
    PanelHolder m_common;
    std::map<CString, CTouchLayout*> m_layoutsByName;
    std::map<int, CTouchLayout*> m_layoutsByType;
    std::vector<std::unique_ptr<CTouchLayout, ConsoleDestroy>> m_layouts;
    std::vector<CWnd*> m_layoutStack;
    CTouchLayout* m_currentLayout = nullptr;
    boost::circular_buffer<CString> m_recentLayouts{kLoadedLayouts};
    bool m_touchEnabled = false;
    imagingMode m_lastMode = imagingMode(0);
    bool m_lastFreeze = false;
    kvzXMLFile m_layoutsDocument;
    CPoint m_touchOrigin{-1, -1};
    std::unique_ptr<QImage> m_backBuffer;
    CWnd* m_displayedDialog = nullptr;
    CRect m_mirrorRect;
    bool m_pressed = false;
    CPoint m_pressPoint{0, 0};
    int m_moveCount = 0;
    CString m_displayName;
    HiResTimer m_timer;

    static std::unique_ptr<CTouchOverlay, ConsoleDestroy> m_overlay;
    static CWnd* m_dragee;
    static CTouchPanel* m_disablePanel;
    static kvzXMLFile m_diffSchema;
};

// A scope in which the touch screen is not repainted: the outermost scope
// freezes it and recomposes it once at its end. Does nothing while the
// overlay has no window or runs the editor.
class CTouchOverlay::RedrawHelper {
public:
    explicit RedrawHelper(CTouchOverlay* overlay);
    ~RedrawHelper();
    RedrawHelper(const RedrawHelper&) = delete;
    RedrawHelper& operator=(const RedrawHelper& other)
    {
        m_overlay = other.m_overlay;
        return *this;
    }

    static int ActiveCount() { return m_count; }

private:
    CTouchOverlay* m_overlay = nullptr;
    static int m_count;
};
