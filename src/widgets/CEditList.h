#pragma once

#include "platform/CString.h"
#include "platform/gui/CListCtrl.h"

#include <functional>
#include <memory>
#include <vector>

class CButton;
class CEdit;

// A report list in which a whole row is edited at once: one edit control
// or check box per column lies over the row being edited; the keyboard
// moves between rows and columns, a caller's callback validates the row,
// and the values go back into the row's columns when the edit ends.
class CEditList : public CListCtrl {
public:
    // Non-zero when the column's control holds a valid value.
    using ValidateColumnCallback = std::function<int(int column, CWnd* control)>;

    // One column's control; the list owns it.
    class Editor {
    public:
        explicit Editor(CWnd* control) : m_control(control) {}
        virtual void SetText(CString text);
        virtual void GetText(CString& text);
        // ES_LEFT, ES_CENTER or ES_RIGHT.
        virtual void SetAlignment(int style);
        virtual ~Editor();

        CWnd* m_control;
        int m_item = 0;
        int m_subItem = -1;
        // The end-of-edit notice then carries no text.
        bool m_noText = false;
    };
    // A check box: "Yes" (in any case) checks it; checked reads "Yes".
    class ButtonEditor : public Editor {
    public:
        using Editor::Editor;
        void SetText(CString text) override;
        void GetText(CString& text) override;
        void SetAlignment(int style) override;
    };

    CEditList();
    ~CEditList() override;

    // The i-th control added edits column i. It must be a hidden child of
    // the list, made with new: the list destroys and deletes it.
    void AddControl(CEdit* edit);
    void AddControl(CButton* button);
    ValidateColumnCallback SetValidateColumnCallback(ValidateColumnCallback callback);
    // Item -1 appends an empty row and edits it.
    void BeginInPlaceEdit(int item, int column);
    // The column whose control had the focus; -1 when none, when no row was
    // being edited or when the row was invalid (then deleted if asked).
    int EndInPlaceEdit(BOOL deleteInvalid);
    // The row being edited, -1 when none.
    int GetEditItem() const { return m_editItem; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void ShowInPlaceControl(int item, int column);
    int Validate(int item);
    int HitTestEx(CPoint& point, int* column) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnSetFocus(CWnd* oldWindow) override;
    void OnDestroy() override;
    void OnLvnItemchanged(const NMLISTVIEW& change);
    void OnLvnEndlabeledit(const NMLVDISPINFOW& info);
    // Scrolling takes the focus to the list (which ends the edit) first.
    void OnHScroll(int dx);
    void OnVScroll(int dy);

private:
    void AddControl(CWnd* control, Editor* editor);
    int editorIndexOf(HWND window) const;
    void focusNeighbour(int index, bool backwards);

    std::vector<Editor*> m_editors;
    ValidateColumnCallback m_validateColumn;
    int m_editItem = -1;
};
