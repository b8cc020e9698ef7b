#pragma once

#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/Message.h"
#include "platform/gui/CBrush.h"
#include "platform/gui/CPen.h"
#include "platform/gui/GdiTypes.h"

#include <QImage>
#include <QPainterPath>

#include <functional>
#include <string>

// Formats of DrawText.
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
// The text is laid out in the rectangle but drawn whole, beyond it too.
inline constexpr UINT DT_NOCLIP = 0x0100;
// Measures instead of drawing: the rectangle's bottom (and for one line its
// right) moves to fit the text.
inline constexpr UINT DT_CALCRECT = 0x0400;
// Accepted: "&" is never taken as a mnemonic prefix here.
inline constexpr UINT DT_NOPREFIX = 0x0800;
// Ellipsis requests: accepted, the text is cut at the rectangle.
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;
inline constexpr UINT DT_WORD_ELLIPSIS = 0x40000;

// DrawState: a text with '&' prefixes, in the system's disabled look.
inline constexpr UINT DST_PREFIXTEXT = 0x0002;
inline constexpr UINT DSS_DISABLED = 0x0020;

// Text alignment of TextOut: the point is the text's top left, or the left
// end of its baseline.
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_BASELINE = 24;

// GetDeviceCaps: pixels per logical inch across and down.
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
// DrawFrameControl: the scroll bar arrows, and how they look.
inline constexpr UINT DFC_SCROLL = 3;
inline constexpr UINT DFCS_SCROLLUP = 0x0000;
inline constexpr UINT DFCS_SCROLLDOWN = 0x0001;
inline constexpr UINT DFCS_PUSHED = 0x0200;
inline constexpr UINT DFCS_FLAT = 0x4000;

class CBitmap;
class CFont;
struct TEXTMETRIC;
struct GdiBitmap;
class QPainter;

// A device context: drawing state (pen, brush, current position, an open
// path) over one target image. A memory context draws into the bitmap
// selected into it; window contexts (CPaintDC, CClientDC) draw into the
// window's back buffer.
class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // The handle under which a module's drawing functions reach this
    // context, and the context a handle names (null for null).
    HDC GetSafeHdc() { return reinterpret_cast<HDC>(this); }
    static CDC* FromHandle(HDC dc) { return reinterpret_cast<CDC*>(dc); }

    // A memory context, with a 1 by 1 monochrome bitmap selected until
    // another is.
    BOOL CreateCompatibleDC(CDC* other);
    // The previously selected object, or null.
    CBitmap* SelectObject(CBitmap* bitmap);
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    // Null goes back to the default font.
    CFont* SelectObject(CFont* font);
    const CFont& GetCurrentFont() const;
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;
    // The width and height of the text on one line in the current font.
    CSize GetTextExtent(const std::wstring& text) const;
    // The previous colour.
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    // Where logical (0, 0) lands on the target; every later drawing and
    // pixel access is shifted by it. The previous origin.
    CPoint SetViewportOrg(int x, int y);
    CPoint GetViewportOrg() const { return m_viewportOrg; }
    // TRANSPARENT leaves the background under the text alone; the previous mode.
    int SetBkMode(int mode);
    // What OPAQUE fills behind text; white until set. The previous colour.
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    // Lines split at newlines, left-aligned from the rectangle's top,
    // clipped to it; the height of the text.
    int DrawText(const std::wstring& text, const RECT& rect);
    // The same laid out by the DT_ format: horizontal alignment, word wrap
    // within the rectangle, or one line (DT_SINGLELINE), which DT_VCENTER
    // centres vertically.
    int DrawText(const std::wstring& text, const RECT& rect, UINT format);
    // With DT_CALCRECT: measures into rect, draws nothing. Else as above.
    int DrawText(const std::wstring& text, RECT* rect, UINT format);
    // The text as DrawText shows it on one line of that width with
    // DT_END_ELLIPSIS | DT_MODIFYSTRING: unchanged when it fits, else cut
    // and ended with "..." in the current font.
    std::wstring EndEllipsis(const std::wstring& text, int width) const;
    // A prefix text (DST_PREFIXTEXT: '&' underlines nothing and "&&" is one
    // '&') with its top left at point, within size, in the current font; with
    // DSS_DISABLED embossed as the system shows disabled text (highlight one
    // pixel down and right, shadow over it), else in the text colour. The
    // background is left as it is.
    BOOL DrawState(CPoint point, CSize size, const std::wstring& text, UINT flags);
    // The previous alignment.
    UINT SetTextAlign(UINT align);
    // One line from the point, along the font's escapement.
    BOOL TextOut(int x, int y, const std::wstring& text);

    bool IsMonochrome() const;
    // LOGPIXELSX or LOGPIXELSY, from the target image's resolution (96 when
    // it has none); 0 for any other index. A printer answers more.
    virtual int GetDeviceCaps(int index) const;
    QImage* image() { return m_image; }

    // Lines exclude their end point, so that joined segments draw each
    // pixel once.
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    void FillSolidRect(const RECT& rect, COLORREF color);
    void FillRect(const RECT& rect, const CBrush* brush);
    // A one-pixel frame just inside rect in the brush's colour.
    void FrameRect(const RECT& rect, const CBrush* brush);
    // A one-pixel 3-D frame just inside rect: the top and left sides in one
    // colour, the bottom and right sides in the other.
    void Draw3dRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
    // The pen's outline just inside rect, as wide as the pen (none for a
    // null pen), and the brush inside it (none for the null brush).
    BOOL Rectangle(const RECT& rect);
    // Fills the area with the selected brush (PATCOPY, the only operation
    // taken); false for another operation or the null brush.
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    // A scroll arrow (DFC_SCROLL) filling rect: the button face with a
    // raised edge, a sunken one while DFCS_PUSHED (a one-pixel shadow frame
    // when DFCS_FLAT), and the arrow, one pixel lower right while pushed.
    BOOL DrawFrameControl(RECT* rect, UINT type, UINT state);
    // The ellipse that fits box (right and bottom edges outside), filled
    // with the brush and outlined with the pen. A pen wider than a pixel is
    // centred on the outline a one-pixel pen draws, so it reaches half its
    // width beyond the box.
    BOOL Ellipse(const RECT& box);
    BOOL InvertRect(const RECT& rect);
    // Counter-clockwise along the ellipse in box, from the ray through start
    // to the ray through end.
    BOOL Arc(const RECT& box, POINT start, POINT end);
    // The same arc closed by the two radii, outlined with the pen and filled
    // with the brush.
    BOOL Pie(const RECT& box, POINT start, POINT end);
    // Groups of three: two control points and an end point, from the current
    // position.
    BOOL PolyBezierTo(const POINT* points, int count);
    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF color);

    // While a path is open, MoveTo, LineTo and PolyBezierTo add to it.
    BOOL BeginPath();
    BOOL CloseFigure();
    BOOL EndPath();
    BOOL StrokePath();
    BOOL FillPath();
    BOOL StrokeAndFillPath();
    const QPainterPath& path() const { return m_path; }

    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop);
    // HALFTONE averages the source pixels when shrinking; COLORONCOLOR
    // picks the nearest. The previous mode.
    int SetStretchBltMode(int mode);
    // A negative extent walks its rectangle backwards from the given start
    // ([start + extent + 1, start]); opposite signs on an axis mirror it.
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sourceWidth,
                    int sourceHeight, DWORD rop);
    // Source pixels of the key colour are left out; only an unscaled copy
    // (equal extents) is drawn.
    BOOL TransparentBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sourceWidth,
                        int sourceHeight, COLORREF key);
    BOOL MaskBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, const CBitmap& mask, int mx,
                 int my, DWORD rop4);

protected:
    void setTarget(QImage* image);
    // A device drawn through a painter that lives longer than one call (a
    // printer's, across the pages of a document): the drawing calls reach
    // it instead of an image. Null goes back to the image.
    void setDevicePainter(QPainter* painter) { m_devicePainter = painter; }
    QPainter* devicePainter() const { return m_devicePainter; }

private:
    // Runs draw on the device's painter (its state kept) or on a painter
    // over the target image; false when there is neither.
    bool drawWith(const std::function<void(QPainter&)>& draw);
    bool drawImageOnDevice(int x, int y, int width, int height, const QImage& source, int sx, int sy,
                           int sourceWidth, int sourceHeight);
    void paint(const std::function<void(QPainter&)>& draw, bool withPen, bool withBrush);
    bool mirrorPlainly(int x, int y, int width, int height, const QImage& source, int sx, int sy, int sourceWidth,
                       int sourceHeight, DWORD rop, bool mirrorX, bool mirrorY);
    void plotLine(int x0, int y0, int x1, int y1);
    BOOL drawArcPart(const RECT& box, POINT start, POINT end, bool pie);
    void drawWideEllipse(const RECT& box);
    std::uint32_t brushPixel() const;

    QImage* m_image = nullptr;
    QPainter* m_devicePainter = nullptr;
    GdiBitmap* m_selected = nullptr;
    CBitmap* m_selectedOwner = nullptr;
    GdiBitmap* m_stock = nullptr;
    bool m_memory = false;
    CPen m_defaultPen;
    CBrush m_defaultBrush{RGB(255, 255, 255)};
    CPen* m_pen = &m_defaultPen;
    CBrush* m_brush = &m_defaultBrush;
    CFont* m_font = nullptr;
    COLORREF m_textColor = RGB(0, 0, 0);
    int m_bkMode = OPAQUE;
    COLORREF m_bkColor = RGB(255, 255, 255);
    UINT m_textAlign = TA_TOP;
    int m_stretchMode = COLORONCOLOR;
    CPoint m_position;
    CPoint m_viewportOrg;
    QPainterPath m_path;
    bool m_inPath = false;
};
