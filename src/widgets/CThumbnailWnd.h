#pragma once

#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/gui/CWnd.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <functional>
#include <memory>

class CDC;
class CImageCollection;
namespace Gdiplus {
class Bitmap;
}

// A strip of thumbnails: one row of slots of aspect 4:3 showing the items
// of an image collection with their number, check box, file-type icon and
// store mark, a frame around the current item, and an arrow at each end
// while there is more to see that way. It scrolls one item at a time, by
// wheel, by resting the pointer over an arrow, or when asked, and tells the
// collection which items it shows. It takes no click itself: the windows
// that derive from it ask GetImageIndex what lies under the pointer.
//
// The slot geometry is fixed when the window is created. GUI thread only.
class CThumbnailWnd : public CWnd {
public:
    CThumbnailWnd();
    ~CThumbnailWnd() override;

    // Attaches the collection (not owned; it must outlive the window or be
    // detached first): the strip repaints on its change signal and reports
    // its range to it. Null only clears the pointer.
    void setImageCollection(CImageCollection* collection);
    // Back to the first item.
    void Refresh();
    // One item forward or back; false at that end.
    bool Scroll(bool forward);
    // Brings the current item to the first slot unless it is shown already;
    // 1 when the strip moved, else 0.
    int ScrollToSelection();
    // The item index under the client point, -1 for none; part is 1 over
    // the item's check box, else 0.
    int GetImageIndex(CPoint point, int& part);

protected:
    void CalculateImageDimentions();
    void DrawImages(CDC* dc);
    bool DrawLeftArrow();
    bool DrawRightArrow();
    CRect GetLeftRect();
    CRect GetRightRect();
    // Tells the collection the shown range and cuts the window down to the
    // filled slots and the shown arrows.
    void UpdateVisibleRegion();
    // Repaints when the item is shown.
    void thumbnailUpdated(int index);

    int OnCreate() override;
    void OnDestroy() override;
    void OnPaint() override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point) override;
    // Takes the keyboard focus, so that the wheel reaches the strip as soon
    // as the pointer is over it.
    LRESULT OnNcHitTest(CPoint point) override;
    // Scrolls while the pointer rests over an arrow's band.
    void OnTimer(std::uintptr_t id) override;

    int m_firstVisible = 0;
    CImageCollection* m_collection = nullptr;

private:
    int ItemCount() const;
    int SlotLeft(int slot) const { return m_leftMargin + slot * (m_width + 1); }
    void DrawSlot(CDC* dc, int slot, int index);
    void DrawItemNumber(CDC* dc, int x, int index);

    std::unique_ptr<Gdiplus::Bitmap> m_movieIcon;
    std::unique_ptr<Gdiplus::Bitmap> m_movieVcrIcon;
    std::unique_ptr<Gdiplus::Bitmap> m_volumeIcon;
    std::unique_ptr<Gdiplus::Bitmap> m_rawIcon;
    std::unique_ptr<Gdiplus::Bitmap> m_leftArrow;
    std::unique_ptr<Gdiplus::Bitmap> m_rightArrow;
    std::unique_ptr<Gdiplus::Bitmap> m_checkOn;
    std::unique_ptr<Gdiplus::Bitmap> m_checkOff;
    std::unique_ptr<Gdiplus::Bitmap> m_storeSuccess;
    std::unique_ptr<Gdiplus::Bitmap> m_storeFailed;
    std::unique_ptr<Gdiplus::Bitmap> m_storeMixed;
    int m_visibleCount = 0;
    int m_height = 0;
    int m_width = 0;
    int m_leftMargin = 0;
    boost::signals2::scoped_connection m_connection;
    std::function<void(int, int)> m_rangeFunction;
};
