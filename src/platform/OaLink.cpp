#include "platform/OaLink.h"

#include <atomic>

namespace {

class AbsentLink : public COALink {
public:
    int setNewFrameCallback(FrameCallback, void*) override { return -1; }
    int setStatusCallback(StatusCallback, void*) override { return -1; }
    int setColorTables(RGBQUAD*, RGBQUAD*) override { return -1; }
    int setParams(const OAParams*) override { return -1; }
    int replayFrame(uint64_t, uint32_t) override { return -1; }
};

std::atomic<COALink*> g_installed{nullptr};

} // namespace

COALink* COALink::getInstance()
{
    static AbsentLink absent;
    COALink* link = g_installed.load();
    return link ? link : &absent;
}

void COALink::setInstance(COALink* link)
{
    g_installed.store(link);
}
