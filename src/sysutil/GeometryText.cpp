/*
 * Formats numbers under the classic locale, so the decimal mark stays a point whatever global
 * locale is set: {1, 2.5} gives "1.00 2.50".
 */
#include "sysutil/GeometryText.h"

#include <iomanip>
#include <locale>
#include <sstream>

namespace GeometryText {

std::wstring fixed2(std::initializer_list<double> values)
{
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(2);
    const wchar_t* separator = L"";
    for (double value : values) {
        out << separator << value;
        separator = L" ";
    }
    return out.str();
}

}  // namespace GeometryText
