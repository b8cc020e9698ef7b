#pragma once

// Takes the mouse positions of the active measurement, in the overlay
// window's client coordinates.
class IMmtConsumer {
public:
    IMmtConsumer() = default;
    IMmtConsumer(const IMmtConsumer&) = default;
    IMmtConsumer& operator=(const IMmtConsumer&) = default;
    virtual ~IMmtConsumer() = default;

    virtual bool ConsumePoint(int x, int y) = 0;
    // A caliper action of the measurement overlay at this point.
    virtual void OnCaliperPoint(int x, int y) = 0;
};
