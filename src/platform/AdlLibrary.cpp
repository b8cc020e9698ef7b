/*
 * Answers the display library's calls from the list of AMD connectors, which each call requests
 * again, so an index refers to the list of that moment. ADL_Main_Control_Create must come first:
 * it stores the caller's allocator, and the other calls take a missing allocator to mean not
 * initialised. An adapter index selects a connector and, through it, a card; the display index
 * then selects a connector within that card. The allocator and the user count share one mutex,
 * which is not held during connector or bus access.
 */
#include "platform/AdlLibrary.h"

#include "platform/DrmConnectors.h"
#include "platform/I2cBus.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace {

std::mutex& adlLock()
{
    static std::mutex lock;
    return lock;
}

ADL_MAIN_MALLOC_CALLBACK& adlAllocator()
{
    static ADL_MAIN_MALLOC_CALLBACK allocator = nullptr;
    return allocator;
}

// Counts successful creates. After two creates the first destroy leaves the library usable and the
// second clears the allocator.
int& adlUsers()
{
    static int users = 0;
    return users;
}

ADL_MAIN_MALLOC_CALLBACK currentAdlAllocator()
{
    std::lock_guard guard(adlLock());
    return adlAllocator();
}

std::vector<platform::DrmConnector> adlConnectors()
{
    return platform::drm::listConnectors(platform::drm::kVendorAmd);
}

// The card of an adapter: adapters are the cards' connectors in order.
std::optional<int> adlCardOf(int adapterIndex)
{
    const auto connectors = adlConnectors();
    if (adapterIndex < 0 || static_cast<std::size_t>(adapterIndex) >= connectors.size())
        return std::nullopt;
    return connectors[static_cast<std::size_t>(adapterIndex)].card;
}

// The adapter only serves to find the card. If card 0 has two connectors listed first, adapters 0
// and 1 with display 0 both lead to the connector of card 0 whose indexInCard is 0.
std::optional<platform::DrmConnector> adlDisplayOf(int adapterIndex, int displayIndex)
{
    const auto card = adlCardOf(adapterIndex);
    if (!card)
        return std::nullopt;
    for (auto& connector : adlConnectors())
        if (connector.card == *card && connector.indexInCard == displayIndex)
            return connector;
    return std::nullopt;
}

template <std::size_t N>
void copyAdlText(char (&target)[N], const std::string& text)
{
    // Longer text is cut to leave room for the terminator: a 256-byte field takes at most 255
    // characters.
    const std::size_t size = std::min(text.size(), N - 1);
    std::memcpy(target, text.data(), size);
    target[size] = '\0';
}

} // namespace

int ADL_Main_Control_Create(ADL_MAIN_MALLOC_CALLBACK callback, int)
{
    if (!callback)
        return ADL_ERR_NULL_POINTER;
    if (adlConnectors().empty())
        return ADL_ERR;
    std::lock_guard guard(adlLock());
    // A later create replaces the allocator for all users.
    adlAllocator() = callback;
    ++adlUsers();
    return ADL_OK;
}

int ADL_Main_Control_Destroy()
{
    std::lock_guard guard(adlLock());
    if (adlUsers() == 0)
        return ADL_ERR_NOT_INIT;
    if (--adlUsers() == 0)
        adlAllocator() = nullptr;
    return ADL_OK;
}

int ADL_Adapter_NumberOfAdapters_Get(int* count)
{
    if (!count)
        return ADL_ERR_NULL_POINTER;
    if (!currentAdlAllocator())
        return ADL_ERR_NOT_INIT;
    *count = static_cast<int>(adlConnectors().size());
    return ADL_OK;
}

int ADL_Adapter_AdapterInfo_Get(AdapterInfo* info, int size)
{
    if (!info)
        return ADL_ERR_NULL_POINTER;
    if (!currentAdlAllocator())
        return ADL_ERR_NOT_INIT;
    const auto connectors = adlConnectors();
    // size is in bytes, not entries: three connectors need 3 * 1572 = 4716. A larger buffer is
    // accepted and its tail is left untouched.
    if (size < 0 || static_cast<std::size_t>(size) < connectors.size() * sizeof(AdapterInfo))
        return ADL_ERR_INVALID_PARAM;
    for (std::size_t i = 0; i < connectors.size(); ++i) {
        info[i] = AdapterInfo{};
        info[i].iSize = sizeof(AdapterInfo);
        info[i].iAdapterIndex = static_cast<std::int32_t>(i);
        info[i].iBusNumber = connectors[i].card;
        info[i].iVendorID = platform::drm::kVendorAmd;
        copyAdlText(info[i].strAdapterName, connectors[i].name);
    }
    return ADL_OK;
}

int ADL_Display_DisplayInfo_Get(int adapterIndex, int* count, ADLDisplayInfo** list, int)
{
    if (!count || !list)
        return ADL_ERR_NULL_POINTER;
    // Copied under the lock, so a destroy on another thread cannot turn it null between the check
    // and the call below.
    const ADL_MAIN_MALLOC_CALLBACK allocate = currentAdlAllocator();
    if (!allocate)
        return ADL_ERR_NOT_INIT;
    const auto card = adlCardOf(adapterIndex);
    if (!card)
        return ADL_ERR_INVALID_PARAM;
    std::vector<ADLDisplayInfo> displays;
    for (auto& connector : adlConnectors()) {
        if (connector.card != *card)
            continue;
        ADLDisplayInfo display;
        display.displayID = {connector.indexInCard, connector.indexInCard, connector.card, connector.card};
        copyAdlText(display.strDisplayName, connector.name);
        display.iDisplayInfoMask = ADL_DISPLAY_DISPLAYINFO_DISPLAYCONNECTED | ADL_DISPLAY_DISPLAYINFO_DISPLAYMAPPED;
        // The mask names the bits that are reported and the value gives their state. A connected
        // output has 3 in both; an unplugged one stays in the list with value 0.
        display.iDisplayInfoValue = connector.connected ? display.iDisplayInfoMask : 0;
        displays.push_back(display);
    }
    *count = static_cast<int>(displays.size());
    *list = nullptr;
    if (displays.empty())
        return ADL_OK;
    // The block comes from the caller's allocator and is the caller's to free. On failure *count
    // is already set while *list is null, so the result code has to be checked first.
    void* memory = allocate(static_cast<int>(displays.size() * sizeof(ADLDisplayInfo)));
    if (!memory)
        return ADL_ERR;
    std::memcpy(memory, displays.data(), displays.size() * sizeof(ADLDisplayInfo));
    *list = static_cast<ADLDisplayInfo*>(memory);
    return ADL_OK;
}

int ADL_Display_EdidData_Get(int adapterIndex, int displayIndex, ADLDisplayEDIDData* data)
{
    if (!data)
        return ADL_ERR_NULL_POINTER;
    if (!currentAdlAllocator())
        return ADL_ERR_NOT_INIT;
    // The caller fills in iSize (288) beforehand; any other value is refused.
    if (data->iSize != static_cast<std::int32_t>(sizeof(ADLDisplayEDIDData)))
        return ADL_ERR_INVALID_PARAM;
    const auto display = adlDisplayOf(adapterIndex, displayIndex);
    if (!display || display->edid.empty())
        return ADL_ERR;
    // At most 256 bytes are copied, which is two EDID blocks of 128. iEDIDSize tells how many are
    // valid; the rest of the buffer keeps its old content.
    const std::size_t size = std::min(display->edid.size(), sizeof(data->cEDIDData));
    std::memcpy(data->cEDIDData, display->edid.data(), size);
    data->iEDIDSize = static_cast<std::int32_t>(size);
    return ADL_OK;
}

int ADL_Display_DDCBlockAccess_Get(int adapterIndex, int displayIndex, int, int, int sendLength, char* sendBuffer,
                                   int* receiveLength, char* receiveBuffer)
{
    if (!currentAdlAllocator())
        return ADL_ERR_NOT_INIT;
    // *receiveLength is an input and must be set even for a pure write, where it is 0 and
    // receiveBuffer may be null.
    if (!sendBuffer || sendLength < 1 || !receiveLength || *receiveLength < 0 ||
        (*receiveLength > 0 && !receiveBuffer))
        return ADL_ERR_INVALID_PARAM;
    const auto display = adlDisplayOf(adapterIndex, displayIndex);
    if (!display)
        return ADL_ERR_INVALID_PARAM;
    auto bus = platform::i2c::openBus(display->i2cBus);
    if (!bus)
        return ADL_ERR;
    // The bus takes the 7-bit address, so 0x6E becomes 0x37. The cast comes before the shift
    // because char may be signed: 0xA0 would otherwise shift to 0xD0 instead of 0x50.
    const std::uint8_t address = static_cast<std::uint8_t>(sendBuffer[0]) >> 1;
    // A send buffer with only the address writes nothing and goes straight to the read.
    if (sendLength > 1 &&
        !bus->write(address, reinterpret_cast<const std::uint8_t*>(sendBuffer + 1), static_cast<std::size_t>(sendLength - 1)))
        return ADL_ERR;
    if (*receiveLength > 0 &&
        !bus->read(address, reinterpret_cast<std::uint8_t*>(receiveBuffer), static_cast<std::size_t>(*receiveLength)))
        return ADL_ERR;
    return ADL_OK;
}
