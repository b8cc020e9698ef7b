#include "console/TouchPanelUSImage.h"

#include "Zones/CZone.h"
#include "Zones/CZoneCollection.h"
#include "console/ConsoleFactory.h"
#include "console/OrvenaParams.h"
#include "platform/gui/MainWindowPicture.h"

namespace {

constexpr int kUSImagePanelType = 7;
const TouchPanelRegistration g_usImageRegistration(kUSImagePanelType, &MakeTouchPage<CTouchPanelUSImage>);

} // namespace

CTouchPanelUSImage::~CTouchPanelUSImage()
{
    stopMirror();
}

CRect CTouchPanelUSImage::Destination(const CRect& client, const CRect& source)
{
    CRect destination = client;
    const int sourceWidth = source.Width();
    const int sourceHeight = source.Height();
    if (sourceWidth <= 0 || sourceHeight <= 0)
        return destination;
    if (client.Height() < client.Width())
        destination.bottom = destination.top + client.Width() * sourceHeight / sourceWidth;
    else
        destination.right = destination.left + client.Height() * sourceWidth / sourceHeight;
    return destination;
}

LRESULT CTouchPanelUSImage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SHOWWINDOW)
        shown(wParam != 0);
    else if (message == WM_DESTROY)
        stopMirror();
    return CTouchPanel::WindowProc(message, wParam, lParam);
}

void CTouchPanelUSImage::watch(bool on)
{
    if (on == m_watching)
        return;
    m_watching = on;
    if (on)
        MainWindowPicture::Watch();
    else
        MainWindowPicture::Unwatch();
}

void CTouchPanelUSImage::shown(bool show)
{
    CZoneCollection* zones = m_params ? m_params->zoneCollection : nullptr;
    if (!show || !zones) {
        if (m_mirrorThread)
            m_mirrorThread->Pause();
        watch(false);
        return;
    }
    if (m_mirrorThread) {
        watch(true);
        m_mirrorThread->Resume();
        return;
    }
    // Without the zone nothing starts; the next showing looks again.
    CZone* focus = zones->FindName(L"Focus");
    if (!focus || !focus->GetSafeHwnd())
        return;
    focus->GetWindowRect(&m_sourceRect);
    CRect client;
    GetClientRect(&client);
    watch(true);
    m_mirrorThread = std::make_unique<ImageMirrorThread>(*this, m_sourceRect, Destination(client, m_sourceRect));
}

void CTouchPanelUSImage::stopMirror()
{
    if (m_mirrorThread)
        m_mirrorThread->Stop();
    m_mirrorThread.reset();
    watch(false);
}
