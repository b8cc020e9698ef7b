#pragma once

#include "platform/Message.h"

class CDC;

// The message a viewer that reports its frames sends after each drawn frame.
inline constexpr UINT WM_3D_RENDER_COMPLETE = WM_APP + 2002;

// The host's 3-D viewer, which lies outside the system: the displays feed it
// B frames before scan conversion and a record of its parameters. No viewer
// is included; a host that has one hands it to the displays.
class CThreeDBase {
public:
    virtual ~CThreeDBase() = default;
    virtual bool IsViewerReady() = 0;
    // The image stays valid until the display's next frame.
    virtual void AddViewerFrame(const unsigned char* image) = 0;
    virtual void AddViewerFrameAt(const unsigned char* image, int position, int volume, bool moreFollow) = 0;
    virtual void SetViewerParams(const int* params) = 0;
    virtual void StartViewerVolume(bool start) = 0;
    virtual bool IsViewerActive() = 0;
    virtual int GetViewerFrameCount() = 0;
    virtual int GetViewerMode() = 0;
    virtual const int* GetViewerParams() = 0;
    // Each frame drawn from now on is reported to the window with
    // WM_3D_RENDER_COMPLETE; a null window ends the reports.
    virtual void ReportRenderedFrames(HWND window) = 0;
    // Returns once the frame being drawn is finished, so that a grab of the
    // screen shows it whole.
    virtual void FinishFrame() = 0;
    // The view's own marks over a grabbed picture of it.
    virtual void DrawOverlay(CDC* dc) = 0;
};
