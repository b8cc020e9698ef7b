#pragma once

#include "platform/CString.h"
#include "platform/avi/MediaPlayer.h"
#include "platform/avi/MovieView.h"

// The window of the tutorial page's movies. There is no Flash player here:
// the window plays what the media player decodes (the video of a movie
// file, an SWF's FLV video included) and shows nothing for a movie it
// cannot decode, such as vector Flash.
class CShockwaveFlash : public platform::avi::MovieView {
public:
    // The class id of the control the page asks for.
    static constexpr const wchar_t* kClassId = L"{D27CDB6E-AE6D-11CF-96B8-444553540000}";

    CShockwaveFlash();
    ~CShockwaveFlash() override;

    // The class name is the control's own; the window takes the rest.
    BOOL Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id);
    // Plays the movie at the path from its start. Only layer 0 exists: a
    // movie for another layer is logged and not loaded, and so is one the
    // player cannot decode, which leaves the window black.
    void LoadMovie(int layer, const CString& url);
    // Stops playing where the movie is.
    void Stop();

    // What the window plays.
    const platform::avi::MediaPlayer& player() const { return m_player; }

protected:
    void OnDestroy() override;

private:
    platform::avi::MediaPlayer m_player;
};
