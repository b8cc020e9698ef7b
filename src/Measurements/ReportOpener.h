#pragma once

#include <filesystem>
#include <functional>

// Where the quick report page comes from and how it is shown: the
// installation folder that holds "measurements.htm" and "template.css"
// (the executable's folder unless set) and the opener of the page (the
// desktop's default viewer through xdg-open, started without a shell).
class ReportOpener {
public:
    using Opener = std::function<bool(const std::filesystem::path& page)>;

    static bool Open(const std::filesystem::path& page);
    static std::filesystem::path InstallFolder();
    // A test's own opener and folder; empty ones restore the defaults.
    static void Set(Opener opener, std::filesystem::path installFolder);
    // A new folder only this user may enter, under the temporary folder;
    // empty when it cannot be made.
    static std::filesystem::path MakePrivateFolder();
};
