#pragma once

#include "platform/avi/FilterGraphInterfaces.h"
#include "platform/avi/MediaPlayer.h"

#include <memory>
#include <string>

namespace platform::avi {

class MovieView;

// A filter graph over one media player: every face of FilterGraphInterfaces
// on the same player. Its video window is made when it is given an owner
// and goes when the owner is taken away or the graph is destroyed. GUI
// thread only.
class FilterGraph : public IGraphBuilder,
                    public IMediaControl,
                    public IMediaPosition,
                    public IBasicAudio,
                    public IVideoWindow {
public:
    FilterGraph();
    ~FilterGraph() override;

    HRESULT RenderFile(const std::wstring& path) override;
    IMediaControl* mediaControl() override;
    IMediaPosition* mediaPosition() override;
    IVideoWindow* videoWindow() override;
    IBasicAudio* basicAudio() override;

    HRESULT Run() override;
    HRESULT Pause() override;
    HRESULT Stop() override;

    HRESULT get_Duration(double* seconds) override;
    HRESULT get_CurrentPosition(double* seconds) override;
    HRESULT put_CurrentPosition(double seconds) override;

    HRESULT get_Volume(long* volume) override;
    HRESULT put_Volume(long volume) override;

    HRESULT put_Owner(HWND owner) override;
    HRESULT put_WindowStyle(long style) override;
    HRESULT put_Visible(bool visible) override;
    HRESULT SetWindowPosition(long left, long top, long width, long height) override;
    HRESULT GetVideoSize(long* width, long* height) override;

    MediaPlayer& player() { return m_player; }
    // The window the video shows in; null without an owner.
    MovieView* view() const { return m_view.get(); }

private:
    void dropView();

    MediaPlayer m_player;
    bool m_rendered = false;
    std::unique_ptr<MovieView> m_view;
    long m_style = 0;
    bool m_visible = true;
};

} // namespace platform::avi
