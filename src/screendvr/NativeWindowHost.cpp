#include "screendvr/NativeWindowHost.h"

#include <QWindow>

NativeWindowHost::NativeWindowHost(WId parent) : QWidget(nullptr, Qt::WindowFlags())
{
    m_foreign.reset(QWindow::fromWinId(parent));
    setAttribute(Qt::WA_NativeWindow);
    create();
    if (m_foreign && windowHandle())
        windowHandle()->setParent(m_foreign.get());
}

NativeWindowHost::~NativeWindowHost()
{
    // The foreign window is not ours to destroy with our own window in it.
    if (windowHandle())
        windowHandle()->setParent(nullptr);
}
