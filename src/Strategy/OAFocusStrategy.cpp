#include "Strategy/OAFocusStrategy.h"

#include "sysutil/VariableUtility.h"

#include <algorithm>

namespace {
// Nearest the focus may come to the skin and to the bottom of the image.
constexpr int kFocusMargin = 3000;
// Room the focus zone keeps above and below itself.
constexpr int kHeightMargin = 2500;
} // namespace

void OAFocusStrategy::GetVariablesToAssign(std::vector<varAssignments>& list) const
{
    Strategy::GetVariablesToAssign(list);
    VariableUtility::AddAssignment(list, "Freeze", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "Depth", VARTYPE_INTEGER, ACCESS_READ);
    VariableUtility::AddAssignment(list, "OA Focus Depth", VARTYPE_INTEGER, kReadWrite);
    VariableUtility::AddAssignment(list, "OA Focus Height", VARTYPE_INTEGER, kReadWrite);
    VariableUtility::AddAssignment(list, "Sector", VARTYPE_INTEGER, kReadWrite);
    VariableUtility::AddAssignment(list, "Zoom", VARTYPE_INTEGER, kReadWrite);
    VariableUtility::AddAssignment(list, "Zoom Offset", VARTYPE_POINT, kReadWrite);
}

void OAFocusStrategy::Update(VariableChangeSet& changed, bool)
{
    const int depth = GetIntVariable("Depth", 0, 0, nullptr, nullptr);
    const int height = GetIntVariable("OA Focus Height", 0, 0, nullptr, nullptr);
    const int focus = GetIntVariable("OA Focus Depth", 0, 0, nullptr, nullptr);

    // The lower bound wins when the image is too shallow for both.
    const int newFocus = std::max(kFocusMargin, std::min(depth - kFocusMargin, focus));
    UpdateVariable("OA Focus Depth", newFocus, &changed);
    const int room = std::min(depth - newFocus - kHeightMargin, newFocus - kHeightMargin);
    UpdateVariable("OA Focus Height", std::min(2 * room, height), &changed);
}
