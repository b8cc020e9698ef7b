/*
 * Defines the shared agent pointer, which starts null and returns to null on destruction.
 */
#include "commonui/IProAgent.h"

IProAgent* IProAgent::m_agent = nullptr;

IProAgent::~IProAgent()
{
    m_agent = nullptr;
}
