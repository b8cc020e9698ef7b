#pragma once

#include <QWidget>

#include <memory>

class QWindow;

// A widget that lives inside a native window of another toolkit, given by
// its window id (an X11 window here).
class NativeWindowHost : public QWidget
{
    Q_OBJECT
public:
    explicit NativeWindowHost(WId parent);
    ~NativeWindowHost() override;

private:
    std::unique_ptr<QWindow> m_foreign;
};
