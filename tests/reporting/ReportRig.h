#pragma once

#include "platformgui/QtTestApp.h"

#include "Reporting/CReportPageWnd.h"
#include "Reporting/CReportWnd.h"
#include "platform/gui/CWnd.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include "platformgui/DrawingProbe.h"

#include <memory>
#include <mutex>

inline constexpr COLORREF kRigChartColour = RGB(10, 20, 30);
inline constexpr COLORREF kRigControlColour = RGB(40, 60, 120);
inline constexpr COLORREF kRigSecondChartColour = RGB(50, 50, 50);
inline constexpr COLORREF kRigPageColour = RGB(20, 40, 80);
inline constexpr COLORREF kRigColours[4] = {kRigChartColour, kRigControlColour, kRigSecondChartColour,
                                            kRigPageColour};

// A screen window holding one report document of the given type with one
// shown generic page.
struct ReportRig {
    CWnd screen;
    CReportWnd report{kRigColours};
    CReportPageWnd* page = nullptr;

    explicit ReportRig(int type = kReportMasterTemplate)
    {
        qtTestApp();
        screen.CreateEx(0, nullptr, L"", WS_VISIBLE, CRect(0, 0, 820, 620), nullptr, 0);
        report.CreateReport(L"Test report", type, 1, 7, &screen);
        report.ShowWindow(SW_SHOW);
        page = report.AddPage(0);
        page->ShowWindow(SW_SHOW);
    }
};

// What a window paints now, afresh, in a probe over its background colour.
inline std::unique_ptr<DrawingProbe> grabbed(CWnd& window, COLORREF background)
{
    window.Invalidate();
    window.widget()->grab();
    QImage shot;
    {
        std::lock_guard lock(window.bufferMutex());
        shot = window.backBuffer().copy();
    }
    auto probe = std::make_unique<DrawingProbe>(shot.width(), shot.height(), background);
    QPainter painter(probe->dc.image());
    painter.drawImage(0, 0, shot);
    return probe;
}
