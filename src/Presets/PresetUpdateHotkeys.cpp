// The hot keys of CPresetUpdate: command numbers become action names.
#include "Presets/CPresetUpdate.h"

#include "Presets/PresetFiles.h"
#include "foundation/kvzXMLFile.h"
#include "sysutil/kvzPath.h"

namespace {

// Numbers with their names; a later listing of a number replaces an earlier
// one, and a listing without a number or a name names nothing.
void readNames(const kvzXMLNode& parent, std::map<std::int32_t, std::wstring>& names)
{
    for (kvzXMLNode entry = parent.getFirstChild(); entry.isValid(); ++entry) {
        int number = 0;
        std::wstring name = entry.getAttribute(L"string", L"");
        if (entry.getAttributeInt(number, L"integer") && !name.empty())
            names[number] = std::move(name);
    }
}

// Written by the current form of the hot key file.
constexpr int kConvertedVersion = 2;

} // namespace

bool CPresetUpdate::ProcessHotkeys(const std::wstring& folder)
{
    // No folder and no key map file both mean there is nothing to convert, which counts as
    // success.
    if (folder.empty())
        return true;
    const std::wstring path = folder + L"keymap_rel.xml";
    if (!presetfiles::fileExists(path))
        return true;
    kvzXMLFile file;
    if (!file.open(path, false))
        return false;
    kvzXMLNode root = file.getRootElement();
    if (!root.isValid())
        return false;
    // A file without a version counts as version 1 and is converted. The check also keeps a
    // converted file from a second pass, in which its names would be looked up as numbers and its
    // keys removed.
    if (root.getAttributeInt(L"version", 1) == kConvertedVersion)
        return true;
    if (!LoadActionMap())
        return false;

    kvzXMLNode key = root.getFirstChild();
    while (key.isValid()) {
        const auto type = m_typeNames.find(key.getAttributeInt(L"commandType", -1));
        // An unknown type is turned into the end of m_actionNames, so the single test below covers
        // both a type without a name and a type without actions.
        const auto actions = type == m_typeNames.end() ? m_actionNames.end() : m_actionNames.find(type->first);
        if (actions == m_actionNames.end()) {
            // Removing already moves on to the next key, so the loop continues without
            // switchToNextElement, which would skip one.
            key.removeAndSwitchToNextElement();
            continue;
        }
        const auto action = actions->second.find(key.getAttributeInt(L"command", -1));
        if (action == actions->second.end()) {
            key.removeAndSwitchToNextElement();
            continue;
        }
        // If type 2 is named "View" and its action 5 "Zoom", a key with commandType 2 and command
        // 5 ends up with "View" and "Zoom".
        key.setAttribute(L"command", action->second);
        key.setAttribute(L"commandType", type->second);
        key.removeValue();
        key.switchToNextElement();
    }
    root.setAttributeInt(L"version", kConvertedVersion);
    return file.save(path.c_str());
}

bool CPresetUpdate::LoadActionMap()
{
    m_typeNames.clear();
    m_actionNames.clear();
    kvzXMLFile file;
    if (!file.open(kvzPath::getPath(kvzPath::Settings, L"actions.xml"), false))
        return false;
    for (kvzXMLNode child = file.getRootElement().getFirstChild(); child.isValid(); ++child) {
        // The "types" element names the command types; any other child lists the actions of the
        // type in its own attribute, and two lists for one type are merged.
        if (child.getName() == L"types")
            readNames(child, m_typeNames);
        else
            readNames(child, m_actionNames[child.getAttributeInt(L"type", -1)]);
    }
    return true;
}
