#pragma once

// The one receiver of the multi-gate Doppler images. The object that shows
// them derives from this class; the image chain calls UpdateImage.
class MultiGateHandler {
public:
    virtual void OnImage(const unsigned char* data, int width, int height) = 0;

    // Hands the image to the registered handler; nothing without one.
    static void UpdateImage(const unsigned char* data, int width, int height);

protected:
    MultiGateHandler();                        // registers this object
    MultiGateHandler(const MultiGateHandler&); // a copy is not registered
    MultiGateHandler& operator=(const MultiGateHandler&) { return *this; }
    virtual ~MultiGateHandler();

    static MultiGateHandler* m_handler;
};
