#include "commonui/StatusIcon.h"

#include "commonui/CCommonuiApp.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/GdiplusBitmap.h"

std::wstring StatusIcon::path(const wchar_t* name)
{
    return utilsOrvena::GetImage(name);
}

bool StatusIcon::setting(const wchar_t* key)
{
    return CCommonuiApp::instance().GetProfileInt(L"Settings\\Status", key, 0) != 0;
}

int StatusIcon::draw(const std::wstring& path, const CRect& rect, Gdiplus::Graphics& graphics, bool draw, int used)
{
    if (path.empty())
        return 0;
    const std::unique_ptr<Gdiplus::Bitmap> image = Gdiplus::Bitmap::FromFile(path);
    if (!image)
        return 0;
    const int w = static_cast<int>(image->GetWidth());
    const int h = static_cast<int>(image->GetHeight());
    if (draw)
        graphics.DrawImage(image.get(), rect.right - w - used, (rect.bottom - rect.top - h) / 2);
    return w;
}
