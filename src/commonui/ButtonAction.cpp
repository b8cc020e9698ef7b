/*
 * Reads one button from XML: the name decides whether the element counts, then each gesture reads
 * its own child element.
 */
#include "commonui/ButtonAction.h"

#include "foundation/kvzXMLNode.h"

bool ButtonAction::Load(const kvzXMLNode& node)
{
    if (!node.isValid())
        return false;
    name = node.getAttribute(L"name", L"");
    if (name.empty())
        return false;

    const std::pair<const wchar_t*, ActionInfo*> gestures[] = {
        {L"Push1", &Push1}, {L"Push2", &Push2}, {L"Decrement", &Decrement}, {L"Increment", &Increment}};
    for (const auto& [element, info] : gestures)
        info->Load(node.getChildByName(element, false));

    // The loop below only inserts, so without this a second Load would mix old states with new.
    States.clear();
    for (kvzXMLNode state = node.getChildByName(L"States", false).getFirstChild(); state.isValid(); ++state) {
        ActionStateInfo info;
        if (info.Load(state))
            States.insert(info);
    }
    return true;
}
