#pragma once

#include "platform/ComBase.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

// One network event: its class ("MSNdis_StatusMediaConnect", ...) and the
// adapter's instance name; a property that cannot be read is empty.
struct WbemEvent {
    std::optional<std::wstring> className;
    std::optional<std::wstring> instanceName;
};

inline constexpr HRESULT WBEM_S_NO_ERROR = 0;

// The interface ids the sink answers to.
enum class InterfaceId { IUnknown, IWbemObjectSink, Other };

// Turns batches of network events into the network and wireless items'
// states. Reference counted: the owner holds one reference, and the last
// Release deletes the sink.
class QuerySink {
public:
    enum CardType : std::int32_t { Wireless = 0, Wired = 1 };

    QuerySink() = default;
    QuerySink(const QuerySink& other) : m_references(other.m_references.load()) {}
    QuerySink& operator=(const QuerySink& other)
    {
        m_references = other.m_references.load();
        return *this;
    }

    virtual HRESULT QueryInterface(InterfaceId id, void** object);
    virtual unsigned long AddRef();
    virtual unsigned long Release();
    // Every event of the batch, in order; always WBEM_S_NO_ERROR.
    virtual HRESULT Indicate(long count, const WbemEvent* objects);
    virtual HRESULT SetStatus(long flags, HRESULT result, const wchar_t* text, const void* object);

    // Case-sensitive: wireless holds "Wireless", wired "Network", "NIC" or "GBE".
    static bool isCorrect(CardType type, const wchar_t* name);

protected:
    virtual ~QuerySink() = default;

private:
    void handle(const WbemEvent& event);

    std::atomic<std::int32_t> m_references{0};
};
