#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The initialisation-file profile of the original desktop: "win.ini" in the
// profile folder (ProfileStore::folder()), read afresh on every call so
// that another program's change is seen at once. Sections and keys compare
// without regard to ASCII case; ';' starts a comment line.
class WinIniProfile {
public:
    WinIniProfile() = delete;

    static std::filesystem::path file();
    // The value's leading decimal digits (an optional sign first); the
    // default when the file, the section or the key is missing, and 0 when
    // the value holds no digits.
    static int GetProfileInt(const std::wstring& section, const std::wstring& key, int defaultValue);
};

} // namespace platform
