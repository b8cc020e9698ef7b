/*
 * Looks up an integer in an ini file by scanning it line by line, with no cache between calls.
 * Section and key are converted to UTF-8 once and compared with trimmed pieces of each line, and
 * the scan ends at the first match.
 */
#include "platform/WinIniProfile.h"

#include "platform/ProfileStore.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>

namespace {

std::string winIniTrim(const std::string& text)
{
    // Carriage return is included because getline leaves it on lines that end in CR LF.
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool winIniSameText(const std::string& a, const std::string& b)
{
    // The size test must come first, since equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Like the platform's reading: leading digits, saturated at the int range.
int winIniLeadingInt(const std::string& text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    // Capped at INT_MAX + 1 so that long long cannot overflow while -2147483648 stays reachable:
    // "99999999999" gives 2147483647 and "12abc" gives 12.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<long long>(value * 10 + (text[i] - '0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

namespace platform {

std::filesystem::path WinIniProfile::file()
{
    return ProfileStore::folder() / "win.ini";
}

int WinIniProfile::GetProfileInt(const std::wstring& section, const std::wstring& key, int defaultValue)
{
    std::ifstream in(file());
    if (!in)
        return defaultValue;
    const std::string wantedSection = toUtf8(section);
    const std::string wantedKey = toUtf8(key);
    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        line = winIniTrim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // A header without ']' ends the current section and starts none.
            inSection = close != std::string::npos && winIniSameText(winIniTrim(line.substr(1, close - 1)), wantedSection);
            continue;
        }
        const auto equals = line.find('=');
        if (!inSection || equals == std::string::npos || !winIniSameText(winIniTrim(line.substr(0, equals)), wantedKey))
            continue;
        // The first matching key wins. A section that appears twice is searched in both places
        // until then.
        return winIniLeadingInt(winIniTrim(line.substr(equals + 1)));
    }
    return defaultValue;
}

} // namespace platform
