// The run's private temporary folder: the copy of the configuration the SDK
// writes into, its profile unless one is named, and the sound client's
// runtime files, all removed when the run ends.
#pragma once

#include <filesystem>
#include <string>

namespace lumbo_image {

class RunFolder {
public:
    // Makes a new folder under the temporary folder, named so that no other
    // run's can be it; false with why in `error`.
    bool make(std::string& error);
    // Removes it with all it holds.
    ~RunFolder();
    RunFolder() = default;
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path settings() const { return m_path / "settings"; }

    // Points the SDK's profile (unless KESTRAVA_PROFILE_DIR names one) and
    // the sound client's runtime files here, as the environment this
    // process and the libraries it loads read.
    void keepInside() const;

private:
    std::filesystem::path m_path;
};

} // namespace lumbo_image
