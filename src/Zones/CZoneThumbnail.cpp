/*
 * Fills the strip with the current study's items, collects their pictures and opens or deletes
 * what the user picks. PopulateThumbnails sets the geometry, then the list, and
 * CreateVisibleImages calls RequestPicture for shown items that lack a picture. A worker's answer
 * returns as kPictureMessage through WindowProc to OnPopulateThumbnail, which matches it to an
 * item by index and path. OpenItem posts volumes and raw data to the main window or falls back to
 * ShowImage, which uses the research viewer, the video player or an image window. HideImage closes
 * the last two and runs before a file is deleted.
 */
#include "Zones/CZoneThumbnail.h"

#include "Patient/Patient.h"
#include "Zones/CImageWnd.h"
#include "Zones/ResearchDataViewer.h"
#include "Zones/ThumbnailFileDeleter.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/ImageFile.h"
#include "commonui/LocalizedText.h"
#include "foundation/CEntity.h"
#include "platform/CString.h"
#include "platform/CThreeDBase.h"
#include "platform/Window.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CPaintDC.h"
#include "platform/gui/DialogTemplate.h"
#include "screendvr/VideoPlayer.h"
#include "sysutil/sysutil.h"
#include "widgets/CImageCollection.h"
#include "widgets/CThumbNailer.h"
#include "widgets/MaskedBitmap.h"
#include "widgets/ThumbnailResult.h"
#include "widgets/ThumbnailWorkers.h"

#include <QSize>
#include <QString>
#include <QWidget>

#include <algorithm>

#include <filesystem>
#include <utility>

// Shared by all zones of this class; each constructor reads it from the profile again, so the
// newest zone's reading counts for all.
bool CZoneThumbnail::m_bUseFfmpeg = false;

namespace {

// Set and used on the GUI thread only.
CZoneThumbnail::ImageViewerFactory& thumbnailViewerFactory()
{
    // Built on the first call, so the factory can be set at any point of the program's start.
    static CZoneThumbnail::ImageViewerFactory factory;
    return factory;
}

// The whole screen, as the main window covers it.
CRect thumbnailScreenRect()
{
    // This size stands only while there is no main window.
    CRect screen(0, 0, 1024, 768);
    if (CWnd* main = AfxGetMainWnd())
        main->GetWindowRect(&screen);
    // Only the size is kept: a main window at (100, 50)-(1380, 850) gives (0, 0)-(1280, 800).
    return CRect(0, 0, screen.Width(), screen.Height());
}

// The video player's full-screen window: black wherever the player shows nothing.
class ThumbnailPlayerWindow : public CWnd {
protected:
    void OnPaint() override
    {
        // The paint context must be made even for a plain fill: it validates the window, which
        // would otherwise be asked to paint again and again.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        dc.FillSolidRect(client, RGB(0, 0, 0));
    }
};

// The viewer when the host sets none: the zones' own full-screen window.
std::unique_ptr<CWnd> thumbnailImageWnd(const std::wstring& path)
{
    auto window = std::make_unique<CImageWnd>(path);
    window->CreateEx(WS_EX_TOPMOST, nullptr, L"", WS_POPUP | WS_VISIBLE, thumbnailScreenRect(), nullptr, 0);
    return window;
}

// A picture made by a worker as the bitmap the strip draws; null when none.
std::unique_ptr<CBitmap> takeThumbnailBitmap(GdiThumbnail* thumbnail)
{
    if (!thumbnail || !thumbnail->handle)
        return nullptr;
    // The thumbnail's own bitmap object goes before the handle changes owner. After release() the
    // new CBitmap is the one that holds the handle.
    thumbnail->bitmap.reset();
    auto bitmap = std::make_unique<CBitmap>();
    bitmap->Attach(thumbnail->handle.release());
    return bitmap;
}

} // namespace

// An empty function brings back the zones' own window. A change counts from the next ShowImage on;
// a viewer already open stays.
void CZoneThumbnail::SetImageViewerFactory(ImageViewerFactory factory)
{
    thumbnailViewerFactory() = std::move(factory);
}

CZoneThumbnail::CZoneThumbnail(const ZoneInfo& info) : CZone(info)
{
    // The first picture of each arrow gives PopulateThumbnails its size, the "H" picture is the
    // one Draw paints.
    const std::pair<CBitmap*, const wchar_t*> bitmaps[] = {
        {&m_top, L"misc/btntop-small.bmp"},       {&m_bottom, L"misc/btnbottom-small.bmp"},
        {&m_topH, L"misc/btntop-Hsmall.bmp"},     {&m_bottomH, L"misc/btnbottom-Hsmall.bmp"},
        {&m_right, L"misc/btnright-small.bmp"},   {&m_left, L"misc/btnleft-small.bmp"},
        {&m_rightH, L"misc/btnright-Hsmall.bmp"}, {&m_leftH, L"misc/btnleft-Hsmall.bmp"}};
    for (const auto& [bitmap, name] : bitmaps)
        MaskedBitmap::LoadFromIconStore(*bitmap, name);
    m_movieIcon = LoadImageFromIconStore(L"misc/movie_icon.png");
    m_movieVcrIcon = LoadImageFromIconStore(L"misc/movie_icon_vcr.png");
    m_volumeIcon = LoadImageFromIconStore(L"misc/volume_icon.png");
    m_rawIcon = LoadImageFromIconStore(L"misc/raw_icon.png");
    m_bUseFfmpeg = sysutil::GetProfileIntW(L"Settings\\Capture", L"UseFfmpeg", 0) != 0;
    // The size is in tenths of a point, so 70 is 7 points.
    m_thumbFont.CreatePointFont(70, L"Arial");
}

CZoneThumbnail::~CZoneThumbnail()
{
    // The player's stop callback posts to this window's handle, so the player is closed while that
    // handle still exists.
    HideImage();
    // Pictures still queued for the window are freed by its discard handler,
    // which needs this object whole.
    if (GetSafeHwnd())
        DestroyWindow();
}

void CZoneThumbnail::UpdateZone(bool force)
{
    CZone::UpdateZone(force);
    PopulateThumbnails();
}

// Code 0 is also what a click in the delete box calls. Unknown codes do nothing, and the second
// parameter is not used.
void CZoneThumbnail::DoAction(int code, long)
{
    switch (code) {
    case 0:
        DeleteHighlighted();
        break;
    case 1:
    case 2:
        PopulateThumbnails();
        break;
    case 3:
        HideImage();
        break;
    default:
        break;
    }
}

void CZoneThumbnail::PopulateThumbnails()
{
    // Without a usable rectangle or a valid patient the old geometry and list stay as they are.
    const CRect rect = GetCRectVariable("zd Rectangle (req)", CRect());
    if (rect.Width() > 0 && rect.Height() > 0 && Patient::GetPatient().IsValid()) {
        ThumbnailStripGeometry::Arrows arrows{MaskedBitmap::GetSize(m_top), MaskedBitmap::GetSize(m_bottom),
                                              MaskedBitmap::GetSize(m_left), MaskedBitmap::GetSize(m_right)};
        // The strip is laid out from (0, 0) because drawing and mouse hits work in client
        // coordinates.
        m_geometry = ThumbnailStripGeometry(CRect(0, 0, m_clientRect.Width(), m_clientRect.Height()), arrows);
        m_geometry.CalculateImageDimensions();
        const CSize size = m_geometry.ThumbnailSize();
        m_list.Populate(Patient::GetStudyLocation(-1), size.cx, size.cy, m_geometry.VisibleCount());
    }
    // Set even when nothing was listed, so that DrawMessage changes from the loading text to the
    // one for no images.
    m_populated = true;
    CreateVisibleImages();
    if (GetSafeHwnd())
        Invalidate();
}

// The index is not checked here; CreateVisibleImages passes only indexes inside the list.
void CZoneThumbnail::RequestPicture(std::size_t index)
{
    ThumbnailInfo& item = m_list.Items()[index];
    auto request = std::make_unique<ThumbnailRequest>();
    request->target = GetSafeHwnd();
    request->path = CString(item.path);
    // The index is a hint because a deletion can shift the items while the worker runs; the path
    // sent along identifies the item.
    request->indexHint = static_cast<int>(index);
    request->size = SIZE{m_geometry.ThumbnailSize().cx, m_geometry.ThumbnailSize().cy};
    // When Start returns false the item stays unrequested, so the next CreateVisibleImages tries
    // again and Draw shows the delete message meanwhile.
    item.requested = ThumbnailWorkers::Start(std::move(request));
    if (item.done || !CImageCollection::IsVideoFile(CString(item.path)))
        return;
    // The side file's name is the whole clip name plus the suffix: "clip.avi" has "clip.avi.xml".
    // Its "done" value makes Draw write the empty text instead of the loading one while no picture
    // is there.
    const std::wstring sidePath = item.path + L".xml";
    std::error_code error;
    if (!std::filesystem::is_regular_file(sidePath, error))
        return;
    CEntity side;
    if (side.Load(sidePath.c_str(), 0))
        item.done = side.GetValueInt(L"done", 0) != 0;
}

LRESULT CZoneThumbnail::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kPictureMessage)
        return OnPopulateThumbnail(wParam, lParam);
    if (message == kClosePlayerMessage) {
        onClosePlayer();
        return 0;
    }
    return CZone::WindowProc(message, wParam, lParam);
}

void CZoneThumbnail::OnDiscardedMessage(const MSG& msg)
{
    // The local object takes over both pointers of the message and frees them when it goes out of
    // scope; without it they would leak.
    if (msg.message == kPictureMessage)
        ThumbnailResult unread(msg.wParam, msg.lParam);
    else
        CZone::OnDiscardedMessage(msg);
}

LRESULT CZoneThumbnail::OnPopulateThumbnail(WPARAM wParam, LPARAM lParam)
{
    // From here the result owns request and thumbnail, so the early returns free them too.
    ThumbnailResult result(wParam, lParam);
    if (!result.request)
        return 0;
    // A negative hint becomes 0; cast directly it would turn into a huge index.
    const auto index = static_cast<std::size_t>(std::max(result.request->indexHint, 0));
    if (!m_list.TakePicture(index, result.request->path.str(), takeThumbnailBitmap(result.thumbnail.get())))
        return 0;
    Invalidate();
    return 1;
}

// Rebuilds the window's region and requests the picture of an item that moves into view. It does
// not repaint; DeleteHighlighted invalidates after the call.
bool CZoneThumbnail::RemoveImage(unsigned index)
{
    HideImage();
    if (!m_list.Remove(index, m_geometry.VisibleCount()))
        return false;
    CreateVisibleImages();
    return true;
}

void CZoneThumbnail::DeleteHighlighted()
{
    // The viewers close first, so that they no longer use the file about to be deleted.
    HideImage();
    const std::vector<ThumbnailInfo>& items = m_list.Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].highlighted)
            continue;
        // The file goes before the list entry, because the path is read from that entry.
        // RemoveImage changes the list being walked, so the loop has to end right after it.
        ThumbnailFileDeleter::Delete(Patient::GetStudyLocation(-1), items[i].path);
        RemoveImage(static_cast<unsigned>(i));
        if (GetSafeHwnd())
            Invalidate();
        return;
    }
}

void CZoneThumbnail::OpenItem(const std::wstring& path)
{
    const std::size_t dot = path.rfind(L'.');
    // For "scan.vol" the base is "scan", and the attributes are looked for in
    // "scan/attributes.xml". The base, without extension, is also what the main window receives.
    const std::wstring base = dot == std::wstring::npos ? path : path.substr(0, dot);
    const CString extension = CThumbNailer::GetExtension(CString(path)).MakeLower();
    std::error_code error;
    const bool hasAttributes = std::filesystem::is_regular_file(std::filesystem::path(base) / "attributes.xml", error);
    WPARAM code = 0;
    // While the 3D viewer is active a volume gets no code and so goes to ShowImage.
    if (hasAttributes && extension == L"vol" && !(m_3D && m_3D->IsViewerActive()))
        code = kOpenVolume;
    else if (hasAttributes && extension == L"raw")
        code = kOpenRawData;
    CWnd* main = AfxGetMainWnd();
    if (code == 0 || !main) {
        ShowImage(path);
        return;
    }
    auto owned = std::make_unique<std::wstring>(base);
    // The receiver owns the string only if the message was queued; otherwise the unique_ptr frees
    // it here.
    if (main->PostMessage(kHostMessage, code, reinterpret_cast<LPARAM>(owned.get())))
        owned.release();
}

void CZoneThumbnail::ShowImage(const std::wstring& path)
{
    const CString file(path);
    if (CThumbNailer::IsResearchFile(file)) {
        BalloonMessageService(__FILE__, "CZoneThumbnail::ShowImage", __LINE__, true,
                              BalloonMessageService::eInformation)(GetStr("balloon.matlab.header").str().c_str(), L"%s",
                                                                   GetStr("balloon.matlabopening.msg").str().c_str());
        ResearchDataViewer::Open(path);
        return;
    }
    if (CThumbNailer::IsMovieFile(file, true) && m_bUseFfmpeg) {
        // The player and its window are made for the first clip and reused for the next ones until
        // HideImage or onClosePlayer removes them.
        if (!m_player) {
            const CRect screen = thumbnailScreenRect();
            m_playerWnd = std::make_unique<ThumbnailPlayerWindow>();
            m_playerWnd->CreateEx(WS_EX_TOPMOST, nullptr, L"", WS_POPUP | WS_VISIBLE, screen, nullptr, 0);
            m_player = std::make_unique<kvz::VideoPlayer>(nullptr);
            // The player draws inside the native window, which therefore has to be created before
            // it.
            m_player->createWinWidget(m_playerWnd->widget()->winId(), QSize(screen.Width(), screen.Height()));
            // The player may stop on a thread of its own: only the handle is read there.
            m_player->setPlayerStoppedFn(
                [zone = GetSafeHwnd()] { platform::postMessage(zone, kClosePlayerMessage, 0, 0); });
            m_player->showOpenButton(false);
        }
        m_player->showWinWidget(true);
        m_player->openVideo(QString::fromStdWString(path));
        m_player->play();
        return;
    }
    // The old viewer goes before the file is looked for, so a file that no longer exists leaves no
    // image open.
    m_imageWnd.reset();
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(path), error))
        return;
    const ImageViewerFactory& factory = thumbnailViewerFactory();
    m_imageWnd = factory ? factory(path) : thumbnailImageWnd(path);
    // A factory may return null or a window without a handle. The message is posted, so it is
    // handled after m_imageWnd is set.
    if (m_imageWnd && m_imageWnd->GetSafeHwnd())
        m_imageWnd->PostMessage(WM_APP + 2, 0, 0);
}

void CZoneThumbnail::HideImage()
{
    m_imageWnd.reset();
    if (!m_player)
        return;
    m_player->closeVideo(true, false);
    // The player goes before its window, since its own widget was created inside that window.
    m_player.reset();
    if (m_playerWnd) {
        m_playerWnd->ShowWindow(SW_HIDE);
        m_playerWnd.reset();
    }
}

void CZoneThumbnail::closePlayer()
{
    // Posting lets the player be destroyed from the message loop and not in the middle of the
    // caller's work.
    if (GetSafeHwnd())
        PostMessage(kClosePlayerMessage, 0, 0);
}

void CZoneThumbnail::onClosePlayer()
{
    // A second close message, or one that arrives after HideImage, finds no window and does
    // nothing.
    if (!m_playerWnd)
        return;
    m_playerWnd->ShowWindow(SW_HIDE);
    m_player.reset();
    m_playerWnd.reset();
}
