#pragma once

#include "platform/CThreeDBase.h"
#include "platform/Window.h"

#include <vector>

namespace display_test {

// A 3-D viewer that only records the frames it is given.
class RecordingViewer : public CThreeDBase {
public:
    bool active = true;
    std::vector<const unsigned char*> frames;

    bool IsViewerReady() override { return true; }
    void AddViewerFrame(const unsigned char* image) override { frames.push_back(image); }
    void AddViewerFrameAt(const unsigned char* image, int, int, bool) override { frames.push_back(image); }
    void SetViewerParams(const int*) override {}
    void StartViewerVolume(bool) override {}
    bool IsViewerActive() override { return active; }
    int GetViewerFrameCount() override { return static_cast<int>(frames.size()); }
    int GetViewerMode() override { return 0; }
    const int* GetViewerParams() override { return nullptr; }
    // Reporting starts with the frame on show; each finished frame reports
    // the next one drawn.
    void ReportRenderedFrames(HWND window) override
    {
        reportTo = window;
        if (window)
            report();
    }
    void FinishFrame() override
    {
        ++finished;
        if (reportTo)
            report();
    }
    void DrawOverlay(CDC*) override { ++overlays; }

    HWND reportTo = nullptr;
    int finished = 0;
    int overlays = 0;

private:
    void report() const { platform::postMessage(reportTo, WM_3D_RENDER_COMPLETE, 0, 0); }
};

} // namespace display_test
