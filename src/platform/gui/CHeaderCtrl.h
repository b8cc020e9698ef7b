#pragma once

#include "platform/gui/CWnd.h"
#include "platform/gui/GdiTypes.h"

#include <string>
#include <vector>

class CDC;
class CImageList;

// Header messages, item fields and formats.
inline constexpr UINT HDM_GETITEMCOUNT = 0x1200;
inline constexpr UINT HDM_DELETEITEM = 0x1202;
inline constexpr UINT HDM_LAYOUT = 0x1205;
inline constexpr UINT HDM_GETITEMRECT = 0x1207;
inline constexpr UINT HDM_SETIMAGELIST = 0x1208;
inline constexpr UINT HDM_INSERTITEMW = 0x120A;
inline constexpr UINT HDM_GETITEMW = 0x120B;
inline constexpr UINT HDM_SETITEMW = 0x120C;
inline constexpr UINT HDI_WIDTH = 0x0001;
inline constexpr UINT HDI_TEXT = 0x0002;
inline constexpr UINT HDI_FORMAT = 0x0004;
inline constexpr UINT HDI_LPARAM = 0x0008;
inline constexpr UINT HDI_BITMAP = 0x0010;
inline constexpr UINT HDI_IMAGE = 0x0020;
inline constexpr UINT HDI_ORDER = 0x0080;
inline constexpr int HDF_LEFT = 0x0000;
inline constexpr int HDF_RIGHT = 0x0001;
inline constexpr int HDF_CENTER = 0x0002;
inline constexpr int HDF_JUSTIFYMASK = 0x0003;
inline constexpr int HDF_IMAGE = 0x0800;
inline constexpr int HDF_BITMAP_ON_RIGHT = 0x1000;
inline constexpr int HDF_BITMAP = 0x2000;
inline constexpr int HDF_STRING = 0x4000;
// Headings that act as buttons: only then does a click notify the parent.
inline constexpr DWORD HDS_BUTTONS = 0x0002;
// The image list of the headings' images (HDM_SETIMAGELIST's wParam).
inline constexpr WPARAM HDSIL_NORMAL = 0;
// Sent to the parent when a heading was pressed and released.
inline constexpr UINT HDN_ITEMCLICKW = static_cast<UINT>(-322);

// One heading; the fields named in mask are read or written. A 64-bit-safe
// parameter.
struct HDITEMW {
    UINT mask = 0;
    int cxy = 0;
    wchar_t* pszText = nullptr;
    HBITMAP hbm = nullptr;
    int cchTextMax = 0;
    int fmt = 0;
    LPARAM lParam = 0;
    int iImage = 0;
    // The heading's place from the left, 0 first.
    int iOrder = 0;
};

struct NMHEADERW {
    NMHDR hdr;
    int iItem = -1;
    int iButton = 0;
    HDITEMW* pitem = nullptr;
};

// Where a header goes (HDM_LAYOUT): the header's place is answered in
// pwpos, and prc shrinks to the area below it.
struct HDLAYOUT {
    RECT* prc = nullptr;
    WINDOWPOS* pwpos = nullptr;
};

// The column headings of a report list: a row of headings side by side,
// each with a width, text, format, parameter, bitmap, image index and its
// place from the left (its order; a new heading takes the place of its
// index). With HDS_BUTTONS a heading pressed and released tells the parent
// HDN_ITEMCLICKW. Each heading is drawn by DrawHeading, which a derived
// header replaces to paint it itself; a format with HDF_IMAGE shows the
// heading's image of the image list (HDM_SETIMAGELIST), after the text with
// HDF_BITMAP_ON_RIGHT, else before it.
class CHeaderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // The new heading's index (at most the count), or -1.
    int InsertItem(int index, const HDITEMW* item);
    BOOL DeleteItem(int index);
    BOOL GetItem(int index, HDITEMW* item) const;
    BOOL SetItem(int index, const HDITEMW* item);
    BOOL GetItemRect(int index, RECT* rect) const;
    // The list is the caller's; the previous one, or null.
    CImageList* SetImageList(CImageList* images);
    CImageList* GetImageList() const { return m_images; }
    // The height the default layout gives the header.
    static constexpr int kDefaultHeight = 20;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    // The default heading: face colour, raised edge, the text after the
    // format.
    virtual void DrawHeading(CDC& dc, int index, const CRect& rect);
    // The default layout: the header at the top of *layout->prc,
    // kDefaultHeight high, the rest below it.
    virtual void Layout(HDLAYOUT* layout);
    int headingAt(CPoint point) const;

private:
    struct Heading {
        int width = 0;
        std::wstring text;
        HBITMAP bitmap = nullptr;
        int format = HDF_LEFT | HDF_STRING;
        LPARAM param = 0;
        int image = 0;
        int order = 0;
    };
    void placeAt(int index, int order);
    bool valid(int index) const { return index >= 0 && index < GetItemCount(); }
    static void apply(Heading& heading, const HDITEMW& item);

    std::vector<Heading> m_items;
    int m_pressed = -1;
    CImageList* m_images = nullptr;
};
