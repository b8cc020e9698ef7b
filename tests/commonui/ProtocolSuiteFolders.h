/*
 * Builds a scratch folder tree for one test and points the static kvzPath entries at it, so that
 * code looking folders up through kvzPath finds the files written here. The destructor clears the
 * entries before scratch itself is destroyed. Because kvzPath is shared, only one object should
 * live at a time: a second one redirects the first, and whichever goes first clears the paths of
 * both.
 */
#pragma once

#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A protocol suite "Suite" in a scratch tree: its factory folder, the base
// suite and factory settings behind it, and the user's protocol folder. The
// named folders are cleared again at the end.
class ProtocolSuiteFolders {
public:
    ProtocolSuiteFolders()
    {
        set(kvzPath::Settings, "Settings");
        set(kvzPath::ActiveProtocol, "Protocols/Suite");
        set(kvzPath::BaseProtocol, "Protocols/Base");
        set(kvzPath::CommonBaseProtocol, "Protocols/Common");
        set(kvzPath::UserProtocols, "User");
    }
    ~ProtocolSuiteFolders() { kvzPath::clear(); }
    ProtocolSuiteFolders(const ProtocolSuiteFolders&) = delete;
    ProtocolSuiteFolders& operator=(const ProtocolSuiteFolders&) = delete;

    std::wstring factory(const std::string& name, const std::string& text) const
    {
        return scratch.write("Protocols/Suite/" + name, text);
    }
    std::wstring user(const std::string& name, const std::string& text) const
    {
        // UserProtocols is registered as User alone, so the suite's folder name has to be added
        // here.
        return scratch.write("User/Suite/" + name, text);
    }
    std::wstring settings(const std::string& name, const std::string& text) const
    {
        return scratch.write("Settings/" + name, text);
    }
    std::filesystem::path userPath(const std::string& name) const { return scratch.path() / "User/Suite" / name; }
    std::filesystem::path factoryPath(const std::string& name) const
    {
        return scratch.path() / "Protocols/Suite" / name;
    }

    static std::string read(const std::filesystem::path& path)
    {
        // Binary mode keeps line ends as they were written. A file that cannot be opened gives an
        // empty string, just as an empty file does.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ScratchFolder scratch;

private:
    void set(int id, const std::string& folder)
    {
        std::filesystem::create_directories(scratch.path() / folder);
        kvzPath::setPath(id, scratch.file(folder) + L"/");
    }
};
