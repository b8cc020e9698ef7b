#include "lumbo-image/output/RunFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <stdlib.h>

namespace lumbo_image {

namespace {

bool named(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

} // namespace

bool RunFolder::make(std::string& error)
{
    std::error_code code;
    std::string pattern = (std::filesystem::temp_directory_path(code) / "lumbo-image-run-XXXXXX").string();
    if (code || !::mkdtemp(pattern.data())) {
        error = code ? code.message() : std::strerror(errno);
        return false;
    }
    m_path = pattern;
    return true;
}

RunFolder::~RunFolder()
{
    std::error_code error;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, error);
}

void RunFolder::keepInside() const
{
    if (!named("KESTRAVA_PROFILE_DIR"))
        ::setenv("KESTRAVA_PROFILE_DIR", (m_path / "profile").c_str(), 1);
    // The sound system's client (the Doppler's sound, and the sound
    // library's own check for a running server) keeps a runtime folder: the
    // session's, where its server runs, else one it makes under the
    // temporary folder and links from the user's configuration folder, and
    // never removes. Without a server in the session's folder it finds no
    // server there anyway, and keeps its files here.
    if (named("PULSE_RUNTIME_PATH") || named("PULSE_SERVER"))
        return;
    std::error_code error;
    if (named("XDG_RUNTIME_DIR") &&
        std::filesystem::exists(std::filesystem::path(std::getenv("XDG_RUNTIME_DIR")) / "pulse" / "native", error))
        return;
    ::setenv("PULSE_RUNTIME_PATH", (m_path / "sound").c_str(), 1);
}

} // namespace lumbo_image
