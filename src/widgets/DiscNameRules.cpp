#include "widgets/DiscNameRules.h"

#include <cstdio>

namespace {

// The base ends at the split point: a "." at the end point or among the
// four characters before it, where the end point leaves a ";x" version
// suffix out.
template <typename Text>
size_t splitPointOf(const Text& name)
{
    size_t end = name.size();
    if (name.size() >= 2 && name[name.size() - 2] == ';')
        end = name.size() - 2;
    for (size_t back = 0; back <= 4 && back <= end; ++back) {
        const size_t at = end - back;
        if (at < name.size() && name[at] == '.')
            return at;
    }
    return end;
}

template <typename Text>
void padName(Text& name)
{
    while (name.size() < 2)
        name.push_back('0');
}

// The C library's ctime text, independent of the locale.
std::wstring ctimeText(const std::tm& now)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[(now.tm_wday % 7 + 7) % 7],
                  months[(now.tm_mon % 12 + 12) % 12], now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec,
                  now.tm_year + 1900);
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

} // namespace

namespace discnames {

std::wstring jolietCollisionName(std::wstring name, const std::tm& now)
{
    padName(name);
    const size_t split = splitPointOf(name);
    std::wstring renamed = name.substr(0, split) + L"_" + ctimeText(now) + name.substr(split);
    while (!renamed.empty() && renamed.back() <= 32)
        renamed.pop_back();
    for (size_t at = split; at < renamed.size(); ++at)
        if (renamed[at] <= 32 || renamed[at] == L':')
            renamed[at] = L'_';
    return renamed;
}

std::string isoCollisionName(std::string name, int counter)
{
    padName(name);
    const size_t split = splitPointOf(name);
    std::string base = name.substr(0, split);
    if (base.size() > 8)
        base.resize(7);
    return base + std::to_string(counter) + name.substr(split);
}

} // namespace discnames
