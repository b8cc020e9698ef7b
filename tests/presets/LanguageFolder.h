#pragma once

#include "Presets/LanguageDatabase.h"
#include "platform/ScratchFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// A database folder with mldb.xml listing the given languages (id, name).
class LanguageFolder {
public:
    explicit LanguageFolder(std::initializer_list<std::pair<int, const char*>> languages)
    {
        std::string text = "<languages>";
        for (const auto& [id, name] : languages)
            text += "<language><name>" + std::string(name) + "</name><id>" + std::to_string(id) + "</id></language>";
        root.write("mldb.xml", text + "</languages>");
    }
    CString folder() const { return CString(root.path().wstring() + L"/"); }
    std::string read(const std::string& name) const
    {
        std::ifstream in(root.path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(root.path() / name); }
    // A translation file with the given (english, foreign) entries.
    void translations(const std::string& language, std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        std::string text = "<translations>";
        for (const auto& [english, foreign] : entries)
            text += std::string("<translation><english><![CDATA[") + english + "]]></english><foreign><![CDATA[" +
                    foreign + "]]></foreign></translation>";
        root.write(language + ".xml", text + "</translations>");
    }

    ScratchFolder root;
};
