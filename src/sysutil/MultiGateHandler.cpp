#include "sysutil/MultiGateHandler.h"

MultiGateHandler* MultiGateHandler::m_handler = nullptr;

MultiGateHandler::MultiGateHandler()
{
    m_handler = this;
}

MultiGateHandler::MultiGateHandler(const MultiGateHandler&) {}

MultiGateHandler::~MultiGateHandler()
{
    // Only its own registration: a copy or a replaced handler going away
    // must not unregister the current one.
    if (m_handler == this)
        m_handler = nullptr;
}

void MultiGateHandler::UpdateImage(const unsigned char* data, int width, int height)
{
    if (m_handler)
        m_handler->OnImage(data, width, height);
}
