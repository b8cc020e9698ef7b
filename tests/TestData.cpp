#include "TestData.h"

#include <map>
#include <mutex>
#include <string>

namespace kvztest {

namespace {

// Each answer is kept for the program's life, so that callers may hold its text.
const char* kept(const std::filesystem::path& path)
{
    static std::mutex lock;
    static std::map<std::string, std::string> paths;
    const std::string text = path.lexically_normal().string();
    const std::lock_guard<std::mutex> guard(lock);
    return paths.try_emplace(text, text).first->second.c_str();
}

}  // namespace

const std::filesystem::path& dataFolder()
{
    static const std::filesystem::path folder(KVZ_TEST_DATA_FOLDER);
    return folder;
}

const char* sourcePath(const char* path)
{
    return kept(std::filesystem::path(KVZ_SOURCE_FOLDER) / path);
}

const char* builtPath(const char* path)
{
    static const std::filesystem::path buildFolder =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    return kept(buildFolder / path);
}

}  // namespace kvztest
