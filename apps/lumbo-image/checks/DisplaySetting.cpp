#include "lumbo-image/checks/DisplaySetting.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/kvzPath.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lumbo_image {

int displaySetting(const wchar_t* type, const wchar_t* id, int fallback)
{
    kvzXMLFile file;
    if (!file.open(kvzPath::getPath(kvzPath::Settings, L"displays.xml"), true))
        return fallback;
    for (kvzXMLNode display = file.getRootElement().getFirstChild(); display.isValid();
         display = display.getNextElement()) {
        if (display.getAttribute(L"type", L"") != type)
            continue;
        std::vector<kvzXMLNode> variables;
        display.getChildrenByName(variables, L"variable", true);
        for (const kvzXMLNode& variable : variables)
            if (variable.getAttribute(L"id", L"") == id)
                return variable.getAttributeInt(L"value", fallback);
        return fallback;
    }
    return fallback;
}

GreyScale displayGreyScale(const wchar_t* type)
{
    GreyScale scale;
    // Compound adds its offset to the range; B has none.
    const int range = displaySetting(type, L"DynRange 1", 70) + displaySetting(type, L"Dyn Range 1 Offset", 0);
    // A range of 0 draws a step at the reject level: a grey then says
    // nothing finer than a dB.
    scale.dbPerGrey = std::max(range, 1) / 255.0;
    scale.rejectDb = displaySetting(type, L"New Reject Level", static_cast<int>(scale.rejectDb));
    return scale;
}

} // namespace lumbo_image
