/*
 * Turns batches of WMI network events into calls on CStatusWireless and CStatusNetwork. Indicate
 * passes each event to handle, which picks the action by class name and the adapter kind by
 * isCorrect on the instance name. An event that lacks a needed property or matches no kind is
 * dropped.
 */
#include "commonui/QuerySink.h"

#include "commonui/CStatusNetwork.h"
#include "commonui/CStatusWireless.h"

#include <cwchar>

HRESULT QuerySink::QueryInterface(InterfaceId id, void** object)
{
    if (!object)
        return E_NOINTERFACE;
    if (id != InterfaceId::IUnknown && id != InterfaceId::IWbemObjectSink) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    *object = this;
    // The pointer handed out carries its own reference, which the receiver gives back with
    // Release.
    AddRef();
    return S_OK;
}

unsigned long QuerySink::AddRef()
{
    return static_cast<unsigned long>(++m_references);
}

unsigned long QuerySink::Release()
{
    // The count goes into a local because the member must not be read after the delete.
    const std::int32_t left = --m_references;
    if (left == 0)
        delete this;
    return static_cast<unsigned long>(left);
}

HRESULT QuerySink::Indicate(long count, const WbemEvent* objects)
{
    // A batch may carry several adapters' changes: each one counts.
    for (long i = 0; objects && i < count; ++i)
        handle(objects[i]);
    return WBEM_S_NO_ERROR;
}

void QuerySink::handle(const WbemEvent& event)
{
    if (!event.className)
        return;
    const std::wstring& type = *event.className;
    const bool connect = type == L"MSNdis_StatusMediaConnect";
    const bool arrival = type == L"MSNdis_NotifyAdapterArrival";
    // Handled before the instance name is checked, since this update needs no adapter name.
    if (type == L"MSNdis_StatusLinkSpeedChange") {
        CStatusWireless::update();
        return;
    }
    if (!event.instanceName)
        return;
    const wchar_t* name = event.instanceName->c_str();
    if (connect || type == L"MSNdis_StatusMediaDisconnect") {
        // Wireless is tested first: a name such as Wireless Network Adapter also holds Network and
        // would otherwise pass as wired.
        if (isCorrect(Wireless, name))
            CStatusWireless::setConnected(connect);
        else if (isCorrect(Wired, name))
            CStatusNetwork::setState(connect);
    } else if ((arrival || type == L"MSNdis_NotifyAdapterRemoval") && isCorrect(Wireless, name)) {
        CStatusWireless::setAvailable(arrival);
    }
}

HRESULT QuerySink::SetStatus(long, HRESULT, const wchar_t*, const void*)
{
    return WBEM_S_NO_ERROR;
}

bool QuerySink::isCorrect(CardType type, const wchar_t* name)
{
    if (!name)
        return false;
    const auto contains = [name](const wchar_t* part) { return std::wcsstr(name, part) != nullptr; };
    switch (type) {
    case Wireless: return contains(L"Wireless");
    case Wired: return contains(L"Network") || contains(L"NIC") || contains(L"GBE");
    default: return false;
    }
}
