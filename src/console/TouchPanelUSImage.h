#pragma once

#include "console/ImageMirrorThread.h"
#include "console/TouchPanel.h"
#include "platform/CRect.h"

#include <memory>

// The page with a live copy of the ultrasound image: a worker thread copies
// the part of the main window under the "Focus" zone into the page ten times
// a second, scaled to the page's width or height with the image's aspect
// kept. Hiding the page pauses the copies, showing it resumes them.
class CTouchPanelUSImage : public CTouchPanel {
public:
    CTouchPanelUSImage() = default;
    ~CTouchPanelUSImage() override;

    // The client rectangle, made as tall as the source's aspect asks when it
    // is wider than high, else as wide; its top-left corner stays.
    static CRect Destination(const CRect& client, const CRect& source);

    const ImageMirrorThread* GetMirrorThread() const { return m_mirrorThread.get(); }
    const CRect& GetSourceRect() const { return m_sourceRect; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void shown(bool show);
    void stopMirror();
    void watch(bool on);

    std::unique_ptr<ImageMirrorThread> m_mirrorThread;
    CRect m_sourceRect{0, 0, 0, 0};
    bool m_watching = false;
};
