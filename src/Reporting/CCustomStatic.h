#pragma once

#include "platform/CString.h"
#include "platform/gui/CToolTipCtrl.h"
#include "platform/gui/CWnd.h"

// A label of the report pages: its text in light colour on the page's
// colour, in the window's font or an Arial of a chosen size, aligned left,
// right or centred (left whenever the text is wider than the label), with a
// tool tip that shows only while it has a text. GUI thread.
class CCustomStatic : public CWnd {
public:
    static constexpr UINT kToolId = 1;

    explicit CCustomStatic(COLORREF background);

    // A plain child window that paints itself; the text is kept as given.
    BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    virtual CString GetText() const;
    virtual void SetText(const wchar_t* text);
    void SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const { return m_textColour; }
    COLORREF GetBackgroundColor() const { return m_background; }
    // Empty deactivates the tool tip.
    void SetToolTipText(const wchar_t* text);
    // Set before the window is created: tenths of a point (0: the window's
    // font) and 0 left, 1 right, 2 centred.
    void SetPointSize(int tenths) { m_pointSize = tenths; }
    int GetPointSize() const { return m_pointSize; }
    void SetAlignment(int alignment) { m_alignment = alignment; }
    int GetAlignment() const { return m_alignment; }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }

    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    int OnCreate() override;
    void OnPaint() override;
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CToolTipCtrl m_toolTip;
    CString m_text;
    int m_pointSize = 0;
    int m_alignment = 0;
    COLORREF m_textColour;
    COLORREF m_background;
};
