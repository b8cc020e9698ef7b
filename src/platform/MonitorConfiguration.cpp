#include "platform/MonitorConfiguration.h"

#include "platform/FunctionPointer.h"
#include "platform/I2cBus.h"

#include <ddcutil_types.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// The libddcutil functions used, bound at run time.
struct DdcutilLibrary {
    void* handle = nullptr;
    DDCA_Status (*getDisplayInfoList)(bool, DDCA_Display_Info_List**) = nullptr;
    void (*freeDisplayInfoList)(DDCA_Display_Info_List*) = nullptr;
    DDCA_Status (*openDisplay)(DDCA_Display_Ref, bool, DDCA_Display_Handle*) = nullptr;
    DDCA_Status (*closeDisplay)(DDCA_Display_Handle) = nullptr;
    DDCA_Status (*getCapabilitiesString)(DDCA_Display_Handle, char**) = nullptr;
    DDCA_Status (*parseCapabilitiesString)(char*, DDCA_Capabilities**) = nullptr;
    void (*freeParsedCapabilities)(DDCA_Capabilities*) = nullptr;
    DDCA_Status (*getNonTableVcpValue)(DDCA_Display_Handle, DDCA_Vcp_Feature_Code, DDCA_Non_Table_Vcp_Value*) = nullptr;
    DDCA_Status (*setNonTableVcpValue)(DDCA_Display_Handle, DDCA_Vcp_Feature_Code, uint8_t, uint8_t) = nullptr;
    DDCA_Status (*saveCurrentSettings)(DDCA_Display_Handle) = nullptr;

    bool complete() const
    {
        return getDisplayInfoList && freeDisplayInfoList && openDisplay && closeDisplay && getCapabilitiesString &&
               parseCapabilitiesString && freeParsedCapabilities && getNonTableVcpValue && setNonTableVcpValue;
    }
};

template <typename F>
void bindDdcutil(void* handle, F*& target, const char* name)
{
    target = platform::functionPointerFrom<F*>(dlsym(handle, name));
}

// Loaded once and kept: the library keeps threads and caches of its own.
const DdcutilLibrary* ddcutil()
{
    static const std::unique_ptr<DdcutilLibrary> library = [] {
        auto lib = std::make_unique<DdcutilLibrary>();
        lib->handle = dlopen("libddcutil.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib->handle)
            return std::unique_ptr<DdcutilLibrary>();
        bindDdcutil(lib->handle, lib->getDisplayInfoList, "ddca_get_display_info_list2");
        bindDdcutil(lib->handle, lib->freeDisplayInfoList, "ddca_free_display_info_list");
        bindDdcutil(lib->handle, lib->openDisplay, "ddca_open_display2");
        bindDdcutil(lib->handle, lib->closeDisplay, "ddca_close_display");
        bindDdcutil(lib->handle, lib->getCapabilitiesString, "ddca_get_capabilities_string");
        bindDdcutil(lib->handle, lib->parseCapabilitiesString, "ddca_parse_capabilities_string");
        bindDdcutil(lib->handle, lib->freeParsedCapabilities, "ddca_free_parsed_capabilities");
        bindDdcutil(lib->handle, lib->getNonTableVcpValue, "ddca_get_non_table_vcp_value");
        bindDdcutil(lib->handle, lib->setNonTableVcpValue, "ddca_set_non_table_vcp_value");
        bindDdcutil(lib->handle, lib->saveCurrentSettings, "ddca_save_current_settings");
        // Not every release has the save command; the bus form below stands in.
        return lib->complete() ? std::move(lib) : std::unique_ptr<DdcutilLibrary>();
    }();
    return library.get();
}

// One opened monitor; its address is the physical monitor handle.
struct OpenMonitor {
    DDCA_Display_Handle display = nullptr;
    int i2cBus = -1; // the display's /dev/i2c-N, -1 when it is reached otherwise
    std::uint8_t edid[128] = {};
};

struct MonitorTable {
    std::mutex lock;
    std::vector<DDCA_Display_Ref> displays; // HMONITOR n is displays[n - 1]
    std::vector<std::array<std::uint8_t, 128>> edids;
    std::vector<int> buses;
    std::set<OpenMonitor*> open;
};

MonitorTable& monitorTable()
{
    static MonitorTable table;
    return table;
}

int ddcEnumDisplayMonitors(MONITORENUMPROC callback, void* context)
{
    const DdcutilLibrary* lib = ddcutil();
    if (!lib || !callback)
        return 0;
    DDCA_Display_Info_List* list = nullptr;
    if (lib->getDisplayInfoList(false, &list) != 0 || !list)
        return 0;
    std::size_t count = 0;
    {
        std::lock_guard guard(monitorTable().lock);
        auto& table = monitorTable();
        table.displays.clear();
        table.edids.clear();
        table.buses.clear();
        for (int i = 0; i < list->ct; ++i) {
            table.displays.push_back(list->info[i].dref);
            std::array<std::uint8_t, 128> edid{};
            std::memcpy(edid.data(), list->info[i].edid_bytes, edid.size());
            table.edids.push_back(edid);
            table.buses.push_back(list->info[i].path.io_mode == DDCA_IO_I2C ? list->info[i].path.path.i2c_busno : -1);
        }
        count = table.displays.size();
    }
    lib->freeDisplayInfoList(list);
    for (std::size_t i = 0; i < count; ++i)
        if (!callback(reinterpret_cast<HMONITOR>(i + 1), context))
            break;
    return 1;
}

// The display of an HMONITOR of the last enumeration, with its EDID.
bool ddcDisplayOf(HMONITOR monitor, DDCA_Display_Ref& display, std::uint8_t* edid, int* bus = nullptr)
{
    const auto n = reinterpret_cast<std::uintptr_t>(monitor);
    std::lock_guard guard(monitorTable().lock);
    auto& table = monitorTable();
    if (n == 0 || n > table.displays.size())
        return false;
    display = table.displays[n - 1];
    std::memcpy(edid, table.edids[n - 1].data(), 128);
    if (bus)
        *bus = table.buses[n - 1];
    return true;
}

OpenMonitor* ddcOpenMonitor(PhysicalMonitorHandle handle)
{
    std::lock_guard guard(monitorTable().lock);
    auto& open = monitorTable().open;
    auto it = open.find(static_cast<OpenMonitor*>(handle));
    return it == open.end() ? nullptr : *it;
}

int ddcGetNumberOfPhysicalMonitors(HMONITOR monitor, std::uint32_t* count)
{
    DDCA_Display_Ref display = nullptr;
    std::uint8_t edid[128];
    if (!count || !ddcDisplayOf(monitor, display, edid))
        return 0;
    *count = 1;
    return 1;
}

int ddcGetPhysicalMonitors(HMONITOR monitor, std::uint32_t count, PHYSICAL_MONITOR* monitors)
{
    const DdcutilLibrary* lib = ddcutil();
    auto opened = std::make_unique<OpenMonitor>();
    DDCA_Display_Ref display = nullptr;
    if (!lib || count != 1 || !monitors || !ddcDisplayOf(monitor, display, opened->edid, &opened->i2cBus))
        return 0;
    if (lib->openDisplay(display, true, &opened->display) != 0)
        return 0;
    monitors[0] = PHYSICAL_MONITOR{};
    monitors[0].hPhysicalMonitor = opened.get();
    std::lock_guard guard(monitorTable().lock);
    monitorTable().open.insert(opened.release());
    return 1;
}

int ddcDestroyPhysicalMonitor(PhysicalMonitorHandle handle)
{
    const DdcutilLibrary* lib = ddcutil();
    std::unique_ptr<OpenMonitor> monitor;
    {
        std::lock_guard guard(monitorTable().lock);
        auto& open = monitorTable().open;
        auto it = open.find(static_cast<OpenMonitor*>(handle));
        if (it == open.end())
            return 0;
        monitor.reset(*it);
        open.erase(it);
    }
    if (lib)
        lib->closeDisplay(monitor->display);
    return 1;
}

int ddcGetPhysicalMonitorEdid(PhysicalMonitorHandle handle, std::uint8_t* data, std::uint32_t size)
{
    OpenMonitor* monitor = ddcOpenMonitor(handle);
    if (!monitor || !data)
        return 0;
    std::memset(data, 0, size);
    std::memcpy(data, monitor->edid, std::min<std::uint32_t>(size, sizeof(monitor->edid)));
    return 1;
}

int ddcGetMonitorCapabilities(PhysicalMonitorHandle handle, std::uint32_t* capabilities, std::uint32_t* temperatures)
{
    const DdcutilLibrary* lib = ddcutil();
    OpenMonitor* monitor = ddcOpenMonitor(handle);
    if (!lib || !monitor || !capabilities || !temperatures)
        return 0;
    char* text = nullptr;
    if (lib->getCapabilitiesString(monitor->display, &text) != 0 || !text)
        return 0;
    DDCA_Capabilities* parsed = nullptr;
    const bool ok = lib->parseCapabilitiesString(text, &parsed) == 0 && parsed;
    std::free(text);
    if (!ok)
        return 0;
    std::vector<std::uint8_t> codes;
    for (int i = 0; i < parsed->vcp_code_ct; ++i)
        codes.push_back(parsed->vcp_codes[i].feature_code);
    lib->freeParsedCapabilities(parsed);
    *capabilities = platform::monitorconfig::capabilitiesFromCodes(codes.data(), static_cast<int>(codes.size()));
    *temperatures = 0;
    return 1;
}

int ddcGetVcpFeature(PhysicalMonitorHandle handle, std::uint8_t code, std::uint32_t* type, std::uint32_t* current,
                     std::uint32_t* maximum)
{
    const DdcutilLibrary* lib = ddcutil();
    OpenMonitor* monitor = ddcOpenMonitor(handle);
    if (!lib || !monitor || !current || !maximum)
        return 0;
    DDCA_Non_Table_Vcp_Value value{};
    if (lib->getNonTableVcpValue(monitor->display, code, &value) != 0)
        return 0;
    if (type)
        *type = 0;
    *current = static_cast<std::uint32_t>(value.sh << 8 | value.sl);
    *maximum = static_cast<std::uint32_t>(value.mh << 8 | value.ml);
    return 1;
}

int ddcSetVcpFeature(PhysicalMonitorHandle handle, std::uint8_t code, std::uint32_t value)
{
    const DdcutilLibrary* lib = ddcutil();
    OpenMonitor* monitor = ddcOpenMonitor(handle);
    if (!lib || !monitor || value > 0xFFFF)
        return 0;
    return lib->setNonTableVcpValue(monitor->display, code, static_cast<uint8_t>(value >> 8),
                                    static_cast<uint8_t>(value & 0xFF)) == 0;
}

// Without the library's save command the DDC/CI Save Current Settings
// message goes straight onto the display's bus.
bool ddcSaveOverBus(int busNumber)
{
    auto bus = platform::i2c::openBus(busNumber);
    constexpr std::uint8_t kSaveMessage[] = {0x51, 0x81, 0x0C, 0x6E ^ 0x51 ^ 0x81 ^ 0x0C};
    if (!bus || !bus->write(0x37, kSaveMessage, sizeof kSaveMessage))
        return false;
    platform::i2c::sleep(200);
    return true;
}

int ddcSaveCurrentSettings(PhysicalMonitorHandle handle)
{
    const DdcutilLibrary* lib = ddcutil();
    OpenMonitor* monitor = ddcOpenMonitor(handle);
    if (!lib || !monitor)
        return 0;
    if (lib->saveCurrentSettings)
        return lib->saveCurrentSettings(monitor->display) == 0;
    return ddcSaveOverBus(monitor->i2cBus);
}

template <typename F>
void (*asProc(F* function))()
{
    return reinterpret_cast<void (*)()>(function);
}

} // namespace

namespace platform::monitorconfig {

bool libraryAvailable()
{
    return ddcutil() != nullptr;
}

void (*procAddress(const char* name))()
{
    if (!name)
        return nullptr;
    struct Export {
        const char* name;
        void (*function)();
    };
    static const Export exports[] = {
        {"EnumDisplayMonitors", asProc(&ddcEnumDisplayMonitors)},
        {"GetPhysicalMonitorEdid", asProc(&ddcGetPhysicalMonitorEdid)},
        {"GetNumberOfPhysicalMonitorsFromHMONITOR", asProc(&ddcGetNumberOfPhysicalMonitors)},
        {"GetPhysicalMonitorsFromHMONITOR", asProc(&ddcGetPhysicalMonitors)},
        {"DestroyPhysicalMonitor", asProc(&ddcDestroyPhysicalMonitor)},
        {"GetMonitorCapabilities", asProc(&ddcGetMonitorCapabilities)},
        {"GetVCPFeatureAndVCPFeatureReply", asProc(&ddcGetVcpFeature)},
        {"SetVCPFeature", asProc(&ddcSetVcpFeature)},
        {"SaveCurrentSettings", asProc(&ddcSaveCurrentSettings)},
    };
    for (const auto& entry : exports)
        if (std::strcmp(entry.name, name) == 0)
            return entry.function;
    return nullptr;
}

std::uint32_t capabilitiesFromCodes(const std::uint8_t* codes, int count)
{
    std::uint32_t flags = 0;
    for (int i = 0; codes && i < count; ++i) {
        switch (codes[i]) {
        case 0x10: flags |= MC_CAPS_BRIGHTNESS; break;
        case 0x12: flags |= MC_CAPS_CONTRAST; break;
        case 0x14: flags |= MC_CAPS_COLOR_TEMPERATURE; break;
        case 0x16:
        case 0x18:
        case 0x1A: flags |= MC_CAPS_RED_GREEN_BLUE_GAIN; break;
        default: break;
        }
    }
    return flags;
}

} // namespace platform::monitorconfig
