#pragma once

#include "platform/CString.h"
#include "platform/WinGeometry.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CStatic.h"

class CBrush;
class CDC;

// One text of a touch panel or layout: drawn transparently over whatever
// lies under it, in its font, size and colour, through the parent's
// drawing context as a static control draws. With DT_NOCLIP the text goes
// beyond the window onto the parent's area, so a window of one pixel can
// carry a label of any length.
class CShadowedTextWnd : public CStatic {
public:
    // The window identifier of every shadowed text.
    static constexpr UINT kControlId = 0xFFFF;

    // Keeps the values and makes the window at once: a child of parent
    // with no text and style WS_CHILD at rect, shown without activation.
    CShadowedTextWnd(const CString& text, const RECT& rect, CWnd* parent, const CString& fontFace, int pointSize,
                     COLORREF colour, UINT format);
    ~CShadowedTextWnd() override;

    // Repaints the whole window, background first, also for the same text.
    void SetText(const CString& text);

    // The text untranslated; it is translated each time it is drawn.
    const CString& GetText() const { return m_text; }
    const CString& GetFontFace() const { return m_fontFace; }
    int GetPointSize() const { return m_pointSize; }
    COLORREF GetColour() const { return m_colour; }
    UINT GetFormat() const { return m_format; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The reflected control-colour message: a transparent background and
    // the null brush.
    CBrush* CtlColor(CDC* dc, UINT ctlColor);
    // The first time saves the parent's pixels under the window and draws
    // nothing; later times put the saved pixels back. The picture is never
    // taken again, also after a move.
    BOOL OnEraseBkgnd(CDC* dc);
    void OnPaint() override;

private:
    // Where the window's client area starts in the drawing context's
    // coordinates: the parent's when there is one.
    CPoint drawingOrigin() const;
    // The background, then the text.
    void paintText(CDC& dc);

    CBitmap m_background;
    CString m_fontFace;
    int m_pointSize = 0;
    COLORREF m_colour = 0;
    UINT m_format = 0;
    CString m_text;
};
