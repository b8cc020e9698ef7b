#pragma once

#include "commonui/CToolTipProvider.h"
#include "platform/CString.h"
#include "platform/ResourceModules.h"
#include "platform/gui/CDialog.h"
#include "widgets/CLabel.h"
#include "widgets/CResizer.h"

class CComboBoxEx;
class CModeVariableCollection;
class CProbeCollection;
class CPaintDC;
class CSystemVariableCollection;

// The dialog every dialog of the system derives from: a grey title label
// at the top, controls re-laid out on every size change, control texts
// translated, centred in the application's dialog area, a visible free
// cursor while modal, an optional solid background and a paint hook, and
// registration with the console's touch-screen window. WM_CLOSE (the close
// box, Alt+F4) does not close it; its own commands do.
class CCustomDialog : public CDialog, public CToolTipProvider {
public:
    // The touch-screen window's messages: a dialog is initialised (wParam:
    // the dialog to show, or 0) and a dialog is destroyed.
    static constexpr UINT kTouchDialogMessage = 0x8000 + 72;
    static constexpr UINT kTouchDestroyedMessage = 0x8000 + 78;
    static constexpr UINT kTitleLabelId = 0xFFFF;

    CCustomDialog(UINT templateId, CWnd* parent);
    CCustomDialog();
    ~CCustomDialog() override;

    int DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Draws over the erased background on every paint.
    virtual void OnDraw(CPaintDC& dc);

    // Takes effect at the next paint.
    void SetBkColor(COLORREF colour);
    bool TranslateControls();
    // At most 510 characters of the string of that id in the module's table
    // (the host's for null); empty when there is none.
    static CString GetStringResource(UINT id, HINSTANCE module);

    // Set by the host at start-up, never owned here. Only m_touch is read
    // by this library.
    static HWND m_touch;
    static void* m_displays;
    static CModeVariableCollection* m_modevariables;
    static CProbeCollection* m_probes;
    static CSystemVariableCollection* m_systemvariables;
    static void* m_zones;

    int m_showTitle = 1;
    CString m_title;
    CLabel m_titleLabel;
    CResizer m_resizer;
    int m_showOnTouch = 0;
    int m_notifyTouch = 0;
    int m_touchPrevious = 0;
    int m_useBkColor = 0;
    COLORREF m_bkColor;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* exchange) override;
    // Centres the dialog in the application's dialog rectangle itself.
    BOOL CheckAutoCenter() override;
    // A title once shown stays.
    void SetTitle(const wchar_t* text);
    // Destinations for copying: an item for each given key (the localized
    // text with the network folder's icon), then one for each removable
    // destination drive, whose item data is a new CString holding the
    // drive's root that the caller deletes when it empties the box. The
    // root file system and the drive holding the system's default folder
    // are no destinations.
    void AddRemovableDrives(CComboBoxEx& box, const char* firstKey, const char* secondKey);
    virtual void OnPaint() override;
    void OnClose() override {}
    virtual void OnCtlColor(CDC* dc, CWnd* control, UINT type);
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    void CenterCursor();
};
