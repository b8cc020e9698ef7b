#pragma once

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
};
