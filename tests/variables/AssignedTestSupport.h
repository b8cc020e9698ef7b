#pragma once

#include "platform/ScratchFolder.h"

#include "variables/CAssignedVariableCollection.h"
#include "variables/CVariableCollection.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "TestData.h"

namespace assigned_test {

inline const std::filesystem::path kData = kvztest::dataFolder() / "variables" / "assigned";

// A store whose aliases can be pointed anywhere, as its own value readers
// do.
class AliasStore : public CVariableCollection {
public:
    bool SetAliasValue(const char* id, const std::wstring& target)
    {
        CVariableBase* alias = FindVariable(id, false);
        return alias && alias->IsAlias() && SetValueString(alias, target, this);
    }
    // Any variable's value from its text.
    bool SetText(const char* id, const std::wstring& text)
    {
        CVariableBase* variable = FindVariable(id, false);
        return variable && SetValueString(variable, text, this);
    }
};

// The imaging store of the fixtures, loaded from a PresetRoot folder of its
// own; reloading replaces every variable.
class ImagingStore {
public:
    ImagingStore() { kvzPath::setPath(kvzPath::PresetRoot, m_folder.path().wstring() + L"/"); }
    ~ImagingStore() { kvzPath::setPath(kvzPath::PresetRoot, L""); }
    ImagingStore(const ImagingStore&) = delete;
    ImagingStore& operator=(const ImagingStore&) = delete;

    // Loads (or reloads) the list fixture and the default values of a
    // fixture folder.
    void Load(const std::string& listFixture = "imaging.lst.xml", const std::filesystem::path& folder = kData)
    {
        Copy(folder / listFixture, "imaging.lst.xml");
        Copy(folder / "imaging.set.xml", "imaging.set.xml");
        ASSERT_TRUE(store.LoadVariablesList(SOURCE_IMAGING, false, nullptr));
        ASSERT_TRUE(store.LoadDefaultValues(SOURCE_IMAGING));
    }

    CAssignedVariableCollection::SourceMap Sources() const { return {{SOURCE_IMAGING, &store}}; }
    CVariableBase* Find(const char* id) const { return store.FindVariable(id, false); }

    AliasStore store;

private:
    void Copy(const std::filesystem::path& fixture, const std::string& as) const
    {
        std::filesystem::copy_file(fixture, m_folder.path() / as,
                                   std::filesystem::copy_options::overwrite_existing);
    }

    ScratchFolder m_folder;
};

// The client descriptions of clients.xml, by their "name".
class ClientDescriptions {
public:
    ClientDescriptions() { EXPECT_TRUE(m_file.open((kData / "clients.xml").wstring(), true)); }

    kvzXMLNode Zone(const std::wstring& name) const
    {
        for (kvzXMLNode zone = m_file.getRootElement().getFirstChild(); zone.isValid(); ++zone)
            if (zone.getAttribute(L"name", L"") == name)
                return zone;
        ADD_FAILURE() << "no zone of that name in clients.xml";
        return kvzXMLNode();
    }

private:
    kvzXMLFile m_file;
};

// The host window, on the test's own thread: change sets posted to it wait
// in the thread's queue until Drain hands them over.
class HostWindow {
public:
    static constexpr UINT kMessage = WM_APP + 21;

    HostWindow()
    {
        m_window = platform::createWindow(
            [this](HWND, UINT message, WPARAM, LPARAM lParam) -> LRESULT {
                if (message == kMessage) {
                    std::unique_ptr<VariableChangeSet> set(reinterpret_cast<VariableChangeSet*>(lParam));
                    m_sets.push_back(*set);
                }
                return 0;
            },
            [](const MSG& msg) { delete reinterpret_cast<VariableChangeSet*>(msg.lParam); });
        CVariableCollection::SetMessaging(m_window, kMessage);
    }
    ~HostWindow()
    {
        CVariableCollection::SetMessaging(nullptr, 0);
        platform::destroyWindow(m_window);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // The sets delivered since the last call.
    std::vector<VariableChangeSet> Drain()
    {
        MSG msg;
        while (platform::peekMessage(msg))
            platform::dispatchMessage(msg);
        std::vector<VariableChangeSet> sets;
        sets.swap(m_sets);
        return sets;
    }

private:
    HWND m_window = nullptr;
    std::vector<VariableChangeSet> m_sets;
};

} // namespace assigned_test
