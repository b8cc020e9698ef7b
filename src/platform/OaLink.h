#pragma once

#include "platform/OaLinkRecords.h"

// The opto-acoustic controller library. Its vendor library does not exist on
// this system: a controller is installed behind this interface (the simulated
// one), and without one every call fails.
class COALink {
public:
    using FrameCallback = bool (*)(void* context, oaFrameData* frame, uchar* bits);
    using StatusCallback = bool (*)(void* context, oaStatusMsg kind, char* data);

    // The installed controller, else one whose every call answers -1.
    static COALink* getInstance();
    // Installs the controller getInstance gives; null removes it. The
    // controller must outlive its installation.
    static void setInstance(COALink* link);

    // Each returns 0 on success. A null function removes the registration.
    // A change of the status callback made off the controller's own thread
    // returns only once a status call through the old one has returned, so
    // that its context may be freed then.
    virtual int setNewFrameCallback(FrameCallback callback, void* context) = 0;
    virtual int setStatusCallback(StatusCallback callback, void* context) = 0;
    virtual int setColorTables(RGBQUAD* ox, RGBQUAD* hg) = 0;
    virtual int setParams(const OAParams* params) = 0;
    // Asks for the frame with this id once more, delivered through the frame
    // callback with its replay id set to context.
    virtual int replayFrame(uint64_t frameId, uint32_t context) = 0;

protected:
    COALink() = default;
    virtual ~COALink() = default;
    COALink(const COALink&) = delete;
    COALink& operator=(const COALink&) = delete;
};
