#pragma once

#include "platform/CPoint.h"
#include "platform/gui/CWnd.h"
#include "widgets/GdiThumbnail.h"

#include <memory>
#include <string>

class CDC;
class CMCIControlBar;

// The full-screen window in which the thumbnail strip shows one stored
// item: a still image at its own size, placed in the imaging area, or an
// avi or mpg clip played in an MCI window with the control bar under it. A
// click anywhere, also on the clip, closes it. While it shows an item the
// item's path stands in utilsOrvena::ThumbnailImagePath, and the main window
// hears where the picture lies (WM_APP+22). GUI thread only.
class CImageWnd : public CWnd {
public:
    // Posted by the thumbnail zone once the window exists: show the item.
    static constexpr UINT kShowMessage = WM_APP + 2;
    // To itself: a press on the clip closes the window.
    static constexpr UINT kCloseMessage = WM_APP + 1;
    // To the main window: wParam left | top << 16, lParam width | height << 16.
    static constexpr UINT kCoveredAreaMessage = WM_APP + 22;

    explicit CImageWnd(const std::wstring& path);
    ~CImageWnd() override;

    // Loads and shows the item.
    LRESULT OnShowViewer();

    const std::wstring& GetPath() const { return m_path; }
    HWND GetMCIWindow() const { return m_mciWnd; }
    bool HasPicture() const { return m_picture.bitmap != nullptr; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnPaint() override;
    void OnDestroy() override;

private:
    void ShowPicture();
    void ShowClip();
    void Draw(CDC* dc);
    // The imaging area's top-left in screen coordinates and its size.
    CPoint AreaOrigin() const;
    // A placement in the main window's client coordinates, in screen ones.
    static CPoint ToScreen(CPoint point);
    static void NotifyCoveredArea(CPoint at, int width, int height);

    std::unique_ptr<CMCIControlBar> m_controlBar;
    std::wstring m_path;
    GdiThumbnail m_picture;
    CPoint m_pictureAt;
    HWND m_mciWnd = nullptr;
};
