#pragma once

#include "Zones/CZone.h"
#include "Zones/ThumbnailList.h"
#include "Zones/ThumbnailStripGeometry.h"

#include "platform/gui/CBitmap.h"
#include "platform/gui/GdiplusBitmap.h"

#include <functional>
#include <memory>
#include <string>

namespace kvz {
class VideoPlayer;
}

// The strip of thumbnails of the current study's images, clips, volumes and
// raw data beside the image: arrows scroll it, a highlighted item shows its
// delete box, a click opens the item. The window's region holds only the
// message box, the arrows in use and the thumbnail frames. Pictures are
// made on the idle-priority thumbnail workers and posted back to the zone
// window, which owns what they hand over.
class CZoneThumbnail : public CZone {
public:
    // A worker's picture: wParam the ThumbnailRequest, lParam the GdiThumbnail.
    static constexpr UINT kPictureMessage = WM_APP + 10000;
    static constexpr UINT kClosePlayerMessage = WM_APP + 10001;
    // The main window's message and its codes that open a volume or a raw
    // data set; lParam a new wide string the receiver frees.
    static constexpr UINT kHostMessage = WM_APP + 2;
    static constexpr WPARAM kOpenVolume = 55;
    static constexpr WPARAM kOpenRawData = 103;

    // Makes the window that shows an image or a clip full screen; the zone
    // owns it. The viewer lives above the zones: the host sets this.
    using ImageViewerFactory = std::function<std::unique_ptr<CWnd>(const std::wstring& path)>;
    static void SetImageViewerFactory(ImageViewerFactory factory);

    explicit CZoneThumbnail(const ZoneInfo& info);
    // Destroys the window first, so that pictures still queued are freed.
    ~CZoneThumbnail() override;

    int IsRectMask() override { return 0; }
    void Draw(CDC* dc) override;
    void DoAction(int code, long value) override;
    void WheelChangeVariableValue(int delta) override;
    void MouseLeave() override;
    void MouseMove(CPoint point) override;
    void MouseChangeVariableValue(CPoint point) override;

    void DrawMessage(CDC* dc);
    void PopulateThumbnails();
    bool RemoveImage(unsigned index);
    void ShowImage(const std::wstring& path);
    void HideImage();
    void closePlayer();

    bool isVertical() const { return m_geometry.IsVertical(); }
    CRect GetImageRect(std::size_t index) const { return m_geometry.GetImageRect(index, m_list.FirstVisible()); }
    const ThumbnailStripGeometry& Geometry() const { return m_geometry; }
    const std::vector<ThumbnailInfo>& Thumbnails() const { return m_list.Items(); }
    std::size_t FirstVisible() const { return m_list.FirstVisible(); }
    const CWnd* ImageWindow() const { return m_imageWnd.get(); }
    // The video player's window while "UseFfmpeg" clips play in it.
    CWnd* PlayerWindow() const { return m_playerWnd.get(); }
    static bool UsesFfmpeg() { return m_bUseFfmpeg; }

protected:
    void UpdateZone(bool force) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDiscardedMessage(const MSG& msg) override;

private:
    LRESULT OnPopulateThumbnail(WPARAM wParam, LPARAM lParam);
    void onClosePlayer();
    void CreateVisibleImages();
    void RequestPicture(std::size_t index);
    // A rounded rectangle around thumbnail index as the context's path;
    // false when the thumbnail is not shown.
    bool CreateBorderPath(CDC* dc, std::size_t index) const;
    void AddArrowRegions(CRgn& region) const;
    void DrawThumbnail(CDC* dc, std::size_t index);
    bool AllFit() const { return m_list.Items().size() <= m_geometry.VisibleCount(); }
    bool CanScrollBack() const { return m_list.FirstVisible() > 0; }
    bool CanScrollForward() const
    {
        return m_list.FirstVisible() + m_geometry.VisibleCount() < m_list.Items().size();
    }
    // One step back (negative) or forward; false at that end of the list.
    bool Scroll(int step);
    // The thumbnail under the point; -1 when none.
    int HitThumbnail(CPoint point) const;
    void DeleteHighlighted();
    void OpenItem(const std::wstring& path);
    void SignalHover(bool over);

    ThumbnailStripGeometry m_geometry;
    ThumbnailList m_list;
    bool m_populated = false;
    bool m_overPrevious = false;
    bool m_overNext = false;
    CFont m_thumbFont;
    std::unique_ptr<CWnd> m_imageWnd;
    std::unique_ptr<kvz::VideoPlayer> m_player;
    std::unique_ptr<CWnd> m_playerWnd;
    CBitmap m_top, m_bottom, m_topH, m_bottomH, m_right, m_left, m_rightH, m_leftH;
    std::unique_ptr<Gdiplus::Bitmap> m_movieIcon, m_movieVcrIcon, m_volumeIcon, m_rawIcon;

    static bool m_bUseFfmpeg;
};
