#pragma once

#include "actions/ActionEnums.h"
#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/CString.h"
#include "platform/gui/CWnd.h"
#include "widgets/CRoundButton2.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>

class CDC;
class CImageCollection;
class CMCIControlBar;
namespace Gdiplus {
class Bitmap;
}
namespace kvz {
class VideoPlayer;
}

// Shows the items of one study's image collection: a square grid of
// n x n cells starting at the selected item, or the selected item alone
// (layout 1, the single view), in which a video plays. Reports, and volumes
// and raw-data sets with their attributes, are handed to the main window
// on a press. The popup viewer of the report and the review window's
// embedded and full-screen viewers are all this window. GUI thread only.
class CImageViewWnd : public CWnd {
public:
    // To the viewer itself.
    static constexpr UINT kCloseVideoMessage = WM_APP + 1;
    static constexpr UINT kCloseViewerMessage = WM_APP + 2;
    static constexpr UINT kUpdateSelectionMessage = WM_APP + 4;
    // To the parent: wParam the layout the viewer asks for.
    static constexpr UINT kLayoutRequestMessage = WM_APP + 3;
    // To the main window: wParam one of the commands below.
    static constexpr UINT kHostCommandMessage = WM_APP + 2;
    static constexpr WPARAM kOpenReportCommand = 28;
    // lParam: a new CString* with the data folder, owned by the receiver.
    static constexpr WPARAM kOpenVolumeCommand = 55;
    static constexpr WPARAM kOpenRawDataCommand = 103;
    // To the main window: the screen area a full-screen viewer covers,
    // wParam x | y << 16, lParam width | height << 16; both 0 when it no
    // longer does.
    static constexpr UINT kCoveredAreaMessage = WM_APP + 22;
    static constexpr UINT kPrevButtonId = 66;
    static constexpr UINT kNextButtonId = 68;

    using CloseSignal = boost::signals2::signal<void(bool)>;

    // The collection is not owned and must outlive the viewer.
    CImageViewWnd(bool fullScreen, CImageCollection* collection);
    ~CImageViewWnd() override;

    void Connect2CloseSignal(const CloseSignal::slot_type& slot);
    int GetLayout() const { return m_layout; }
    void SetLayout(int layout);
    void SetExitOnClick(bool exit) { m_exitOnClick = exit; }
    // Shows the collection's selection again.
    void UpdateSelection();

    // The cine control bar, replacing an earlier one; a zero-height
    // rectangle puts it beside each video instead.
    void CreateMciControl(CWnd* parent, CRect rect, bool interactive);
    // A cine command to the bar; false without a bar or a video window.
    bool DoMciCommand(ReviewCommand command, int argument);
    // Opens and plays the file on the chosen back-end.
    void prepareVideo(CString path);
    // Stops and closes the current video; nothing without one.
    void closeVideo();

    // The whole view into dc.
    void Draw(CDC* dc);
    // The size of one cell of the current layout.
    CSize defaultImageSize() const;
    // The rectangle of a cell, in client coordinates.
    CRect drawRect(int row, int column) const;
    // Where an item of the source's size stands in that cell: fitted
    // without enlarging, centred.
    CRect imageRect(int row, int column, const CSize& source) const;
    // The collection index of the item whose cell holds the point; -1 in
    // the gaps, in empty cells and outside the grid.
    int GetImageIndex(CPoint point) const;

    bool UsesFfmpeg() const { return m_useFfmpeg; }
    CMCIControlBar* GetControlBar() const { return m_controlBar.get(); }
    HWND GetMciWnd() const { return m_mciWnd; }
    kvz::VideoPlayer* GetPlayer() const { return m_player.get(); }
    CRoundButton2& GetPrevButton() { return m_prevButton; }
    CRoundButton2& GetNextButton() { return m_nextButton; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate() override;
    void OnDestroy() override;
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnParentNotify(UINT message, LPARAM lParam);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnCloseMCIWnd();
    LRESULT OnCloseViewer();
    LRESULT OnUpdateSelection();

private:
    struct PlayerDeleter {
        void operator()(kvz::VideoPlayer* player) const;
    };

    void notifyCoveredArea(int x, int y, int width, int height);
    // True when the item went to the main window.
    bool HandleSpecialFileTypes(const CString& path);
    void UpdatePrevNextButtons();
    void thumbnailUpdated(int index);
    void createFullScreenButton(CRoundButton2& button, const CRect& rect, UINT id, int style);
    // Whether a press at the client point fell on the previous or next button.
    bool onPrevNextButton(CPoint point) const;
    void closeVideo2();
    void prepareVideo2(CString path);
    // The item icon that goes with an item's path, or null.
    Gdiplus::Bitmap* iconFor(const CString& path, bool withMovie) const;
    void drawFullScreen(CDC* dc);
    void drawItem(CDC* dc, int index, int row, int column, int iconDivisor);

    bool m_fullScreen;
    CImageCollection* m_collection;
    int m_layout = 2;
    int m_previousLayout = 2;
    int m_savedIndex = 0;
    // A grid press saved the selection for the single view it asked for.
    bool m_savedByPress = false;
    bool m_exitOnClick = false;
    std::unique_ptr<Gdiplus::Bitmap> m_movieIcon;
    std::unique_ptr<Gdiplus::Bitmap> m_volumeIcon;
    std::unique_ptr<Gdiplus::Bitmap> m_rawIcon;
    CRoundButton2 m_prevButton;
    CRoundButton2 m_nextButton;
    CloseSignal m_closeSignal;
    boost::signals2::scoped_connection m_thumbnailConnection;
    std::function<void(int, int)> m_rangeFunction;

    bool m_useFfmpeg = false;
    std::unique_ptr<CMCIControlBar> m_controlBar;
    bool m_barAutoPlaced = false;
    HWND m_mciWnd = nullptr;
    std::unique_ptr<kvz::VideoPlayer, PlayerDeleter> m_player;
};
