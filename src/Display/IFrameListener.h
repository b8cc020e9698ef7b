#pragma once

class IDisplay;

// Sees each processed frame of a display. Called on the display
// processing thread while the display's listener lock is held: it must not
// add or remove listeners of that display from inside the call.
class IFrameListener {
public:
    virtual void OnNewImageFrameArrive(IDisplay& display) = 0;

protected:
    ~IFrameListener() = default;
};
