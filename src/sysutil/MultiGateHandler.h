#pragma once

// The one receiver of the multi-gate Doppler images. The object that shows
// them derives from this class; the image chain calls UpdateImage, on its
// own thread. One lock covers registering, unregistering and handing an
// image over, so an unregistered receiver is never called again and
// unregistering waits for a call in flight.
class MultiGateHandler {
public:
    virtual void OnImage(const unsigned char* data, int width, int height) = 0;

    // Hands the image to the registered handler; nothing without one.
    static void UpdateImage(const unsigned char* data, int width, int height);

protected:
    // Asks the deriving class to register itself once it is whole, so that
    // no image reaches it half made.
    struct DeferRegistration {};

    MultiGateHandler();                        // registers this object
    explicit MultiGateHandler(DeferRegistration) {}
    MultiGateHandler(const MultiGateHandler&); // a copy is not registered
    MultiGateHandler& operator=(const MultiGateHandler&) { return *this; }
    virtual ~MultiGateHandler();

    void Register();
    // Only its own registration: a copy or a replaced handler going away
    // must not unregister the current one.
    void Unregister();

    static MultiGateHandler* m_handler;
};
