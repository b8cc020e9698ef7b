#pragma once

#include "Presets/CApplication.h"
#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"
#include "variables/CProbeCollection.h"

#include <cstdio>
#include <string>

// Scratch Settings, Imaging, UserImaging, icon, pictogram and protocol
// folders with the applications and probes every preset test shares. The
// application table is read once per process, so every test offers the same
// applications.xml, and availability starts from the Standard system type.
class PresetFolders {
public:
    PresetFolders()
    {
        set(kvzPath::Settings, "Settings");
        set(kvzPath::UserSettings, "UserSettings");
        set(kvzPath::Imaging, "Imaging");
        set(kvzPath::UserImaging, "UserImaging");
        set(kvzPath::Icons, "Icons");
        set(kvzPath::Pictograms, "Pictograms");
        set(kvzPath::Protocols, "Protocols");
        set(kvzPath::UserProtocols, "UserProtocols");
        set(kvzPath::ActiveProtocol, "Protocols/Suite");
        set(kvzPath::BaseProtocol, "Protocols/Base");
        set(kvzPath::CommonBaseProtocol, "Protocols/Common");
        settings("applications.xml", kApplications);
        settings("probes.xml", kProbes);
        CProbeCollection::getInstance().Load(LOAD_ALL, 0);
        CApplication::setSystemType(appTypeStandard);
    }
    ~PresetFolders() { kvzPath::clear(); }

    std::wstring settings(const std::string& name, const std::string& text) const
    {
        return root.write("Settings/" + name, text);
    }
    // A preset file in Imaging or UserImaging with the given root attributes.
    std::wstring preset(const std::string& folder, const std::string& name, const std::string& attributes) const
    {
        return root.write(folder + "/" + name + ".xml", "<preset " + attributes + "><variables/></preset>");
    }
    std::wstring factoryPreset(const std::string& name, const std::string& attributes) const
    {
        return preset("Imaging", name, attributes);
    }
    std::wstring userPreset(const std::string& name, const std::string& attributes) const
    {
        return preset("UserImaging", name, attributes);
    }
    std::wstring path(const std::string& relative) const { return (root.path() / relative).wstring(); }

    ScratchFolder root;

    // 1 ABD and 3 GEN are Standard; 2 lists "Cardiac" and the unknown
    // "cardiac"; 3 is given twice, the second wins; 4's name is 1's short
    // name; 5 is OB only, and so is 13, whose name holds a quote; 50 lies
    // outside the numbers.
    static constexpr const char* kApplications = R"(<applications>
  <app id="1" name="Abdomen" shortname="ABD" icon="abd.bmp" available="1"><t>Standard</t></app>
  <app id="2" name="Cardiology" shortname="CAR" icon="car.bmp"><t>Cardiac</t><t>cardiac</t></app>
  <app id="3" name="Old" shortname="OLD" icon="old.bmp"><t>Standard</t><t>OB</t></app>
  <app id="3" name="General" shortname="GEN" icon="gen.bmp"><t>Standard</t><t>Cardiac</t></app>
  <app id="4" name="ABD" shortname="DUP"><t>Standard</t></app>
  <app id="5" name="Obstetrics" shortname="OB"><t>OB</t></app>
  <app id="12" name="Vascular" shortname="VAS"><t>Standard</t></app>
  <app id="13" name="Women's Health" shortname="WH"><t>OB</t></app>
  <app id="50" name="Fifty" shortname="FIF"><t>Standard</t></app>
  <app name="Nameless" shortname="NON"><t>Standard</t></app>
</applications>)";

    // Probes 2 and 3 share a name; 4 is hidden.
    static constexpr const char* kProbes = R"(<settings><probes>
  <probe id="1" name="C5"/>
  <probe id="2" name="L14"/>
  <probe id="3" name="L14"/>
  <probe id="4" name="HID" hidden="true"/>
</probes></settings>)";

private:
    void set(int id, const std::string& folder)
    {
        std::filesystem::create_directories(root.path() / folder);
        kvzPath::setPath(id, (root.path() / folder).wstring());
    }
};
