#pragma once

// Before Qt's headers, whose keyword macros would eat the signal templates' words.
#include "Presets/CModeVariableCollection.h"
#include "Zones/CZone.h"
#include "Zones/ZoneFactory.h"
#include "Zones/ZoneVariables.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/GuiMessagePump.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/UColor.h"
#include "sysutil/URect.h"
#include "variables/CVariable.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zones_test {

// The variables every zone reads, as a zones.xml entry declares them; the
// values are set by the tests.
inline std::string standardVariables()
{
    return R"zone(<variable id="zd Rectangle (req)" type="rectangle"/>
<variable id="Shown" type="boolean" value="true"/>
<variable id="Exists" type="boolean" value="true"/>
<variable id="zd Modifiable" type="integer" value="1"/>
<variable id="zd Not modifiable when frozen" type="integer" value="1"/>
<variable id="Freeze state" type="integer" value="0"/>
<variable id="Activation value" type="integer" value="0"/>
<variable id="Activation variable" type="integer" value="0"/>
<variable id="Mouse Lock" type="integer" value="0"/>
<variable id="Auto Lock" type="integer" value="0"/>
)zone";
}

// One entry of zones.xml: the attributes as they stand, then the variables.
inline std::string zoneEntry(const std::string& attributes, const std::string& variables)
{
    return "<zone " + attributes + "><variables>\n" + variables + "</variables></zone>\n";
}

// The main window; it notes the pointer moves that reach it.
class HostWindow : public CWnd {
public:
    std::vector<CPoint> moves;

protected:
    void OnMouseMove(UINT, CPoint point) override { moves.push_back(point); }
};

// The mode variables, with their consumers open to the tests.
class ZoneModes : public CModeVariableCollection {
public:
    ZoneModes() : CModeVariableCollection(false) {}
    std::size_t consumerCount() { return GetConsumers().size(); }
};

// The harness every zone test shares: a host window that is the main window
// and container 0, a screen background, the entries of a zones.xml and the
// zones made from them.
class ZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qtTestApp();
        pump = std::make_unique<GuiMessagePump>();
        ASSERT_TRUE(host.CreateEx(0, nullptr, L"main", WS_VISIBLE, CRect(0, 0, 1024, 768), nullptr, 0));
        AfxSetMainWnd(&host);
        containers[0] = &host;
        CZone::m_containers = &containers;
        CZone::m_modevariables = &modes;
    }
    void TearDown() override
    {
        zones.clear();
        CZone::m_containers = nullptr;
        CZone::m_modevariables = nullptr;
        AfxSetMainWnd(nullptr);
        pump.reset();
    }

    // Reads the entries as the zone collection reads zones.xml.
    void load(const std::string& entries, const CAssignedVariableCollection::SourceMap& sources = {})
    {
        const std::wstring path = folder.write("zones.xml", "<zones>\n" + entries + "</zones>");
        file.close();
        ASSERT_TRUE(file.open(path, true));
        for (kvzXMLNode node = file.getRootElement().getFirstChild(); node.isValid(); ++node) {
            auto entry = std::make_unique<ZoneVariables>();
            entry->info.Load(node);
            entry->variables.Initialize(node, sources);
            this->entries.push_back(std::move(entry));
        }
    }
    ZoneVariables& entry(std::size_t index) { return *entries.at(index); }

    // The zone of entry index, made and created as the collection does.
    template <typename Zone = CZone>
    Zone* make(std::size_t index, bool create = true)
    {
        ZoneFactory::ZonePtr zone = ZoneFactory::CreateZoneObject(entry(index).info);
        if (!zone)
            return nullptr;
        if (create)
            zone->Create(&entry(index).variables);
        zones.push_back(std::move(zone));
        return static_cast<Zone*>(zones.back().get());
    }

    // A base zone of entry index, for the kinds whose own class is not needed.
    CZone* plain(std::size_t index, bool create = true)
    {
        zones.emplace_back(new CZone(entry(index).info));
        if (create)
            zones.back()->Create(&entry(index).variables);
        return zones.back().get();
    }

    // Gives the mode variables their "mode id", so that the tests can set the imaging mode.
    void enableModes()
    {
        const std::wstring list = folder.write("modes.lst.xml", R"(<list><variables>
<variable id="mode id" type="string"/>
</variables></list>)");
        ASSERT_TRUE(modeList.open(list, true));
        ASSERT_TRUE(modes.LoadVariables(modeList.getRootElement(), SOURCE_IMAGING, nullptr));
    }
    void setMode(int mode) { ASSERT_TRUE(modes.SetModeID(imagingMode(mode))) << mode; }

    void setRect(std::size_t index, const CRect& rect)
    {
        VariableChangeSet changed;
        ASSERT_TRUE(entry(index).variables.WriteRect("zd Rectangle (req)")->SetValue(URect(rect), changed));
    }
    void setInt(std::size_t index, const char* id, int value)
    {
        VariableChangeSet changed;
        ASSERT_TRUE(entry(index).variables.WriteInt(id)->SetValue(value, changed)) << id;
    }
    void setBool(std::size_t index, const char* id, bool value)
    {
        VariableChangeSet changed;
        ASSERT_TRUE(entry(index).variables.WriteBoolean(id)->SetValue(value, changed)) << id;
    }
    void setColor(std::size_t index, const char* id, COLORREF value)
    {
        VariableChangeSet changed;
        ASSERT_TRUE(entry(index).variables.WriteColor(id)->SetValue(UColor(value), changed)) << id;
    }
    void setString(std::size_t index, const char* id, const std::wstring& value)
    {
        VariableChangeSet changed;
        ASSERT_TRUE(entry(index).variables.WriteString(id)->SetValue(value, changed)) << id;
    }

    std::unique_ptr<GuiMessagePump> pump;
    HostWindow host;
    std::map<int, CWnd*> containers;
    ZoneModes modes;
    ScratchFolder folder;
    kvzXMLFile file;
    kvzXMLFile modeList;
    std::vector<std::unique_ptr<ZoneVariables>> entries;
    std::vector<ZoneFactory::ZonePtr> zones;
};

} // namespace zones_test
