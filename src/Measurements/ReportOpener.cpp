/*
 * Shows a report page and locates the folders it needs. Open and InstallFolder consult two
 * process-wide settings that Set replaces together, and fall back to xdg-open and the running
 * executable's folder while these are empty.
 */
#include "Measurements/ReportOpener.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {

// Being a function-local static, it is built on first use, whatever the start-up order of other
// static objects.
ReportOpener::Opener& customOpener()
{
    static ReportOpener::Opener opener;
    return opener;
}

std::filesystem::path& customFolder()
{
    static std::filesystem::path folder;
    return folder;
}

bool openWithDesktop(const std::filesystem::path& page)
{
    // Must outlive the spawn call, because argv points into its characters.
    const std::string file = page.string();
    char* const argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(file.c_str()), nullptr};
    // A true result means only that the child was started, not that a viewer showed the page.
    pid_t child = 0;
    // The viewer outlives the call; init reaps it once this process is gone.
    return posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ) == 0;
}

} // namespace

bool ReportOpener::Open(const std::filesystem::path& page)
{
    return customOpener() ? customOpener()(page) : openWithDesktop(page);
}

std::filesystem::path ReportOpener::InstallFolder()
{
    if (!customFolder().empty())
        return customFolder();
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable.parent_path();
}

void ReportOpener::Set(Opener opener, std::filesystem::path installFolder)
{
    customOpener() = std::move(opener);
    customFolder() = std::move(installFolder);
}

std::filesystem::path ReportOpener::MakePrivateFolder()
{
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        base = "/tmp";
    // mkdtemp replaces the six X characters in place, hence the writable, null-terminated copy.
    std::string pattern = (base / "kvz-report-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700, so no other user can plant a file or link in it.
    if (!mkdtemp(buffer.data()))
        return {};
    return std::filesystem::path(buffer.data());
}
