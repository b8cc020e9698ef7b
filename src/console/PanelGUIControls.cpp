/*
 * Builds the map from caller names to the visibility and update links of a panel.
 */
#include "console/PanelGUIControls.h"

#include "actions/CProActionCollection.h"
#include "foundation/kvzXMLNode.h"

#include <string>

bool LoadGUIControls(const kvzXMLNode& panelElement, GUIControlMap& map)
{
    const kvzXMLNode links = panelElement.getChildByName(L"GUIControl", false);
    if (!links.isValid())
        return false;
    // Cleared only once the child is found, which keeps the old links on failure.
    map.clear();
    for (kvzXMLNode link = links.getFirstChild(); link.isValid(); ++link) {
        const std::wstring type = link.getAttribute(L"type", L"");
        // Links of the same caller add up in one list; a link without callerName goes under the
        // empty name.
        map[CString(link.getAttribute(L"callerName", L""))].emplace_back(
            CProActionCollection::GetGUIControl(type.c_str()), CProActionCollection::GetPanelUpdate(type.c_str()));
    }
    return true;
}
