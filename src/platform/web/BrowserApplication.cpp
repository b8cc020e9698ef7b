#include "platform/web/BrowserApplication.h"

#include "platform/web/BrowserView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace platform::web {

// The user's close box ends the window as WM_CLOSE does; the window is
// destroyed once Qt has finished with the close event.
class BrowserApplication::CloseWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        QPointer<QObject> guard(watched);
        QTimer::singleShot(0, QCoreApplication::instance(), [guard] {
            if (CWnd* window = CWnd::FromWidget(guard.data()))
                window->SendMessage(WM_CLOSE);
        });
        return true;
    }
};

std::shared_ptr<BrowserApplication> BrowserApplication::create()
{
    std::shared_ptr<BrowserApplication> application(new BrowserApplication);
    if (!application->CreateEx(0, L"", L"", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600), nullptr, 0))
        return nullptr;
    application->widget()->installEventFilter(new CloseWatcher(application->widget()));
    application->m_view = std::make_unique<BrowserView>(application->widget());
    RECT client;
    application->GetClientRect(&client);
    application->m_view->widget()->setGeometry(0, 0, client.right, client.bottom);
    QObject::connect(application->m_view->widget(), &QWidget::windowTitleChanged, application->widget(),
                     [window = application->widget()](const QString& title) { window->setWindowTitle(title); });
    return application;
}

BrowserApplication::~BrowserApplication()
{
    m_view.reset();
    DestroyWindow();
}

HWND BrowserApplication::get_HWND() const
{
    return GetSafeHwnd();
}

BOOL BrowserApplication::ShowWindow(int command)
{
    if (!GetSafeHwnd())
        return false;
    if (command != SW_SHOWMAXIMIZED)
        return CWnd::ShowWindow(command);
    const BOOL wasVisible = IsWindowVisible();
    widget()->showMaximized();
    return wasVisible;
}

bool BrowserApplication::Navigate(const std::wstring& url)
{
    return GetSafeHwnd() && m_view && m_view->navigate(url);
}

void BrowserApplication::put_Visible(bool visible)
{
    if (GetSafeHwnd())
        CWnd::ShowWindow(visible ? SW_SHOW : SW_HIDE);
}

void BrowserApplication::Quit()
{
    if (GetSafeHwnd())
        SendMessage(WM_CLOSE);
}

LRESULT BrowserApplication::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE) {
        DestroyWindow();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void BrowserApplication::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (m_view && m_view->widget())
        m_view->widget()->setGeometry(0, 0, cx, cy);
}

} // namespace platform::web
