#pragma once

#include "ZoneFixture.h"

#include "Zones/CZoneCollection.h"
#include "platform/ProfileStore.h"
#include "sysutil/kvzPath.h"
#include "sysutil/sysutil.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace zones_test {

// "[R] top, bottom, left, right", the text form of a rectangle variable.
inline std::string rectText(const CRect& rect)
{
    return "[R] " + std::to_string(rect.top) + ", " + std::to_string(rect.bottom) + ", " + std::to_string(rect.left) +
           ", " + std::to_string(rect.right);
}

// The standard variables of a zone at a rectangle, existing or not.
inline std::string placedVariables(const CRect& rect, bool exists = true)
{
    std::string text = standardVariables();
    const std::string plainRect = R"z(<variable id="zd Rectangle (req)" type="rectangle"/>)z";
    text.replace(text.find(plainRect), plainRect.size(),
                 R"z(<variable id="zd Rectangle (req)" type="rectangle" value=")z" + rectText(rect) + R"("/>)");
    if (!exists) {
        const std::string on = R"(<variable id="Exists" type="boolean" value="true"/>)";
        text.replace(text.find(on), on.size(), R"(<variable id="Exists" type="boolean" value="false"/>)");
    }
    return text;
}

// A text zone of zones.xml at a rectangle in a container.
inline std::string textEntry(const std::string& id, const std::string& name, int container, const CRect& rect,
                             bool exists = true, const std::string& extra = "")
{
    return zoneEntry("id=\"" + id + "\" name=\"" + name + "\" type=\"Text\" container=\"" +
                         std::to_string(container) + "\"",
                     placedVariables(rect, exists) + extra);
}

// A container zone of zones.xml, entered under its container id.
inline std::string containerEntry(const std::string& id, int containerId, const CRect& rect)
{
    return zoneEntry("id=\"" + id + "\" name=\"Box\" type=\"Zone Container\" container=\"0\"",
                     placedVariables(rect) + "<variable id=\"Container ID\" type=\"integer\" value=\"" +
                         std::to_string(containerId) + "\"/>\n");
}

// The zone harness with a Settings folder for zones.xml, a profile and the
// zone collection the host makes.
class ZoneCollectionTest : public ZoneTest {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        kvzPath::setPath(kvzPath::Settings, folder.path().wstring() + L"/");
        platform::ProfileStore::setFolder(folder.path());
        collection = std::make_unique<CZoneCollection>();
    }
    void TearDown() override
    {
        collection.reset();
        platform::ProfileStore::setFolder({});
        kvzPath::clear();
        ZoneTest::TearDown();
    }

    // Writes zones.xml, then initialises and creates the collection.
    void layout(const std::string& zoneEntries)
    {
        folder.write("zones.xml", "<zones>\n" + zoneEntries + "</zones>");
        collection->Initialize();
        collection->Create();
    }
    // The descriptors as the collection keeps them.
    ZoneVariables& described(const char* id)
    {
        for (const auto* list : {&collection->GetZoneEntries(), &collection->GetContainerEntries()})
            for (const auto& item : *list)
                if (item->info.id == id)
                    return *item;
        throw std::runtime_error(std::string("no entry ") + id);
    }
    // A change from outside the zone, as presets make it: past the zone's
    // read-only access.
    void setDescribed(const char* zoneId, const char* variable, bool value)
    {
        VariableChangeSet changed;
        const_cast<CVariable<bool>*>(described(zoneId).variables.ReadBoolean(variable))->SetValue(value, changed);
    }

    std::unique_ptr<CZoneCollection> collection;
};

} // namespace zones_test
