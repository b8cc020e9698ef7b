#pragma once

#include "platform/ComBase.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// The sinks connected to one outgoing interface of an object. Firing takes
// each sink under the list's lock and calls it outside it, so a sink may
// connect or disconnect sinks, and a slow sink holds up only its caller.
template <class Sink>
class ConnectionPoint {
public:
    // The cookie of the connection (never 0); E_POINTER for null.
    HRESULT Advise(std::shared_ptr<Sink> sink, std::uint32_t* cookie)
    {
        if (!sink || cookie == nullptr)
            return E_POINTER;
        const std::lock_guard lock(m_mutex);
        *cookie = ++m_lastCookie;
        m_sinks.emplace_back(*cookie, std::move(sink));
        return S_OK;
    }

    // E_INVALIDARG for a cookie that is not connected.
    HRESULT Unadvise(std::uint32_t cookie)
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
            if (it->first == cookie) {
                m_sinks.erase(it);
                return S_OK;
            }
        }
        return E_INVALIDARG;
    }

    // Calls `call` (Sink&) -> HRESULT on each sink connected when its turn
    // comes; the result of the last call, S_OK with none.
    template <class Call>
    HRESULT Fire(Call&& call)
    {
        HRESULT result = S_OK;
        for (std::size_t i = 0;; ++i) {
            std::shared_ptr<Sink> sink;
            {
                const std::lock_guard lock(m_mutex);
                if (i >= m_sinks.size())
                    break;
                sink = m_sinks[i].second;
            }
            result = call(*sink);
        }
        return result;
    }

    std::size_t Count() const
    {
        const std::lock_guard lock(m_mutex);
        return m_sinks.size();
    }

private:
    mutable std::mutex m_mutex;
    std::uint32_t m_lastCookie = 0;
    std::vector<std::pair<std::uint32_t, std::shared_ptr<Sink>>> m_sinks;
};
