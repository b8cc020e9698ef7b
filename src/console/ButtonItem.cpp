/*
 * Builds button items, resolving an action name to the repository's entry, and orders grid cells
 * so that a page's map can be keyed by position.
 */
#include "console/ButtonItem.h"

#include "commonui/ActionRepository.h"

namespace {

constexpr double kCellTolerance = 0.001;

// -1, 0 or 1 with values this close counting as equal.
int compareShift(double a, double b)
{
    // With the tolerance of 0.001, 0.5 against 0.5005 gives 0, while 0.5 against 0.502 gives -1.
    if (a < b - kCellTolerance)
        return -1;
    if (a > b + kCellTolerance)
        return 1;
    return 0;
}

ButtonAction actionNamed(const CString& name)
{
    if (const ButtonAction* found = ActionRepository::GetInstance()->GetAction(name.str().c_str()))
        return *found;
    // An unknown name still yields an action carrying it, so the name is not lost.
    ButtonAction empty;
    empty.name = name.str();
    return empty;
}

} // namespace

ButtonItem::ButtonItem(int type, int style, const CString& caption, const CString& bitmap,
                       const CString& actionName)
    : ButtonItem(type, style, caption, bitmap, actionNamed(actionName))
{
}

ButtonItem::ButtonItem(int type, int style, const CString& caption, const CString& bitmap,
                       const ButtonAction& action)
    : caption(caption), bitmap(bitmap), action(action), style(style), type(type)
{
}

bool GridInfoOrder::operator()(const GridInfo& a, const GridInfo& b) const
{
    if (a.row != b.row)
        return a.row < b.row;
    if (a.column != b.column)
        return a.column < b.column;
    // A nonzero result decides; 0 means equal within tolerance and passes the decision to the
    // offset.
    if (const int d = compareShift(a.displacement, b.displacement))
        return d < 0;
    return compareShift(a.offset, b.offset) < 0;
}
