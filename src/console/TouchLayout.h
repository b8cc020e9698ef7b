#pragma once

#include "actions/cSigSlot.h"
#include "commonui/ActionInfo.h"
#include "console/CText.h"
#include "console/ITouchWnd.h"
#include "console/LayoutInfo.h"
#include "console/PanelHolder.h"

#include <vector>

class CDC;
class CRgn;
class CTouchPanel;
class kvzXMLNode;
struct _orvenaParams;

// One named screen of the touch screen: a child window over the overlay
// holding the panels and texts its element of the layout file lists.
class CTouchLayout : public ITouchWnd {
public:
    using ActionSignal = cSignal<void, const ActionInfo&>;
    using PanelList = PanelHolder::PanelList;

    // What a type 8 layout shown outside the measurements user mode tells
    // the host's main window, with WM_APP + 2.
    static constexpr WPARAM kMeasurementsOutsideUserMode = 19;

    CTouchLayout();
    ~CTouchLayout() override;

    COLORREF GetBkColor() const override { return m_info.bkColor; }
    const CString& GetName() const { return m_info.name; }
    int GetType() const { return m_info.type; }
    const LayoutInfo& GetInfo() const { return m_info; }

    // Non-zero when the layout has a window.
    int CreateLayout(const LayoutInfo& info, CWnd* parent);
    void serialize(CWnd* parent, const kvzXMLNode& element, const kvzXMLNode& pool);
    void Show(int show);

    CTouchPanel* FindPanel(const CString& name) const { return m_panels.FindByName(name); }
    CTouchPanel* FindPanel(int type) const { return m_panels.FindByType(type); }
    void KnobChangeEvent(int knob, int up);
    void KnobPushEvent(int knob);
    // Each panel resolves its GUI links against the list, or its own layout.
    void LinkGUIControl(const PanelList& panels);
    void LinkGUIControl() { LinkGUIControl(m_panels.GetPanels()); }
    // 1 when the window may come on top; the top-most panels that yield to
    // it are added to yielding.
    int PollTop(HWND window, std::vector<CTouchPanel*>& yielding) const;
    bool ShowPrecisionPanel() const;
    void ToggleEditMode(int kind) const;
    void EndEditMode() const;
    void CombineActiveRegion(CRgn& region) const;
    void Snap(CDC* dc);

    PanelHolder& GetPanelHolder() { return m_panels; }
    const PanelList& GetPanels() const { return m_panels.GetPanels(); }
    ActionSignal& GetActionSignal() { return m_actionSignal; }
    const CText& GetTexts() const { return m_texts; }

protected:
    // The whole client area in the background colour at the layout's alpha.
    virtual void Draw(CDC* dc);
    void serializeSimpleProps(const kvzXMLNode& element);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;

private:
    void readPanels(const kvzXMLNode& panels, const kvzXMLNode& pool);

    ActionSignal m_actionSignal;
    const _orvenaParams* m_params;
    LayoutInfo m_info;
    PanelHolder m_panels;
    CText m_texts;
};
