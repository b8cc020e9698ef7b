#pragma once

#include "variables/AssignedTestSupport.h"

#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace seqbuild_test {

using assigned_test::ImagingStore;

inline const char kAssignments[] = R"(<?xml version="1.0"?>
<sequencer>
  <optimizations/>
  <variables>
    <variable id="gain" type="integer.alias" value="gain" source="imaging"/>
    <variable id="depth" type="integer.alias" value="depth" source="imaging"/>
    <variable id="lines" type="array.alias" value="lines" source="imaging"/>
    <variable id="curve" type="curve.alias" value="curve" source="imaging"/>
    <variable id="gains" type="gaincurve.alias" value="gains" source="imaging"/>
    <variable id="roi" type="rectangle.alias" value="roi" source="imaging"/>
  </variables>
</sequencer>
)";

// A Settings folder of its own holding the named assignment files.
class SettingsFolder {
public:
    SettingsFolder() { kvzPath::setPath(kvzPath::Settings, m_folder.path().wstring() + L"/"); }
    ~SettingsFolder() { kvzPath::setPath(kvzPath::Settings, L""); }
    void store(const std::string& name, const char* text = kAssignments) const { m_folder.store(name, text); }
    void remove(const std::string& name) const { std::filesystem::remove(m_folder.path() / name); }

private:
    ScratchFolder m_folder;
};

// The imaging store of the variable fixtures and a Settings folder whose
// sequencer.xml assigns gain, depth, lines, curve, gains and roi.
class SequencerBindingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.Load();
        settings.store("sequencer.xml");
    }
    int Value(const char* id) const { return static_cast<CVariable<int>*>(store.Find(id))->GetValue(); }

    ImagingStore store;
    SettingsFolder settings;
};

} // namespace seqbuild_test
