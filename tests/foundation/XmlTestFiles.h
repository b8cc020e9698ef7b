/*
 * Reads and writes whole files as raw bytes for the XML tests and builds wide paths to their
 * fixture files.
 */
#pragma once

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>
#include "TestData.h"

// A fresh folder per test for the XML file tests, removed afterwards.
using XmlTempDir = ScratchFolder;

inline std::string readBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::wstring xmlFixture(const std::string& name)
{
    return (kvztest::dataFolder() / "foundation" / name).wstring();
}
