/*
 * Turns the calls of a filter graph into calls on one MediaPlayer. RenderFile opens the file and
 * sets m_rendered, which decides whether the accessors hand out this object as a face or null. The
 * video window comes later, in put_Owner, which makes a MovieView and gives the player a frame
 * sink that draws into it. That sink holds a bare pointer to the view, so it is taken from the
 * player before the view goes.
 */
#include "platform/avi/FilterGraph.h"

#include "platform/CRect.h"
#include "platform/SwappableHook.h"
#include "platform/Utf8.h"
#include "platform/avi/MovieView.h"
#include "platform/gui/GuiMessages.h"

#include <utility>

namespace platform::avi {

namespace {

platform::SwappableHook<IGraphBuilder::Factory>& filterGraphFactory()
{
    static platform::SwappableHook<IGraphBuilder::Factory> factory;
    return factory;
}

} // namespace

// What a set factory returns is passed on as it is, null included; FilterGraph is made only when
// no factory is set.
std::unique_ptr<IGraphBuilder> IGraphBuilder::create()
{
    const Factory factory = filterGraphFactory().get();
    return factory ? factory() : std::make_unique<FilterGraph>();
}

void IGraphBuilder::setFactory(Factory factory)
{
    filterGraphFactory().set(std::move(factory));
}

FilterGraph::FilterGraph() = default;

// The sink goes first, so that closing the player cannot bring a picture to a view that is about
// to be destroyed.
FilterGraph::~FilterGraph()
{
    m_player.setFrameSink({});
    m_player.close();
    dropView();
}

// m_rendered follows the latest call, so after a failed open the accessors give null again.
HRESULT FilterGraph::RenderFile(const std::wstring& path)
{
    m_rendered = m_player.open(platform::toUtf8(path));
    return m_rendered ? S_OK : E_FAIL;
}

IMediaControl* FilterGraph::mediaControl()
{
    return m_rendered ? this : nullptr;
}

IMediaPosition* FilterGraph::mediaPosition()
{
    return m_rendered ? this : nullptr;
}

IVideoWindow* FilterGraph::videoWindow()
{
    return m_rendered && m_player.hasVideo() ? this : nullptr;
}

IBasicAudio* FilterGraph::basicAudio()
{
    return m_rendered && m_player.hasAudio() ? this : nullptr;
}

HRESULT FilterGraph::Run()
{
    m_player.run();
    return m_rendered ? S_OK : E_FAIL;
}

HRESULT FilterGraph::Pause()
{
    m_player.pause();
    return m_rendered ? S_OK : E_FAIL;
}

HRESULT FilterGraph::Stop()
{
    m_player.stop();
    return m_rendered ? S_OK : E_FAIL;
}

HRESULT FilterGraph::get_Duration(double* seconds)
{
    if (!seconds || !m_rendered)
        return E_FAIL;
    *seconds = m_player.duration();
    return S_OK;
}

HRESULT FilterGraph::get_CurrentPosition(double* seconds)
{
    if (!seconds || !m_rendered)
        return E_FAIL;
    *seconds = m_player.position();
    return S_OK;
}

HRESULT FilterGraph::put_CurrentPosition(double seconds)
{
    if (!m_rendered)
        return E_FAIL;
    m_player.seek(seconds);
    return S_OK;
}

HRESULT FilterGraph::get_Volume(long* volume)
{
    if (!volume || !m_player.hasAudio())
        return E_FAIL;
    *volume = m_player.volume();
    return S_OK;
}

// A volume out of range is refused, not clamped, and the old one stays. A file without sound gets
// the same answer.
HRESULT FilterGraph::put_Volume(long volume)
{
    if (!m_player.hasAudio() || volume < MediaPlayer::kMinVolume || volume > MediaPlayer::kMaxVolume)
        return E_INVALIDARG;
    m_player.setVolume(volume);
    return S_OK;
}

// Each call starts afresh: the old view goes even when the new owner turns out to be no window. A
// null owner therefore just removes the view and succeeds.
HRESULT FilterGraph::put_Owner(HWND owner)
{
    if (!m_player.hasVideo())
        return E_NOINTERFACE;
    dropView();
    CWnd* parent = owner ? CWnd::FromHandle(owner) : nullptr;
    if (!parent)
        return owner ? E_INVALIDARG : S_OK;
    auto view = std::make_unique<MovieView>();
    const DWORD style = static_cast<DWORD>(m_style) | WS_CHILD | (m_visible ? WS_VISIBLE : 0u);
    if (!view->CreateEx(0, L"VideoRenderer", L"", style,
                        CRect(0, 0, m_player.videoWidth(), m_player.videoHeight()), parent, 0))
        return E_FAIL;
    // The view moves into m_view before the sink is set, so the pointer the sink captures stays
    // good until dropView clears both.
    m_view = std::move(view);
    MovieView* shown = m_view.get();
    m_player.setFrameSink([shown](const MovieFrame& frame) { shown->showFrame(frame); });
    // The picture of the present position, which the player showed before
    // there was a window.
    m_player.seek(m_player.position());
    return S_OK;
}

// On a live window this only adds style bits; the whole stored value is used when put_Owner makes
// the next one.
HRESULT FilterGraph::put_WindowStyle(long style)
{
    m_style = style;
    if (m_view)
        m_view->ModifyStyle(0, static_cast<DWORD>(style));
    return S_OK;
}

HRESULT FilterGraph::put_Visible(bool visible)
{
    m_visible = visible;
    if (m_view)
        m_view->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    return S_OK;
}

HRESULT FilterGraph::SetWindowPosition(long left, long top, long width, long height)
{
    if (!m_view)
        return E_FAIL;
    m_view->MoveWindow(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
                       static_cast<int>(height));
    return S_OK;
}

HRESULT FilterGraph::GetVideoSize(long* width, long* height)
{
    if (!width || !height || !m_player.hasVideo())
        return E_NOINTERFACE;
    *width = m_player.videoWidth();
    *height = m_player.videoHeight();
    return S_OK;
}

void FilterGraph::dropView()
{
    if (!m_view)
        return;
    m_player.setFrameSink({});
    m_view->DestroyWindow();
    m_view.reset();
}

} // namespace platform::avi
