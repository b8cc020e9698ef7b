#pragma once

#include "actions/cSigSlot.h"
#include "commonui/ActionInfo.h"
#include "console/ButtonItem.h"
#include "console/CConsole.h"
#include "console/CText.h"
#include "console/Grid.h"
#include "console/ITouchWnd.h"
#include "console/PanelGUIControls.h"
#include "console/PanelInfo.h"
#include "console/PanelSimpleProps.h"
#include "platform/gui/GdiplusPath.h"
#include "sysutil/IVisibilitor.h"
#include "variables/VariableWriter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CBitmap;
class CDC;
class QImage;
class CRgn;
class CTouchButton;
class CAssignedVariableCollection;
class CVariableBase;
class kvzXMLNode;
struct _orvenaParams;

// One panel of the touch screen: a rounded, semi-transparent plate over what
// lies beneath it, carrying touch buttons on a grid, optional pages of button
// items, named texts, a close button and page buttons. It turns presses,
// knob turns and wheel turns into actions on its action signal, shows and
// hides with other panels through its GUI links, and reads the system's
// variables through its assignments. The base of every touch-screen page.
class CTouchPanel : public ITouchWnd, public VariableWriter, public IVisibilitor {
public:
    using ButtonPtr = std::unique_ptr<CTouchButton, ConsoleDestroy>;
    using GUIControlSignal = cSignal<void, const CString&, int, bool>;
    using GUIControlSlot = cSlot<CTouchPanel, void, const CString&, int, bool>;
    using UpdateSignal = cSignal<void, const CString&, int, int, const void*>;
    using UpdateSlot = cSlot<CTouchPanel, void, const CString&, int, int, const void*>;
    using ActionSignal = cSignal<void, const ActionInfo&>;
    using PanelList = std::vector<CConsole::TouchPanelPtr<>>;

    // Control ids of the page buttons.
    static constexpr UINT kPreviousPageId = 101;
    static constexpr UINT kNextPageId = 102;
    // Button types that the panel tells apart.
    static constexpr int kRadioButton = 0;
    static constexpr int kCheckButton = 1;
    static constexpr int kPushButton = 2;
    static constexpr int kRadioPushButton = 3;
    static constexpr int kPushDragButton = 4;
    static constexpr int kRockerButton = 5;

    CTouchPanel();
    ~CTouchPanel() override;

    COLORREF GetBkColor() const override;
    virtual int CreatePanel(const PanelInfo& info, CWnd* parent);
    virtual void serialize(CWnd* parent, const kvzXMLNode& element);
    virtual void Show(int show, bool force, CBitmap* background, bool notify);
    virtual void LayoutShown(int shown);
    virtual void Draw(CDC* dc);
    virtual bool GetEditMode(int mode) const;
    virtual void SetEditMode(int mode, bool on);
    virtual void OnSetEditMode(int mode, bool on);
    virtual void UpdateWindowPosition();
    virtual void KnobChangeEvent(int knob, int up);
    virtual void KnobPushEvent(int knob);

    VisiContext GetContext() const override;
    bool GetShow() const override;
    URect GetDim() const override;

    const CString& GetName() const { return m_info.name; }
    int GetType() const { return m_info.type; }
    const PanelInfo& GetInfo() const { return m_info; }
    const Grid& GetGrid() const { return m_props.grid; }
    const std::vector<ButtonPtr>& GetButtons() const { return m_buttons; }
    int GetCurrentPage() const { return m_currentPage; }
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CTouchButton* GetCloseButton() const { return m_closeButton.get(); }
    CTouchButton* GetPreviousPageButton() const { return m_previousButton.get(); }
    CTouchButton* GetNextPageButton() const { return m_nextButton.get(); }
    const CText& GetTexts() const { return m_texts; }
    const Gdiplus::GraphicsPath& GetOutline() const { return m_outline; }
    // The panel's look over what lay beneath it, and the opaque panel, as
    // 32-bit pixels row by row.
    const std::vector<std::uint8_t>& GetBackgroundPixels() const { return m_background; }
    const std::vector<std::uint8_t>& GetSnapshotPixels() const { return m_snapshot; }

    // The shown flag.
    bool IsVisible() const { return m_shown; }
    // The window exists and has the visible style.
    bool IsPanelVisible() const;

    // The blocker rectangle, for the host in full-screen imaging.
    void UpdateVisibility();
    // Adds the panel's outline, where it lies on the overlay, to region.
    void CombineActiveRegion(CRgn& region) const;
    // Shows the panel anew and paints its snapshot into dc at its place.
    void Snap(CDC* dc);
    void SetMessage(const CString& text);

    ActionSignal& GetActionSignal() { return m_actionSignal; }
    GUIControlSignal& GetGUIControlSignal() { return m_guiControlSignal; }
    GUIControlSlot& GetGUIControlSlot() { return m_guiControlSlot; }
    UpdateSignal& GetUpdateSignal() { return m_updateSignal; }
    UpdateSlot& GetUpdateSlot() { return m_updateSlot; }

    void RegisterUpdates(const CString& callerName, bool& gui, bool& update) const;
    void AssignGUIControl(const PanelList& panels);
    void OnGUIControl(const CString& callerName, int state, bool notify);
    void OnUpdatePanel(const CString& callerName, int index, int value, const void* data);
    void UpdateAll(std::set<const CTouchPanel*>& updated);
    void UpdateIfAssigned(const CVariableBase* variable, std::set<const CTouchPanel*>& updated);

    ButtonItem* AddItem(int page, const GridInfo& cell, int type, int style, const CString& caption,
                        const CString& bitmap, const CString& actionName);
    ButtonItem* AddItem(int page, const GridInfo& cell, int type, int style, const CString& caption,
                        const CString& bitmap, const ButtonAction& action);
    void DeleteItems();
    void DeleteButtons();
    void UpdatePageButtons();
    void SetText();

    ButtonItem* InsertItem(std::unique_ptr<ButtonItem> item);
    void TakeAllItems(ButtonItemList& items);
    ButtonItem* FindItemAt(int page, const GridInfo& cell) const;
    void GetPageItems(int page, int row, int column, std::vector<ButtonItem*>& items) const;
    std::unique_ptr<ButtonItem> FindPageItem(int page, const GridInfo& cell);
    // Spreads the items over new pages; the items placed (and the gaps)
    // leave the list. Items that can never be placed are dropped.
    void PaginateItems(ButtonItemList& items, int rows, int columns);
    // Spreads the items over the panel grid's pages and lays out the
    // current page.
    void PaginateOnGrid(ButtonItemList& items);
    // Places the panel's buttons on a dynamic grid below top, with the
    // panel's ratio and margin, and shows them without activating them.
    void LayOutOnDynamicGrid(int top);

    // Static buttons' check states across layout changes, by button name.
    static std::map<CString, bool> m_buttonStates;

protected:
    virtual void AppSelectionChanged(int index, const void* data);
    virtual void ProbeSelectionChanged(int index, int value, const void* data);
    virtual void OnPageChange();
    virtual void OnPageChanging();
    virtual void GetVariables();
    virtual int ModifyPanel(const PanelInfo& info);
    virtual LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
    // The panel's own button whose window that is; null for any other.
    CTouchButton* buttonOf(HWND window) const;
    // A radio button takes the radio group of its row or column when the
    // panel groups by one.
    void groupByRowOrColumn(CTouchButton& button) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

    bool ShowHideBtn() const { return m_info.hideButtonStyle >= 0; }
    int PollTop() const;
    // Copies the pixels of the visible panels of the list but this one into
    // dc, where they lie on the overlay.
    void AddPanels(const PanelList& panels, CDC& dc) const;
    void serializeSimpleProps(CWnd* parent, const kvzXMLNode& element);
    void DeleteActions() { m_guiControls.clear(); }

    // Fills one page from the front of the list; how many entries it took.
    std::size_t FillPage(ButtonItemPage& page, int pageIndex, ButtonItemList& items, int rows, int columns);

    GUIControlSignal m_guiControlSignal;
    GUIControlSlot m_guiControlSlot;
    UpdateSignal m_updateSignal;
    UpdateSlot m_updateSlot;
    ActionSignal m_actionSignal;
    const _orvenaParams* m_params;
    std::vector<ButtonPtr> m_buttons;
    bool m_shown = false;
    // The fixed grid, the dynamic grid's ratio and margin, the default
    // button type and style, and the page buttons' position and style.
    PanelSimpleProps m_props;
    int m_knobGroupOverride = -1;
    bool m_editFlag = false;
    int m_currentPage = 0;
    PanelInfo m_info;
    ButtonPtr m_previousButton;
    ButtonPtr m_nextButton;
    ButtonPtr m_closeButton;
    CText m_texts;
    GUIControlMap m_guiControls;
    Gdiplus::GraphicsPath m_outline;
    CRect m_windowRect;
    std::vector<std::uint8_t> m_background;
    std::vector<std::uint8_t> m_snapshot;
    std::vector<std::unique_ptr<ButtonItemPage>> m_pages;
    std::unique_ptr<CAssignedVariableCollection> m_assignments;

private:
    void rebuildOutline(int width, int height);
    void placeCloseButton(int width);
    void readButtons(const kvzXMLNode& element);
    void readAssignments(const kvzXMLNode& element);
    void hideUnderRedrawGuard();
    void sendAction(const ActionInfo& info);
    // Whether the command came from one of the panel's page or close buttons
    // and was handled as such.
    bool pageOrCloseCommand(HWND sender);
    void selectInRadioGroup(CTouchButton& pressed);
    // Composes the background and snapshot pixels of a shown panel.
    void render(CBitmap* background);
    void copyBeneath(CDC& target, CBitmap* background);
    void drawButtons(CDC& dc) const;
    void fillOutline(CDC& dc, std::uint8_t alpha) const;
    void fillOutline(QImage& image, std::uint8_t alpha) const;
};
