#pragma once

#include "foundation/CValue.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <string>

// A profile and a Settings folder of the test's own, dropped again at the end.
class MeasurementScratch {
public:
    MeasurementScratch()
    {
        platform::ProfileStore::setFolder(folder.path() / "profile");
        for (const auto& [id, name] : {std::pair{kvzPath::Settings, "Settings"}, {kvzPath::UserSettings, "UserSettings"}}) {
            std::filesystem::create_directories(folder.path() / name);
            kvzPath::setPath(id, (folder.path() / name).wstring());
        }
    }
    ~MeasurementScratch()
    {
        kvzPath::clear();
        platform::ProfileStore::setFolder({});
    }
    MeasurementScratch(const MeasurementScratch&) = delete;
    MeasurementScratch& operator=(const MeasurementScratch&) = delete;

    std::wstring settings(const std::string& name, const std::string& text) const
    {
        return folder.write("Settings/" + name, text);
    }

    ScratchFolder folder;
};

// A document parsed from text, for elements of packages and stored results.
class XmlText {
public:
    explicit XmlText(const std::string& text, const ScratchFolder& folder)
    {
        file.open(folder.write("doc.xml", text), false);
    }
    kvzXMLNode root() const { return file.getRootElement(); }

    kvzXMLFile file;
};
