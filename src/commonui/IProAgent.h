#pragma once

#include "platform/CString.h"

#include <list>

// The base of the application agent that the host program provides. It is a
// list of texts as well; the host's agent stores itself in m_agent when it
// is made, and the base clears it when the agent goes. The agent's own
// operations are the host's: nothing in the libraries calls them, so the
// base declares none.
class IProAgent : public std::list<CString> {
public:
    IProAgent(const IProAgent&) = delete;
    IProAgent& operator=(const IProAgent&) = delete;
    virtual ~IProAgent();

    // Null while no agent exists.
    static IProAgent* GetAgent() { return m_agent; }

protected:
    IProAgent() = default;

    static IProAgent* m_agent;
};
