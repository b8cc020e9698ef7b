#pragma once

#include "ConsoleActionBench.h"
#include "TouchPanelRig.h"

#include "Presets/CModeVariableCollection.h"
#include "Presets/CSystemVariableCollection.h"
#include "actions/ActionState.h"
#include "actions/IActionStateConsumer.h"
#include "commonui/ActionInfo.h"
#include "console/CConsole.h"
#include "console/OrvenaParams.h"
#include "Presets/ProbesMap.h"
#include "foundation/KvzTString.h"
#include "foundation/kvzXMLFile.h"
#include "widgets/CProbeSelector.h"
#include "presets/PresetFolders.h"
#include "sysutil/kvzPath.h"
#include "variables/CProbeCollection.h"

#include <string>
#include <utility>
#include <vector>

// The probe ids the hardware reports on the three connectors, as system
// variables.
class ProbeConnectorVariables : public CSystemVariableCollection {
public:
    explicit ProbeConnectorVariables(const ScratchFolder& folder)
    {
        const std::wstring path = folder.write("connectors.lst.xml", R"(<list><variables>
  <variable id="probe id 0" type="integer"/>
  <variable id="probe id 1" type="integer"/>
  <variable id="probe id 2" type="integer"/>
  <variable id="mux version" type="integer"/>
  <variable id="probe connector" type="integer"/>
</variables></list>)");
        EXPECT_TRUE(file.open(path, true));
        EXPECT_TRUE(LoadVariables(file.getRootElement(), SOURCE_SYSTEM, nullptr));
    }
    // The probe on a connector; the hardware numbers the last two the other
    // way round.
    void plug(int connector, int probe)
    {
        const int slot = connector == 0 ? 0 : 3 - connector;
        const std::string id = "probe id " + std::to_string(slot);
        SetVariable(id.c_str(), probe, nullptr, CVariableCollection::UPDATE_NONE);
    }
    kvzXMLFile file;
};

// One action as a page's action signal sent it.
struct SentAction {
    int type;
    int action;
    int param;
    bool operator==(const SentAction&) const = default;
};

// Everything a page sent on its action signal, and on its update signal.
class PageRecorder {
public:
    struct Update {
        std::wstring caller;
        int value1;
        int value2;
        bool operator==(const Update&) const = default;
    };
    explicit PageRecorder(CTouchPanel& panel)
    {
        m_actionSlot.bind(this, &PageRecorder::action);
        m_updateSlot.bind(this, &PageRecorder::update);
        panel.GetActionSignal().connect(&m_actionSlot);
        panel.GetUpdateSignal().connect(&m_updateSlot);
    }
    std::vector<SentAction> takeActions() { return std::exchange(actions, {}); }

    std::vector<SentAction> actions;
    std::vector<Update> updates;

private:
    void action(const ActionInfo& info) { actions.push_back({int(info.actionType), info.action, info.actionParam}); }
    void update(const CString& caller, int value1, int value2, const void*)
    {
        updates.push_back({caller.str(), value1, value2});
    }
    cSlot<PageRecorder, void, const ActionInfo&> m_actionSlot;
    cSlot<PageRecorder, void, const CString&, int, int, const void*> m_updateSlot;
};

// The states an action state key was sent, in order.
class StateRecorder : public IActionStateConsumer {
public:
    explicit StateRecorder(const ActionStateInfo& key) { RegisterActionSignal(key); }
    void OnActionState(const ActionStateInfo&, int state) override { states.push_back(state); }
    void OnActionText(const ActionStateInfo&, const std::wstring&, const std::wstring&) override {}
    std::vector<int> states;
};

// The rig of the touch-screen pages: the touch rig's suite and host window,
// the preset folders' probes, applications and presets (the touch rig's
// suite stays the active one), a host main window, the real mode and system variable collections in the
// console parameters (a test clears a field to run a page without it), a
// recording handler for the application, zone, layout and strategy actions,
// and the pages made from layouts.xml elements that the test gives.
class TouchPageRig : public TouchPanelRig {
protected:
    TouchPageRig()
    {
        kvzPath::setPath(kvzPath::ActiveProtocol, scratch.file("Suite") + L"/");
        kvzPath::setPath(kvzPath::BaseProtocol, scratch.file("Base") + L"/");
        kvzPath::setPath(kvzPath::UserProtocols, scratch.file("User") + L"/");
        KvzTString::loadStringTable(scratch.write("strings.txt", kStrings));
        params.probeCollection = &CProbeCollection::getInstance();
        params.probeSelector = &selector;
        params.modeVariables = &modes;
        params.systemVariables = &system;
        CConsole::SetParams(params);
    }
    ~TouchPageRig() override
    {
        m_panels.clear();
        CConsole::SetParams(_orvenaParams());
        PresetUtility::GetPresetsMap().Unload();
        PresetUtility::GetApplicationsMap().clear();
        KvzTString::unloadStringTable();
    }

    // The pages' texts.
    static constexpr const char* kStrings = "touchscreen.savepreset=Save\n"
                                            "qtovix.wizard.nopresetsmsg=No presets for %s in %s\n"
                                            "touchscreen.panel.probes.unplugged=Unplugged\n"
                                            "touchscreen.panel.probes.unsupported=Unsupported\n"
                                            "touchscreen.protocol.noprotocols=No protocols\n"
                                            "touchscreen.panel.page=%d / %d\n";

    // Builds the preset assignment map from the preset files written so far.
    static void loadPresetsMap() { PresetUtility::GetPresetsMap().Load(CProbeCollection::getInstance()); }
    static const KvzProbe* probe(int id) { return CProbeCollection::getInstance().FindProbe(id); }
    // The button whose window text that is.
    static CTouchButton& byText(const CTouchPanel& page, const std::wstring& text)
    {
        for (const auto& b : page.GetButtons())
            if (b->GetWindowText() == text)
                return *b;
        throw std::logic_error("no such button");
    }
    // The button of that name.
    static CTouchButton& byName(const CTouchPanel& page, const wchar_t* name)
    {
        for (const auto& b : page.GetButtons())
            if (b->GetName() == name)
                return *b;
        throw std::logic_error("no such button");
    }
    // The window texts of the page's buttons, and which are checked.
    static std::vector<std::wstring> texts(const CTouchPanel& page)
    {
        std::vector<std::wstring> texts;
        for (const auto& b : page.GetButtons())
            texts.push_back(b->GetWindowText());
        return texts;
    }
    static std::vector<std::wstring> checked(const CTouchPanel& page)
    {
        std::vector<std::wstring> texts;
        for (const auto& b : page.GetButtons())
            if (b->GetCheck())
                texts.push_back(b->GetWindowText());
        return texts;
    }

    // Sets the console parameters the pages read from now on.
    void applyParams() { CConsole::SetParams(params); }
    // The probes on the three connectors, which the selector and the
    // console parameters read from now on.
    void plugProbes(ProbeConnectorVariables& connectors, int first, int second, int third)
    {
        connectors.plug(0, first);
        connectors.plug(1, second);
        connectors.plug(2, third);
        selector.setSystemVariables(&connectors);
        params.systemVariables = &connectors;
        applyParams();
    }

    // A page of its panel type, made by the console's factory and loaded from
    // the Panel element given, kept until the test ends.
    template <typename Page>
    Page& page(const std::string& panelElement)
    {
        const std::wstring file = scratch.write("Suite/layouts.xml", "<Layouts>" + panelElement + "</Layouts>");
        kvzXMLFile layouts;
        EXPECT_TRUE(layouts.open(file, false));
        const kvzXMLNode element = layouts.getRootElement().getChildByName(L"Panel", false);
        auto made = CConsole::CreateTouchPanel(element.getAttributeInt(L"type", 1));
        auto* page = dynamic_cast<Page*>(made.get());
        if (!page)
            throw std::logic_error("the factory made another page class");
        page->serialize(&host, element);
        m_panels.push_back(std::move(made));
        return *page;
    }

    PresetFolders presets;
    CProbeSelector selector;
    RecordingWindow mainWindow{true};
    CModeVariableCollection modes{false};
    CSystemVariableCollection system;
    _orvenaParams params;
    std::vector<HandledAction> handled;
    RecordingHandler application{ActionType(0), handled};
    RecordingHandler zone{ActionType(1), handled};
    RecordingHandler layout{ActionType(6), handled};
    RecordingHandler strategy{ActionType(8), handled};
};
