#pragma once

#include "platform/WinGeometry.h"

#include <cstddef>
#include <memory>
#include <string>

class QWidget;

// A balloon tooltip: a frameless, topmost bubble with an icon, a bold
// title and a text, whose stem points at an anchor on the screen. Made and
// driven on the GUI thread.
class BalloonTipWindow {
public:
    enum Icon { None = 0, Information = 1, Warning = 2, Error = 3 };

    BalloonTipWindow();
    ~BalloonTipWindow();
    BalloonTipWindow(const BalloonTipWindow&) = delete;
    BalloonTipWindow& operator=(const BalloonTipWindow&) = delete;

    // Lines of the text wrap at this width in pixels.
    void setMaxTipWidth(int pixels);
    void setText(const std::wstring& text);
    // Icons outside 0 to 3 show none.
    void setTitle(int icon, const std::wstring& title);
    void trackPosition(POINT anchor);
    void trackActivate(bool active);

    bool isActive() const;
    std::wstring text() const;
    std::wstring title() const;
    int icon() const;
    // The screen point the stem's tip is at.
    POINT stemPoint() const;
    // Lines the text takes at the maximum width.
    int lineCount() const;
    // How often the balloon was shown with a text.
    std::size_t shownCount() const;
    QWidget* widget() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
