#pragma once

#include "platform/ComBase.h"
#include "platform/Message.h"

#include <functional>
#include <memory>
#include <string>

// The faces of a filter graph that plays one file (FilterGraph): building
// the graph from the file, running it, its position in seconds, its volume
// in hundredths of a decibel and the window its video shows in.
namespace platform::avi {

class IMediaControl {
public:
    virtual ~IMediaControl() = default;
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    // Keeps the position.
    virtual HRESULT Stop() = 0;
};

class IMediaPosition {
public:
    virtual ~IMediaPosition() = default;
    virtual HRESULT get_Duration(double* seconds) = 0;
    virtual HRESULT get_CurrentPosition(double* seconds) = 0;
    virtual HRESULT put_CurrentPosition(double seconds) = 0;
};

class IBasicAudio {
public:
    virtual ~IBasicAudio() = default;
    // -10000 (silence) to 0 (full).
    virtual HRESULT get_Volume(long* volume) = 0;
    virtual HRESULT put_Volume(long volume) = 0;
};

class IVideoWindow {
public:
    virtual ~IVideoWindow() = default;
    // The window inside which the video shows, as a child; null takes it out.
    virtual HRESULT put_Owner(HWND owner) = 0;
    virtual HRESULT put_WindowStyle(long style) = 0;
    virtual HRESULT put_Visible(bool visible) = 0;
    // In the owner's client coordinates.
    virtual HRESULT SetWindowPosition(long left, long top, long width, long height) = 0;
    // The video's own size.
    virtual HRESULT GetVideoSize(long* width, long* height) = 0;
};

class IGraphBuilder {
public:
    using Factory = std::function<std::unique_ptr<IGraphBuilder>()>;

    virtual ~IGraphBuilder() = default;
    // E_FAIL when the file cannot be played.
    virtual HRESULT RenderFile(const std::wstring& path) = 0;
    // The faces of the rendered graph: the control and the position once a
    // file is rendered, the video window only for a file with video and the
    // audio only for one with sound; null otherwise.
    virtual IMediaControl* mediaControl() = 0;
    virtual IMediaPosition* mediaPosition() = 0;
    virtual IVideoWindow* videoWindow() = 0;
    virtual IBasicAudio* basicAudio() = 0;

    // A new graph; null when none can be made.
    static std::unique_ptr<IGraphBuilder> create();
    // Tests replace the graphs; an empty factory gives FilterGraph again.
    static void setFactory(Factory factory);
};

} // namespace platform::avi
