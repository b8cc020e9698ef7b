/*
 * Fills an ActionInfo from the attributes of an XML node.
 */
#include "commonui/ActionInfo.h"

#include "actions/CProActionCollection.h"
#include "foundation/kvzXMLNode.h"

bool ActionInfo::Load(const kvzXMLNode& node)
{
    if (!node.isValid())
        return false;
    // The family must be mapped first, because MapAction looks the id up within it.
    actionType = CProActionCollection::MapActionType(node.getAttribute(L"actionType", L"").c_str());
    action = CProActionCollection::MapAction(actionType, node.getAttribute(L"action", L"").c_str());
    actionParam = node.getAttributeInt(L"actionParam", 0);
    name = node.getAttribute(L"name", L"");
    return true;
}
