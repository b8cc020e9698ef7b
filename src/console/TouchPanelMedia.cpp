#include "console/TouchPanelMedia.h"

#include "commonui/utilsOrvena.h"
#include "console/ConsoleFactory.h"
#include "console/SelectedBitmapDC.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/CBitmap.h"
#include "platform/gui/CDC.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusGraphics.h"
#include "widgets/ImageRepository.h"

namespace {

constexpr int kMediaPanelType = 14;
const TouchPanelRegistration g_mediaRegistration(kMediaPanelType, &MakeTouchPage<CTouchPanelMedia>);

constexpr unsigned long kMediaNoColourKey = 0xFFFFFFFFul;

} // namespace

void CTouchPanelMedia::serialize(CWnd* parent, const kvzXMLNode& element)
{
    CTouchPanel::serialize(parent, element);
    const kvzXMLNode source = element.getChildByName(L"Source", false);
    if (!source.isValid())
        return;
    // Each picture replaces the one before: the last decides.
    for (kvzXMLNode child = source.getFirstChild(); child.isValid(); child.switchToNextElement()) {
        const CString path = utilsOrvena::GetProtocolFile(child.getAttribute(L"path", L"").c_str());
        m_picture = ImageRepository::GetImage(path.str(), kMediaNoColourKey);
    }
}

void CTouchPanelMedia::Draw(CDC* dc)
{
    if (!dc || !m_picture)
        return;
    const int width = m_info.right - m_info.left;
    const int height = m_info.bottom - m_info.top;
    if (width <= 0 || height <= 0)
        return;
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, width, height);
    SelectedBitmapDC selected(bitmap);
    CDC& memory = selected.dc();
    {
        Gdiplus::Graphics graphics(&memory);
        graphics.DrawImage(m_picture, Gdiplus::Rect(0, 0, width, height), 0, 0,
                           static_cast<int>(m_picture->GetWidth()), static_cast<int>(m_picture->GetHeight()),
                           Gdiplus::UnitPixel);
    }
    // What the panel already shows lies over the picture; its plain
    // background lets the picture through.
    memory.TransparentBlt(0, 0, width, height, dc, 0, 0, width, height, m_info.bkColor);
    CRect client;
    GetClientRect(&client);
    dc->BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
}
