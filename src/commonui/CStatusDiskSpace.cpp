#include "commonui/CStatusDiskSpace.h"

#include "commonui/BalloonMessageService.h"
#include "commonui/LocalizedText.h"
#include "commonui/StatusIcon.h"
#include "platform/gui/GdiplusBitmap.h"
#include "platform/gui/GdiplusPath.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr int kLowGigabytes = 30;

std::mutex& queryLock()
{
    static std::mutex lock;
    return lock;
}

CStatusDiskSpace::SizeQuery& freeQuery()
{
    static CStatusDiskSpace::SizeQuery query;
    return query;
}

CStatusDiskSpace::SizeQuery& totalQuery()
{
    static CStatusDiskSpace::SizeQuery query;
    return query;
}

} // namespace

void CStatusDiskSpace::setSizeQueries(SizeQuery freeSpace, SizeQuery diskSize)
{
    std::lock_guard<std::mutex> guard(queryLock());
    freeQuery() = std::move(freeSpace);
    totalQuery() = std::move(diskSize);
}

std::unique_ptr<IStatusItem> CStatusDiskSpace::createInstance()
{
    return std::unique_ptr<IStatusItem>(new CStatusDiskSpace());
}

CStatusDiskSpace::~CStatusDiskSpace()
{
    retire();
    // The update runs on the repeater's thread and uses the fields below it.
    m_repeater = Repeater();
}

void CStatusDiskSpace::login()
{
    update();
    m_repeater.start([this](int) { update(); }, 30000);
}

void CStatusDiskSpace::update()
{
    const int percentage = computeFreeSpace();
    if (m_freePercentage.exchange(percentage) != percentage)
        issueUpdate();
}

int CStatusDiskSpace::computeFreeSpace()
{
    const std::wstring folder = kvzPath::getPath(kvzPath::PatientInfo, L"");
    kvz::FileSize freeSpace;
    kvz::FileSize diskSize;
    {
        std::lock_guard<std::mutex> guard(queryLock());
        freeSpace = freeQuery() ? freeQuery()(folder) : kvz::FileSize::freeSpace(folder);
        diskSize = totalQuery() ? totalQuery()(folder) : kvz::FileSize::diskSize(folder);
    }
    if (!freeSpace.isValid() || !diskSize.isValid())
        return -1;

    const int gigabytes = static_cast<int>(freeSpace.convert(kvz::FileSize::GB));
    const int previous = m_freeGigabytes;
    if ((previous <= 0 || previous >= kLowGigabytes) && gigabytes < kLowGigabytes) {
        const CString title = GetStr("main.diskspace.low.title");
        const CString message = GetStr("main.diskspace.low.message");
        BalloonMessageService(__FILE__, "CStatusDiskSpace::update", __LINE__, true, BalloonMessageService::eWarning)(
            20000, title, L"%s", message);
    }
    m_freeGigabytes = gigabytes;

    if (diskSize.totalBytes() == 0)
        return -1;
    const double percent = static_cast<double>(freeSpace.totalBytes()) * 100.0
                           / static_cast<double>(diskSize.totalBytes());
    return std::clamp(sysutil::round(percent), 0, 100);
}

void CStatusDiskSpace::updateVisibleState()
{
    m_shown = StatusIcon::setting(L"DiskSpace");
}

std::wstring CStatusDiskSpace::getPath() const
{
    return isVisible() ? StatusIcon::path(L"status/diskspace.png") : std::wstring();
}

int CStatusDiskSpace::drawIcon(const CRect& rect, Gdiplus::Graphics& graphics) const
{
    const std::wstring path = getPath();
    if (path.empty())
        return 0;
    // The icon only sizes the disk; its pixels are not drawn.
    const std::unique_ptr<Gdiplus::Bitmap> icon = Gdiplus::Bitmap::FromFile(path);
    if (!icon)
        return 0;
    const int wi = static_cast<int>(icon->GetWidth());
    const int hi = static_cast<int>(icon->GetHeight());

    const float x = static_cast<float>(rect.right - wi + 2);
    const float y0 = static_cast<float>((rect.bottom - rect.top - hi) / 2);
    const float wd = static_cast<float>(wi - 4);
    const float d = static_cast<float>(hi - 4);
    const float hh = d / 2;
    const float t = d / 5;
    const float yu = y0 + 2 + hh / 2 - t / 2;
    const float yl = yu + t;

    const int percentage = m_freePercentage;
    const bool known = percentage >= 0 && percentage <= 100;
    const float a = known ? percentage * 360.0f / 100.0f : 0.0f;
    const float m = std::min(a, 180.0f);

    const Gdiplus::SolidBrush darkGreen(Gdiplus::Color(255, 0, 127, 0));
    const Gdiplus::SolidBrush darkRed(Gdiplus::Color(255, 127, 0, 0));
    const Gdiplus::SolidBrush green(Gdiplus::Color(255, 0, 255, 0));
    const Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));

    Gdiplus::GraphicsPath freeSide;
    freeSide.AddArc(x, yl, wd, hh, 0, m);
    freeSide.AddArc(x, yu, wd, hh, m, -m);
    freeSide.CloseFigure();
    graphics.FillPath(&darkGreen, &freeSide);

    Gdiplus::GraphicsPath usedSide;
    usedSide.AddArc(x, yl, wd, hh, m, 180 - m);
    usedSide.AddArc(x, yu, wd, hh, 180, m - 180);
    usedSide.CloseFigure();
    graphics.FillPath(&darkRed, &usedSide);

    graphics.FillPie(&green, x, yu, wd, hh, 0, a);
    graphics.FillPie(&red, x, yu, wd, hh, a, 360 - a);

    if (!known) {
        const Gdiplus::Font font(L"Arial", 12, Gdiplus::FontStyleBold);
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
        graphics.DrawString(L"?", -1, &font,
                            {static_cast<float>(rect.right - wi), y0, static_cast<float>(wi), static_cast<float>(hi)},
                            &format, &white);
    }
    return wi;
}
