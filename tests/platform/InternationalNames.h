#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// File names in German, Greek and Japanese, and one whose bytes are not
// UTF-8. A folder reader lists the first three under their wide names and
// skips the last, whatever the process's locale.
struct InternationalName {
    std::string bytes;
    std::wstring wide;
};

inline const std::vector<InternationalName>& internationalNames()
{
    static const std::vector<InternationalName> names = {
        {"M\xC3\xBCller", L"M\u00FCller"},
        {"\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1", L"\u03A9\u03BC\u03AD\u03B3\u03B1"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", L"\u65E5\u672C\u8A9E"},
    };
    return names;
}

inline const std::string kNameNotUtf8 = "Bad\xFF\xFEName";

// Writes one file per name into folder, each name followed by suffix, all
// holding text; returns the folder.
inline std::filesystem::path writeInternationalFiles(const std::filesystem::path& folder, const std::string& suffix,
                                                     const std::string& text)
{
    std::filesystem::create_directories(folder);
    for (const InternationalName& name : internationalNames())
        std::ofstream(folder / (name.bytes + suffix), std::ios::binary) << text;
    std::ofstream(folder / (kNameNotUtf8 + suffix), std::ios::binary) << text;
    return folder;
}
