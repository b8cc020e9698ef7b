// The platform stand-ins lie under every library of ours: a file under
// src/platform that included a header of another library would make that
// library a dependency of everything built on the platform.

#include "TestData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The project's headers a source includes (quoted and with a folder).
std::vector<std::string> projectIncludes(const fs::path& file)
{
    static const std::regex include(R"(^\s*#\s*include\s*"([^"/]+)/[^"]*")");
    std::vector<std::string> folders;
    std::ifstream in(file);
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_search(line, match, include))
            folders.push_back(match[1]);
    return folders;
}

TEST(Layering, PlatformSourcesIncludeOnlyPlatformHeaders)
{
    const fs::path platform = kvztest::dataFolder().parent_path().parent_path() / "src" / "platform";
    ASSERT_TRUE(fs::is_directory(platform)) << platform;
    int sources = 0;
    for (const auto& entry : fs::recursive_directory_iterator(platform)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp")
            continue;
        ++sources;
        for (const std::string& folder : projectIncludes(entry.path()))
            EXPECT_EQ(folder, "platform") << entry.path();
    }
    EXPECT_GT(sources, 50);
}

} // namespace
