#pragma once

#include "platform/Message.h"

#include <QWidget>

// A Qt top-level window hosted by a system window: it stays above its host
// window and is centred over it. Without a host (or with a handle that names
// no window) it is an ordinary top-level widget.
class QWinWidget : public QWidget {
public:
    explicit QWinWidget(HWND host);

    // Centred on the host window, else on the primary screen.
    void showCentered();
};
