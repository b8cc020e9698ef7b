#pragma once

#include "platform/CString.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/ComboBoxMessages.h"
#include "widgets/ComboItem.h"
#include "widgets/DropMessages.h"

#include <memory>
#include <vector>

class CAdvComboEdit;
class CDropWnd;
class CFont;


// A combo box that draws itself and keeps its own entries, so that entries
// can be disabled (skipped by the keys, not to be chosen in the list), the
// drop-down window (CDropWnd) opens above or below to fit and can be
// resized, and the editable style completes the typed text from the entries
// (ACBS_AUTOAPPEND) or lists the entries that match it (ACBS_AUTOSUGGEST).
// It answers the CB_ messages above and sends the CBN_ notifications to the
// parent it was given (WM_COMMAND, id in the low word, code in the high
// word, lParam the box's handle). Entries are never sorted.
class CAdvComboBox : public CWnd {
public:
    // The window class under which the box is made and placed in templates.
    static constexpr const wchar_t* kClassName = L"SuperComboBox";

    // flag is not read; parent receives the notifications (null: the parent
    // window the box is made in). Registers the window class kClassName the
    // first time; a class that cannot be registered throws
    // CResourceException.
    explicit CAdvComboBox(BOOL flag = false, CWnd* parent = nullptr);
    ~CAdvComboBox() override;

    // Loads the entries from the string of number id in the current
    // resource module (one entry a line) and makes the box with the window
    // styles (CBS_DROPDOWN or CBS_DROPDOWNLIST) in parent.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Escape while closed, or the Escape character, with a parent.
    virtual void OnSelectionCancel() {}
    // The Return character with a parent, and every close asked while
    // nothing is open (what follows each choice from the list).
    virtual void OnSelectionComplete() {}
    CFont* GetFont() const { return m_pFont.get(); }

    int AddString(const wchar_t* text);
    int InsertString(int index, const wchar_t* text);
    int DeleteString(int index);
    int FindString(int start, const wchar_t* text) const;
    int FindStringExact(int start, const wchar_t* text) const;
    int SelectString(int start, const wchar_t* text);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // The entry the current text names, or -1.
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, wchar_t* buffer) const;
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    void GetWindowText(CString& text) const;
    int GetWindowText(wchar_t* buffer) const;
    std::wstring GetWindowText() const;
    void SetWindowText(const wchar_t* text);
    void RemoveAllItems();
    BOOL GetDroppedState() const { return m_bDropped; }
    void GetDroppedControlRect(RECT* rect) const;
    void ShowDropDown(BOOL show = true);
    int GetTopIndex() const;
    int SetTopIndex(int index);
    DWORD GetEditSel() const;
    int SetEditSel(int start, int end);
    int LimitText(int length);
    int GetMaxVisibleItems() const { return m_nMaxVisible; }
    void SetMaxVisibleItems(int count) { m_nMaxVisible = count; }
    int GetItemDisabled(int index) const;
    int SetItemDisabled(int index, int disabled);
    int GetItemFlag(int index) const;
    int SetItemFlag(int index, int flag);
    DWORD GetItemData(int index) const;
    int SetItemData(int index, DWORD data);
    void* GetItemDataPtr(int index) const;
    int SetItemDataPtr(int index, void* data);
    void ModifyACBStyle(DWORD remove, DWORD add);
    DWORD GetACBStyle() const { return m_acbStyle; }
    int GetIdealDroppedWidth() const;
    int SetItemHeight(int index, UINT height);
    void SetDropScrollWidth(int width) { m_nDropScrollWidth = width; }

    // The open drop-down window, or null.
    CDropWnd* GetDropWnd() const { return m_pDropWnd.get(); }
    CAdvComboEdit* GetEdit() const { return m_pEdit.get(); }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnPaint() override;
    void OnTimer(std::uintptr_t id) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeatCount, UINT flags) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;
    void OnSetFocus(CWnd* oldWindow) override;
    void OnKillFocus(CWnd* newWindow) override;

private:
    static void registerWindowClass();
    void setUp();
    void loadEntries(UINT id);
    void makeEdit();
    void notify(UINT code);
    bool valid(int index) const { return index >= 0 && index < GetCount(); }
    bool editable() const;
    void step(UINT key);
    void stepOpenList(UINT key);
    void stepEntries(UINT key);
    void choose(int index);
    LRESULT toggle();
    LRESULT open(const std::vector<ComboItem>& items);
    LRESULT close();
    void onEditCommand(UINT code);
    void complete();
    void suggest(const std::wstring& typed);
    CRect hotArea() const;
    int themedButtonState() const;

    CWnd* m_pParent;
    std::vector<ComboItem> m_items;
    int m_nCurSel = -1;
    std::wstring m_strText;
    std::unique_ptr<CAdvComboEdit> m_pEdit;
    std::unique_ptr<CFont> m_pFont;
    std::unique_ptr<CDropWnd> m_pDropWnd;
    bool m_bDropped = false;
    CRect m_rcButton;
    DWORD m_acbStyle = ACBS_INSETEDIT;
    int m_nMaxVisible = -1;
    int m_nDropScrollWidth = 0;
    int m_nWheelDelta = 0;
    bool m_bHasFocus = false;
    bool m_bEditFocusNotified = false;
    bool m_bSelectionMade = false;
    bool m_bEditTextPending = true;
    bool m_bCreatedByCreate = false;
    bool m_bAutoAppendAllowed = false;
    bool m_bHot = false;
    bool m_bHotTimer = false;
    UINT m_createId = 0;
};
