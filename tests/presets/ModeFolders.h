#pragma once

#include "PresetFolders.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CPresetsApp.h"
#include "foundation/KvzTString.h"
#include "platform/ProfileStore.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The preset folders with the variable lists and defaults of the imaging,
// gui, map and system sources in PresetRoot, Gui and UserGui folders, a
// profile of its own, the setup warning texts, and probes: 3 "AB/12"
// (free-hand 3-D), 5, 7, 9 (motor) and 11.
class ModeFolders {
public:
    ModeFolders()
    {
        for (auto [id, name] : {std::pair{kvzPath::PresetRoot, "PresetRoot"}, {kvzPath::Gui, "Gui"},
                                {kvzPath::UserGui, "UserGui"}}) {
            std::filesystem::create_directories(folders.root.path() / name);
            kvzPath::setPath(id, (folders.root.path() / name).wstring());
        }
        platform::ProfileStore::setFolder(folders.root.path() / "profile");
        KvzTString::loadStringTable(folders.root.write("strings.txt", kStrings));
        folders.settings("probes.xml", kProbes);
        CProbeCollection::getInstance().Load(LOAD_ALL, 0);
        presetRoot("imaging.lst.xml", kImagingList);
        presetRoot("imaging.set.xml", kImagingDefaults);
        presetRoot("gui.lst.xml", kGuiList);
        presetRoot("gui.set.xml", kGuiDefaults);
    }
    ~ModeFolders()
    {
        KvzTString::unloadStringTable();
        platform::ProfileStore::setFolder({});
    }

    std::wstring presetRoot(const std::string& name, const std::string& text) const
    {
        return folders.root.write("PresetRoot/" + name, text);
    }
    // A setup file with root attributes and variable values.
    std::wstring setup(const std::string& folder, const std::string& name, const std::string& attributes,
                       const std::string& variables = "") const
    {
        return folders.root.write(folder + "/" + name + ".xml",
                                  "<preset " + attributes + "><variables>" + variables + "</variables></preset>");
    }
    std::string read(const std::string& relative) const
    {
        std::ifstream in(folders.root.path() / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& relative) const { return std::filesystem::exists(folders.root.path() / relative); }

    static std::string value(const std::string& id, const std::string& text)
    {
        return "<variable id=\"" + id + "\" value=\"" + text + "\"/>";
    }

    PresetFolders folders;

    static constexpr const char* kStrings = "modevariables.loadsetuperrtitle=Setup not loaded\n"
                                            "modevariables.loadusersetuperrmsg=User setup %s: %s\n"
                                            "modevariables.loadmastersetuperrmsg=Master setup %s: %s\n";

    static constexpr const char* kProbes = R"(<settings><probes>
  <probe id="3" name="AB/12"><support><freehand3d>1</freehand3d></support></probe>
  <probe id="5" name="C5"/>
  <probe id="7" name="L7"/>
  <probe id="9" name="P9"><motor><steps>120</steps></motor></probe>
  <probe id="11" name="X11"/>
</probes></settings>)";

    static constexpr const char* kImagingList = R"(<list><variables>
  <variable id="gain" type="integer"/>
  <variable id="depth" type="integer"/>
  <variable id="mode id" type="string"/>
  <variable id="base mode" type="string"/>
  <variable id="hw-platform" type="string"/>
  <variable id="supports mode color doppler" type="boolean"/>
  <variable id="frame rate" type="integer"/>
</variables></list>)";

    static constexpr const char* kImagingDefaults = R"(<values><variables>
  <variable id="gain" value="5"/>
  <variable id="depth" value="40"/>
  <variable id="mode id" value="B"><range start="B"/><range start="M"/><range start="Color Doppler"/><range start="Triplex"/><range start="Dual B"/><range start="Compound"/><range start="4D"/></variable>
  <variable id="base mode" value="B"/>
  <variable id="hw-platform" value="V1"/>
  <variable id="supports mode color doppler" value="true"/>
  <variable id="frame rate" value="25"/>
</variables></values>)";

    static constexpr const char* kGuiList = R"(<list><variables>
  <variable id="gui theme" type="string"/>
  <variable id="fullscreen" type="string"/>
  <variable id="m-screenlayout" type="string"/>
  <variable id="menu 1 position" type="integer"/>
  <variable id="menu 1 color" type="integer"/>
  <variable id="menu 1 size" type="integer"/>
  <variable id="menu 2 size" type="integer"/>
  <variable id="panel" type="integer"/>
</variables></list>)";

    static constexpr const char* kGuiDefaults = R"(<values><variables>
  <variable id="gui theme" value="Dark"><range start="Dark"/><range start="Light"/><range start="Night"/></variable>
  <variable id="fullscreen" value="Normal"/>
  <variable id="m-screenlayout" value="M-Top"><range start="M-Top"/><range start="M-Side"/><range start="M-Full"/></variable>
  <variable id="menu 1 position" value="1"/>
  <variable id="menu 1 color" value="255"/>
  <variable id="menu 1 size" value="3"/>
  <variable id="menu 2 size" value="4"/>
  <variable id="panel" value="0"/>
</variables></values>)";
};
