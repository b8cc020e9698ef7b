#pragma once

#include "platform/CSize.h"
#include "platform/gui/GdiTypes.h"

#include <QImage>

#include <vector>

class CBitmap;
class CDC;
class CWnd;
class QWidget;

// Images of one size, each kept as its own copy with the pixels of its
// mask colour transparent.
class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // flags and grow are the platform's; only the size matters here.
    BOOL Create(int width, int height, unsigned flags, int initial, int grow);
    // A bitmap wider than the list's images adds one image per image
    // width. The index of the first image added, or -1.
    int Add(const CBitmap* bitmap, COLORREF mask);
    // One image with its own transparency, scaled to the list's size when
    // it differs. Its index, or -1 before Create and for a null image.
    int Add(const QImage& image);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    CSize GetImageSize() const { return m_size; }
    // Draws the image with its transparent pixels left out.
    BOOL Draw(CDC* dc, int index, POINT at) const;
    // Null for an index outside the list.
    const QImage* image(int index) const;

    // Dragging one image over a window: BeginDrag picks the image and the
    // hot spot within it; DragEnter shows it over the window at a client
    // point, DragMove moves it, DragShowNolock hides and shows it,
    // DragLeave takes it off the window and EndDrag forgets it.
    BOOL BeginDrag(int index, POINT hotSpot) const;
    static BOOL DragEnter(CWnd* window, POINT point);
    static BOOL DragMove(POINT point);
    static BOOL DragShowNolock(BOOL show);
    static BOOL DragLeave(CWnd* window);
    static void EndDrag();
    // Whether an image is being dragged and shown now, and where its hot spot is.
    static bool IsDragShown();
    static POINT DragPosition();
    // The top-level window showing the dragged image, while it is shown.
    static const QWidget* DragImageWindow();

private:
    CSize m_size;
    std::vector<QImage> m_images;
};
