#pragma once

#include "platform/CRect.h"
#include "platform/gui/CTabCtrl.h"
#include "platform/gui/DrawItem.h"

class CDC;

// A tab control whose tabs can be disabled one by one: a disabled tab is
// drawn greyed, cannot be clicked and is skipped by the keys. Subclasses
// say which tabs are enabled.
class CTabCtrlWithDisable : public CTabCtrl {
public:
    // Takes over the dialog's tab control and draws its tabs itself; when
    // tab 0 is disabled the next enabled one becomes active.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // The nearest enabled tab after (before) from, wrapping past the end
    // (start) when asked; -1 when there is none.
    int NextEnabledTab(int from, BOOL wrap);
    int PrevEnabledTab(int from, BOOL wrap);
    // Asks the parent with TCN_SELCHANGING (a negative answer refuses),
    // selects the tab and tells the parent with TCN_SELCHANGE.
    BOOL SetActiveTab(UINT tab);
    // Ctrl+Tab, Ctrl+PageDown (next) and Ctrl+Shift+Tab, Ctrl+PageUp
    // (previous) of a property sheet, wrapping; TRUE when the key was one of them.
    BOOL TranslatePropSheetMsg(MSG* msg);

    virtual void DrawItem(DRAWITEMSTRUCT* item);
    virtual BOOL IsTabEnabled(int tab) = 0;
    // The tab's text centred in rect; a disabled one in grey over a
    // highlight-coloured copy one pixel up and left.
    virtual void OnDrawText(CDC& dc, CRect rect, const wchar_t* text, BOOL disabled);
    // Left and Right move to the previous or next enabled tab, no further.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A click on a disabled tab is refused (result 1).
    void OnSelChanging(NMHDR* header, LRESULT* result);

private:
    LRESULT notifyParent(UINT code);
};
