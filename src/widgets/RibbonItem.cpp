/*
 * Compares colour stops exactly: the position and all five colours must match.
 */
#include "widgets/RibbonItem.h"

bool RibbonItem::operator==(const RibbonItem& other) const
{
    return position == other.position && colors == other.colors;
}
