// The 4-D cine recorded as a video, frame by frame as the 3-D renderer
// reports them.

#include "Zones/CZoneCine.h"

#include "Patient/Patient.h"
#include "Zones/CZoneCollection.h"
#include "commonui/BalloonMessageService.h"
#include "commonui/CCineStoreAVI.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/CThreeDBase.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/WindowGrab.h"

#include <algorithm>

namespace {

constexpr EZoneAction kUpdateThumbnails = EZoneAction(89);

} // namespace

// The rectangle has the size of the main screen and sits in the middle of the main window's client
// area. A client 1920 wide with a screen size of 1280 gives an offset of (1920 - 1280) / 2 = 320;
// a client smaller than the screen size gives a negative offset.
CRect CZoneCine::CaptureRect()
{
    CWnd* main = AfxGetMainWnd();
    const CSize size = utilsOrvena::GetMainScreenSize();
    CRect client;
    if (main && main->GetSafeHwnd())
        main->GetClientRect(&client);
    const int left = client.left + (client.Width() - size.cx) / 2;
    const int top = client.top + (client.Height() - size.cy) / 2;
    return CRect(left, top, left + size.cx, top + size.cy);
}

// A failed grab drops the frame without telling the caller, so the video goes on one frame
// shorter.
void CZoneCine::AddAviFrame(CCineStoreAVI* writer)
{
    CWnd* main = AfxGetMainWnd();
    if (!writer || !main)
        return;
    CBitmap frame;
    if (!platform::gui::grabClientArea(*main, CaptureRect(), frame))
        return;
    if (m_3D && m_3D->IsViewerActive()) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap* previous = dc.SelectObject(&frame);
        m_3D->DrawOverlay(&dc);
        // The bitmap has to leave the device context before the writer reads it and before the
        // context is destroyed.
        dc.SelectObject(previous);
    }
    writer->AddFrame(frame, false, false);
}

// Sets up the recording and asks for the first picture; from then on On3DRenderComplete adds the
// frames and closes the file.
bool CZoneCine::Store4DCine(const CString& fileName)
{
    m_renderedFrames = 0;
    const CRect capture = CaptureRect();
    CBitmap screen;
    CWnd* main = AfxGetMainWnd();
    if (main)
        platform::gui::grabClientArea(*main, capture, screen);

    m_videoWriter = std::make_unique<CCineStoreAVI>();
    StopTimer();
    Stop();
    m_inPlay = true;
    // The start marker is made current before m_playPosition is copied from m_currentFrame below,
    // so recording begins there.
    SetCurFrame(m_startMarker, true);

    if (m_3D)
        m_3D->ReportRenderedFrames(GetSafeHwnd());
    // The lower limit of 1 keeps a stored zero from becoming the divisor.
    m_videoWriter->SetRate(GetFrameRate() / std::max(GetIntVariable("Live 3D Frames", 20, 20, nullptr, nullptr), 1));
    const std::wstring path = Patient::GetStudyLocation(-1) + fileName.str();
    if (!m_videoWriter->InitStorage(path.c_str(), screen.GetSafeHandle() ? &screen : nullptr, capture.Width(),
                                    capture.Height(), CRect(), 32)) {
        // Nothing is recorded: the renderer's reports would step the cine
        // and announce a file that was never written.
        if (m_3D)
            m_3D->ReportRenderedFrames(nullptr);
        m_inPlay = false;
        BalloonMessageService(__FILE__, "CZoneCine::Store4DCine", __LINE__, true, BalloonMessageService::eError)(
            GetStr("balloon.cineacquisition.header").str().c_str(), L"%s",
            GetStr("balloon.cineresources.msg").str().c_str());
        return false;
    }
    m_switchedAtStart = false;
    m_playPosition = m_currentFrame;
    BalloonMessageService(__FILE__, "CZoneCine::Store4DCine", __LINE__, true, BalloonMessageService::eInformation)(
        BalloonMessageService::kDefaultDuration, nullptr, L"%s", GetStr("main.3dCineSave").str().c_str());
    m_persistence = true;
    SetDirection(ZoneCineForward);
    m_playing = true;
    m_framesPerTick = 1.0;
    m_recording = true;
    m_inPlay = true;
    m_lastProcessedFrame = -1;
    ProcessImage();
    return true;
}

void CZoneCine::Update3DFrame()
{
    AdvancePlayPosition(1);
    ++m_renderedFrames;
    ProcessImage();
}

LRESULT CZoneCine::On3DRenderComplete()
{
    if (!m_shown || !m_videoWriter || m_totalFrames == 0)
        return -1;
    RepaintNow();
    if (m_3D)
        m_3D->FinishFrame();
    AddAviFrame(m_videoWriter.get());
    // The counter holds the steps made so far. With markers 10 and 12 it passes here as 0, 1 and
    // 2, and the fourth report finds 3 and goes on to close the file.
    if (m_renderedFrames <= m_endMarker - m_startMarker) {
        Update3DFrame();
        return 0;
    }
    AddAviFrame(m_videoWriter.get());
    if (m_3D)
        m_3D->ReportRenderedFrames(nullptr);
    Stop();
    if (m_pZones)
        m_pZones->DoCommand(kUpdateThumbnails, 0, 1);
    m_renderedFrames = 0;
    m_videoWriter->EndStorage();
    // Without a writer, a report that arrives late is turned away by the test at the top with -1.
    m_videoWriter.reset();
    m_recording = false;
    m_inPlay = false;
    return 0;
}
