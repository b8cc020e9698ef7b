/*
 * Reads amulet.xml into m_pageConfigs, one record per page element in file order, with the names
 * of modes and commands already mapped to numbers. The old records are dropped first, so a file
 * that cannot be opened leaves the list empty.
 */
#include "console/Amulet.h"

#include "actions/CProActionCollection.h"
#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"

namespace {

int actionOf(ActionType type, const std::wstring& name)
{
    return name.empty() ? -1 : CProActionCollection::MapAction(type, name.c_str());
}

} // namespace

int CAmulet::TabOfModeName(const std::wstring& name, bool frozen) const
{
    // Imaging modes are tried first, since their tab also depends on the freeze state; other names
    // go to the tab name table.
    const int mode = CProActionCollection::GetMode(name.c_str());
    if (mode >= 0 && mode < imagingModeCount)
        return GetTabMode(mode, frozen);
    return m_tabNames.MapName(name.c_str());
}

bool CAmulet::loadConfigFile()
{
    m_pageConfigs.clear();
    kvzXMLFile document;
    const std::wstring path(utilsOrvena::GetProtocolFile(L"amulet.xml"));
    if (!document.open(path, false))
        return false;
    for (kvzXMLNode page = document.getRootElement().getFirstChild(); page.isValid(); page.switchToNextElement()) {
        AmuletPageConfig record;
        record.freezeStatus = page.getAttributeInt(L"freezeStatus", 0) != 0;
        // The freeze status must be read before this, as the same mode name can map to another tab
        // when frozen.
        record.tab = TabOfModeName(page.getAttribute(L"mode", L""), record.freezeStatus);
        const kvzXMLNode buttons = page.getChildByName(L"Buttons", false);
        int slot = 0;
        // A page without Buttons yields an invalid node and ends the loop at once. Elements after
        // the sixteenth are ignored.
        for (kvzXMLNode button = buttons.isValid() ? buttons.getFirstChild() : kvzXMLNode();
             button.isValid() && slot < 16; button.switchToNextElement(), ++slot) {
            AmuletPageConfig::Button& entry = record.buttons[slot];
            entry.name = button.getAttribute(L"name", L"");
            const kvzXMLNode commands = button.getChildByName(L"Commands", false);
            if (!commands.isValid())
                continue;
            // The type comes first because both action names are looked up within it.
            entry.commandType = CProActionCollection::MapActionType(commands.getAttribute(L"CmdType", L"").c_str());
            entry.commandLeft = actionOf(entry.commandType, commands.getAttribute(L"CmdLeft", L""));
            entry.commandRight = actionOf(entry.commandType, commands.getAttribute(L"CmdRight", L""));
            entry.selected = commands.getAttributeInt(L"Selected", 0);
        }
        m_pageConfigs.push_back(record);
    }
    return true;
}
