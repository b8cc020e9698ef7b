/*
 * Fills the driver's lookup tables from two XML files in the settings folder. LoadConsoleMaps
 * picks the mapping of one product and hands it to LoadFileInfo, for file patterns, versions and
 * section ids, and on request to the LED, button and encoder loaders. Those maps turn board codes
 * into control names, and LoadActionMap supplies the state and action behind each name, so a
 * control works only if its name is the same in both files. The loaders log what is missing and do
 * not report failure to the caller. The polling thread reads these maps without a lock of their
 * own, so they should be loaded while it is not running.
 */
#include "console/TovixSerialDriver.h"

#include "console/ConsoleLog.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/kvzPath.h"

#include <algorithm>
#include <cwctype>

namespace {

// Names and code texts go through a 200-character buffer.
constexpr std::size_t kMapTextLimit = 199;

// A missing attribute gives an empty text.
std::wstring mapText(const kvzXMLNode& node, const wchar_t* name)
{
    std::wstring text = node.getAttribute(name, L"");
    if (text.size() > kMapTextLimit)
        text.resize(kMapTextLimit);
    return text;
}

// The narrow form of mapText, for the names that serve as keys and values in the maps.
std::string mapName(const kvzXMLNode& node, const wchar_t* name)
{
    std::string text = node.getAttributeANSI(name, "");
    if (text.size() > kMapTextLimit)
        text.resize(kMapTextLimit);
    return text;
}

bool sameNoCase(const std::wstring& a, const std::wstring& b)
{
    // The sizes have to be compared first: std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(x) == std::towlower(y);
           });
}

// Reads an int attribute into value; logs the line when it is missing.
bool readMapInt(const kvzXMLNode& node, const wchar_t* name, int& value, const wchar_t* missing)
{
    if (node.getAttributeInt(value, name))
        return true;
    CONSOLE_LOG(LOG_ERROR)(L"%s", missing);
    return false;
}

// A missing file attribute gives an empty pattern. GetFlashPath then finds no file, and the
// loading functions return 0.
std::wstring readMapFile(const kvzXMLNode& node, const wchar_t* missing)
{
    if (!node.hasAttribute(L"file")) {
        CONSOLE_LOG(LOG_ERROR)(L"%s", missing);
        return {};
    }
    return mapText(node, L"file");
}

// Reads the leading decimal number and ignores what follows it: "12ab" gives 12 and "0x40" gives
// 0. Text without a number, or with one too large for an int, makes std::stoi throw and also gives
// 0.
int decimalPrefix(const std::wstring& text)
{
    try {
        return std::stoi(text);
    } catch (...) {
        return 0;
    }
}

} // namespace

// Takes the first mapping whose product matches the model's name, ignoring case. Without a match
// the earlier settings and maps stay in force, and the last log line names the product. The
// constructor passes false for withMaps, as it needs the file information alone.
void CTovixSerialDriver::LoadConsoleMaps(EConsoleType model, bool withMaps)
{
    const std::wstring product = utilsOrvena::MapConsoleName(model);
    kvzXMLFile file;
    bool loaded = false;
    if (!file.open(kvzPath::getPath(kvzPath::Settings, L"console_buttons_wqz.xml"), false)) {
        CONSOLE_LOG(LOG_ERROR)(L"LoadConsoleMaps - Could not open map file");
    } else {
        std::vector<kvzXMLNode> mappings;
        // With no mappings the loop below does not run, so the message about the missing product
        // follows this one.
        if (file.getRootElement().getChildrenByName(mappings, L"mapping", true) == 0)
            CONSOLE_LOG(LOG_ERROR)(L"LoadConsoleMaps - Could find any button maps");
        for (const kvzXMLNode& mapping : mappings) {
            if (!mapping.isValid()) {
                CONSOLE_LOG(LOG_ERROR)(L"LoadConsoleMaps - XML reader returned NULL node");
                continue;
            }
            if (!sameNoCase(mapText(mapping, L"product"), product))
                continue;
            LoadFileInfo(mapping);
            if (withMaps) {
                LoadLEDMap(mapping);
                LoadButtonMap(mapping);
                LoadEncoderMap(mapping);
            }
            loaded = true;
            break;
        }
    }
    if (!loaded)
        CONSOLE_LOG(LOG_ERROR)(L"LoadConsoleMaps - Could not find mapping for product %s", product.c_str());
}

void CTovixSerialDriver::LoadFileInfo(const kvzXMLNode& mapping)
{
    // Without a readable count the current one stays, which is kMaxEncoders until a file has set
    // another.
    int encoders = m_encoderCount;
    if (readMapInt(mapping, L"encoders", encoders, L"LoadFileInfo - Could not read the number of optical encoders")) {
        // The previous positions hold eleven encoders; the reply is read for no more.
        if (encoders < 0 || encoders > kMaxEncoders) {
            CONSOLE_LOG(LOG_ERROR)(L"LoadFileInfo - %d optical encoders is out of range, using %d", encoders,
                                   std::clamp(encoders, 0, kMaxEncoders));
            // A count of 14 becomes 11, and -1 becomes 0. The count also sets the length of the
            // poll reply and the place of its later fields.
            encoders = std::clamp(encoders, 0, kMaxEncoders);
        }
        m_encoderCount = encoders;
    }
    // Both versions start from the values in force, because SetExpectedVersions below takes the
    // two together even if one node is absent.
    int firmwareVersion = m_expectedFirmwareVersion;
    int fpgaVersion = m_expectedFpgaVersion;
    const kvzXMLNode firmware = mapping.getChildByName(L"firmware", false);
    if (firmware.isValid()) {
        m_firmwarePattern = readMapFile(firmware, L"LoadFileInfo - Could not read the firmware file name");
        readMapInt(firmware, L"version", firmwareVersion, L"LoadFileInfo - Could not read the firmware version number");
    } else {
        CONSOLE_LOG(LOG_ERROR)(L"LoadFileInfo - Could not read the firmware file information");
    }
    const kvzXMLNode fpga = mapping.getChildByName(L"fpga", false);
    if (fpga.isValid()) {
        m_fpgaPattern = readMapFile(fpga, L"LoadFileInfo - Could not read the FPGA file name");
        readMapInt(fpga, L"version", fpgaVersion, L"LoadFileInfo - Could not read the FPGA version number");
        int bytes = m_fpgaStatusLength;
        // The request takes its reply length as a single byte, so just the low eight bits are
        // kept: 300 would become 44.
        if (readMapInt(fpga, L"numBytes", bytes, L"LoadFileInfo - Could not read the FPGA byte count"))
            m_fpgaStatusLength = bytes & 0xFF;
    } else {
        CONSOLE_LOG(LOG_ERROR)(L"LoadFileInfo - Could not read the FPGA file information");
    }
    SetExpectedVersions(static_cast<uint8_t>(firmwareVersion & 0xFF), static_cast<uint8_t>(fpgaVersion & 0xFF));
    const kvzXMLNode section = mapping.getChildByName(L"section", false);
    // Leaves before SetSectionIds, so the ids in force stay. StartPolling needs the id for the
    // application with FPGA to match the board's section.
    if (!section.isValid()) {
        CONSOLE_LOG(LOG_ERROR)(L"LoadFileInfo - Could not read the console section information");
        return;
    }
    int boot = m_bootSection, without = m_applicationWithoutFpga, with = m_applicationWithFpga;
    readMapInt(section, L"bootload", boot, L"LoadFileInfo - Could not read the console bootload section");
    readMapInt(section, L"applicationNoFPGA", without,
               L"LoadFileInfo - Could not read the console application without FPGA section");
    readMapInt(section, L"applicationYesFPGA", with,
               L"LoadFileInfo - Could not read the console application with FPGA section");
    SetSectionIds(static_cast<uint8_t>(boot & 0xFF), static_cast<uint8_t>(without & 0xFF),
                  static_cast<uint8_t>(with & 0xFF));
}

// Maps each LED name to the image bytes where its pairs start. The old map is cleared first, so a
// mapping without LEDs leaves it empty.
void CTovixSerialDriver::LoadLEDMap(const kvzXMLNode& mapping)
{
    m_ledMap.clear();
    std::vector<kvzXMLNode> leds;
    if (mapping.getChildrenByName(leds, L"led", true) == 0) {
        CONSOLE_LOG(LOG_ERROR)(L"LoadLEDMap - Could not find any LED maps");
        return;
    }
    for (const kvzXMLNode& led : leds) {
        const std::string name = mapName(led, L"id");
        const int first = led.getAttributeInt(L"code", -1);
        // An LED without a first code is skipped as a whole, even if it has a second one.
        if (first == -1)
            continue;
        // A name that occurs twice adds its codes to the same list, of which SetLED uses the first
        // two.
        std::vector<uint8_t>& codes = m_ledMap[name];
        for (int code : {first, led.getAttributeInt(L"code2", -1)}) {
            if (code == -1)
                continue;
            // A code names a pair of bytes: the last byte of the image starts none.
            const uint8_t byte = static_cast<uint8_t>(code & 0xFF);
            // The test follows the masking: 255 is refused, while 256 has become 0 and is
            // accepted. If no code of an LED is accepted, its list stays empty and SetLED passes
            // over it.
            if (byte >= kLedImageSize - 1) {
                CONSOLE_LOG(LOG_ERROR)(L"LoadLEDMap - LED code %d of %S is outside the LED image", code, name.c_str());
                continue;
            }
            codes.push_back(byte);
        }
    }
}

// Maps key bytes to control names. A code is one number or a range whose end is not included:
// "10-14" covers 10, 11, 12 and 13, and "10-10" covers nothing. When codes overlap, the later
// button replaces the earlier one.
void CTovixSerialDriver::LoadButtonMap(const kvzXMLNode& mapping)
{
    m_keyMap.clear();
    std::vector<kvzXMLNode> buttons;
    if (mapping.getChildrenByName(buttons, L"button", true) == 0) {
        CONSOLE_LOG(LOG_ERROR)(L"LoadButtonMap - Could not find any button action maps");
        return;
    }
    for (const kvzXMLNode& button : buttons) {
        const std::string name = mapName(button, L"id");
        const std::wstring code = mapText(button, L"code");
        const std::size_t dash = code.find(L'-');
        if (dash == std::wstring::npos) {
            // The whole byte is the key, down bit 0x40 included, so a byte with that bit and the
            // same byte without it are separate entries.
            m_keyMap[static_cast<uint8_t>(decimalPrefix(code) & 0xFF)] = name;
            continue;
        }
        const int from = decimalPrefix(code.substr(0, dash));
        const int to = decimalPrefix(code.substr(dash + 1));
        // At most one pass over the codes, whatever the range says.
        for (int key = from; key < to && key < from + 256; ++key)
            m_keyMap[static_cast<uint8_t>(key & 0xFF)] = name;
    }
}

// The index is the encoder's place in the poll reply, counted from 0. Entries without an index are
// skipped, and a repeated index keeps the last name.
void CTovixSerialDriver::LoadEncoderMap(const kvzXMLNode& mapping)
{
    m_encoderMap.clear();
    std::vector<kvzXMLNode> encoders;
    if (mapping.getChildrenByName(encoders, L"encoder", true) == 0) {
        CONSOLE_LOG(LOG_ERROR)(L"LoadEncoderMap - Could not find any button action maps");
        return;
    }
    for (const kvzXMLNode& encoder : encoders) {
        int index = 0;
        if (!encoder.getAttributeInt(index, L"index"))
            continue;
        m_encoderMap[static_cast<uint8_t>(index & 0xFF)] = mapName(encoder, L"id");
    }
}

void CTovixSerialDriver::LoadActionMap()
{
    // Clearing before the file is opened means a failed open leaves no actions, and Interpreter
    // then returns false for each control.
    ClearActions();
    kvzXMLFile file;
    if (!file.open(kvzPath::getPath(kvzPath::Settings, L"console_actions.xml"), false)) {
        CONSOLE_LOG(LOG_ERROR)(L"LoadActionMap - Could not open map file");
        return;
    }
    for (kvzXMLNode element = file.getRootElement().getFirstChild(); element.isValid();
         element = element.getNextElement()) {
        // The state gets this driver as its handler, so it must not outlive the driver;
        // m_actionMap owns it.
        auto state = std::make_unique<ConsoleState>(this);
        state->Load(element);
        // The name is known only after Load. A second element with the same name replaces the
        // first state and destroys it.
        const std::string name = state->m_name;
        m_actionMap[name] = std::move(state);
    }
}

// Destroys the states, so references taken from the map end here. The destructor calls it after
// the polling thread has been joined, because Interpreter uses these states on that thread.
void CTovixSerialDriver::ClearActions()
{
    m_actionMap.clear();
}
