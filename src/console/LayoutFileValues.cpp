/*
 * Reads colours, texts and integers from layout elements so that a value that is absent leaves the
 * caller's current one in place.
 */
#include "console/LayoutFileValues.h"

#include "foundation/kvzXMLNode.h"
#include "platform/gui/GdiTypes.h"

#include <array>

namespace layoutfile {

COLORREF ReadColour(const kvzXMLNode& element, COLORREF current)
{
    if (!element.isValid())
        return current;
    int red = GetRValue(current);
    int green = GetGValue(current);
    int blue = GetBValue(current);
    // Each channel starts from the current colour, so r alone changes only red. A value of 300
    // ends up as 44, its low byte.
    ReadIfPresent(element, L"r", red);
    ReadIfPresent(element, L"g", green);
    ReadIfPresent(element, L"b", blue);
    return RGB(red, green, blue);
}

void ReadTextField(const kvzXMLNode& element, const wchar_t* name, CString& field)
{
    // The field's characters and its terminator.
    std::array<wchar_t, kTextFieldLength + 1> buffer{};
    // The text goes through a local buffer, so field is not touched unless the read succeeds.
    if (element.getAttribute(buffer.data(), static_cast<unsigned>(buffer.size()), name))
        field = CString(buffer.data());
}

void ReadIfPresent(const kvzXMLNode& element, const wchar_t* name, int& field)
{
    element.getAttributeInt(field, name);
}

} // namespace layoutfile
