#pragma once

#include "actions/IActionStateConsumer.h"
#include "actions/cSigSlot.h"
#include "commonui/ButtonAction.h"
#include "console/ButtonInfo.h"
#include "console/CConsole.h"
#include "widgets/CRoundButton2.h"

#include <string>
#include <vector>

class CTouchPanel;
class kvzXMLNode;

// One button of a touch-screen panel: a styled round button bound by its
// name to the console button's actions, showing the states and texts those
// actions publish. It sends no action itself: its panel hears of the click
// and asks it for the action that fits. Its check state goes out on its GUI
// control signal to the panels that show and hide with it.
class CTouchButton : public CRoundButton2, public IActionStateConsumer {
public:
    using GUIControlSignal = cSignal<void, const CString&, int, bool>;
    // The auto-size page lays its buttons out again on this message.
    static constexpr UINT kVisibilityChangedMessage = WM_APP + 76;
    // The icon's transparent colour.
    static constexpr unsigned long kIconColorKey = 0xFFFFFF;

    CTouchButton();
    ~CTouchButton() override;

    // The button from its element of the layout file, with the panel's
    // default type and style; then its icons and its actions.
    void serialize(const kvzXMLNode& node, ButtonType defaultType, int defaultStyle);
    // Creates the window, or moves the existing one, and applies the
    // visible and enabled values.
    BOOL CreateButton(const CRect& rect, CWnd* parent);
    void SetAction(const ButtonAction& action);
    // Connects the GUI control signal to the panels that follow this button.
    void AssignGUIControl(const std::vector<CConsole::TouchPanelPtr<>>& panels);
    // On WQZ and Velmora consoles their own variant (the number plus 800)
    // comes first.
    void SetStyle(int style);
    void SetVisible(int visible);
    void SetEnabled(int enabled);
    void EnableEditMode(bool on);
    bool GetEditMode() const { return m_editMode; }
    bool IsButtonVisible() const;
    // Fits the text into the button; false when it does not fit and
    // truncate is off, which leaves the window text as it was.
    bool SetButtonCaption(const CString& text, bool truncate);

    // The actions while the window is enabled, else an empty entry.
    void GetPush1(ActionInfo& out) const { out = enabledOrNone(m_action.Push1); }
    void GetPush2(ActionInfo& out) const { out = enabledOrNone(m_action.Push2); }
    void GetIncrement(ActionInfo& out) const { out = enabledOrNone(m_action.Increment); }
    void GetDecrement(ActionInfo& out) const { out = enabledOrNone(m_action.Decrement); }
    const ActionInfo& GetPush1() const { return m_action.Push1; }
    const ActionInfo& GetPush2() const { return m_action.Push2; }
    void SetPush1(const ActionInfo& info) { m_action.Push1 = info; }
    void SetPush2(const ActionInfo& info) { m_action.Push2 = info; }
    void SetIncrement(const ActionInfo& info) { m_action.Increment = info; }
    void SetDecrement(const ActionInfo& info) { m_action.Decrement = info; }
    const ButtonAction& GetAction() const { return m_action; }

    const CString& GetName() const { return m_info.name; }
    void SetName(CString name) { m_info.name = std::move(name); }
    int GetRow() const { return m_info.cell.row; }
    int GetCol() const { return m_info.cell.column; }
    void SetRow(int row) { m_info.cell.row = row; }
    void SetCol(int column) { m_info.cell.column = column; }
    int GetDefaultCheck() const { return m_info.check; }
    const ButtonInfo& GetInfo() const { return m_info; }
    ButtonInfo* GetInfoP() { return &m_info; }

    GUIControlSignal& GetGUIControlSignal() { return m_guiControlSignal; }
    // The button as its panel composes it: its whole face at (0, 0) of dc.
    void RenderTo(CDC* dc);

protected:
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    // The panel turns the wheel over its buttons.
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;

private:
    void OnActionState(const ActionStateInfo& key, int state) override;
    void OnActionText(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value) override;

    ActionInfo enabledOrNone(const ActionInfo& info) const;
    // The text keys of the action set, registered again.
    void registerTexts();
    // Emits the check state inside a redraw scope.
    void publishCheck();
    void applyVisibility();
    void applyEnabled();
    // Sets an icon (or the checked icon) from a protocol file name.
    void loadIcon(CString& name, bool checked);

    GUIControlSignal m_guiControlSignal;
    ButtonInfo m_info;
    ButtonAction m_action;
    bool m_editMode = false;
};
