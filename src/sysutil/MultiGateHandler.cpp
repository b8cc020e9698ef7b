#include "sysutil/MultiGateHandler.h"

#include <mutex>

MultiGateHandler* MultiGateHandler::m_handler = nullptr;

namespace {

std::mutex& multiGateLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

MultiGateHandler::MultiGateHandler()
{
    Register();
}

MultiGateHandler::MultiGateHandler(const MultiGateHandler&) {}

MultiGateHandler::~MultiGateHandler()
{
    Unregister();
}

void MultiGateHandler::Register()
{
    std::lock_guard<std::mutex> guard(multiGateLock());
    m_handler = this;
}

void MultiGateHandler::Unregister()
{
    std::lock_guard<std::mutex> guard(multiGateLock());
    if (m_handler == this)
        m_handler = nullptr;
}

void MultiGateHandler::UpdateImage(const unsigned char* data, int width, int height)
{
    std::lock_guard<std::mutex> guard(multiGateLock());
    if (m_handler)
        m_handler->OnImage(data, width, height);
}
