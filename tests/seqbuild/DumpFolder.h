#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    return files;
}

inline std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The one file a dump wrote into folder, whose name is the dump's time in
// seconds followed by suffix; empty when that is not so.
inline std::filesystem::path onlyDumpFile(const std::filesystem::path& folder, const std::string& suffix)
{
    const auto files = filesIn(folder);
    EXPECT_EQ(files.size(), 1u);
    if (files.size() != 1)
        return {};
    const std::string name = files[0].filename().string();
    const size_t mark = name.find('_');
    EXPECT_NE(mark, std::string::npos) << name;
    if (mark == std::string::npos)
        return {};
    EXPECT_GT(std::stoll(name.substr(0, mark)), 1600000000) << name;
    EXPECT_EQ(name.substr(mark), suffix);
    return files[0];
}
