#include "lumbo-image/checks/DisplaySetting.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/kvzPath.h"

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

} // namespace lumbo_image
