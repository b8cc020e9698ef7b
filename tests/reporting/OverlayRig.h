#pragma once

#include "ImageViewRig.h"
#include "MeasurementControlRig.h"
#include "ReportFileRig.h"

#include "Measurements/CMeasurementCollection.h"
#include "Reporting/CReportOverlay.h"
#include "Reporting/CReportWnd.h"
#include "Reporting/CSaveTemplateDlg.h"
#include "actions/IActionHandler.h"
#include "actions/IActionStateConsumer.h"
#include "commonui/IStateChangeConsumer.h"
#include "foundation/KvzTString.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/gui/GuiMessagePump.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr const char* kOverlayStrings = "report.selectallbutton=All\n"
                                               "report.clearallbutton=None\n"
                                               "report.thumbnailslabel=Images\n"
                                               "reportoverlay.ondeletemaster=Master templates stay\n"
                                               "touchscreen.buttonlabelsreport.fetus=Fetus\n"
                                               "touchscreen.buttonlabelsreport.pages=Page\n"
                                               "savetemplate.title.save=Save template\n"
                                               "savetemplate.missinginfo=Missing\n"
                                               "savetemplate.missing.application=Pick an application\n"
                                               "savetemplate.missing.title=Type a title\n";

// The text of a report or template file: its identity, an empty header
// and the pages (one generic page unless told).
inline std::string reportXml(const std::string& name, const std::string& type, int id, int app,
                             const std::string& pages = "<Page type=\"0\"/>", const std::string& attributes = "")
{
    return "<Report name=\"" + name + "\" type=\"" + type + "\" id=\"" + std::to_string(id) + "\" appID=\"" +
           std::to_string(app) + "\"" + attributes + "><Header/>" + pages + "</Report>";
}

// Hands the template save dialog to the answer once it is shown, from the
// dialog's own loop.
inline void answerSaveTemplate(std::function<void(CSaveTemplateDlg&)> answer)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<CSaveTemplateDlg*>(CWnd::FromWidget(top));
            if (!dialog || !top->isVisible())
                continue;
            timer->stop();
            timer->deleteLater();
            answer(*dialog);
            return;
        }
    });
    timer->start(5);
}

// What the report keys were last told (a channel's last value arrives on
// registering, and only changes follow), by key: a state, or a label and a
// value joined by '|'.
class OverlayStateRecorder : public IActionStateConsumer {
public:
    OverlayStateRecorder()
    {
        for (const auto& [type, method] : std::vector<std::pair<int, const wchar_t*>>{
                 {0, L"fetus"}, {3, L"fetus"}, {0, L"page"}, {3, L"graph"}, {3, L"hr"}, {2, L"Cardiac"},
                 {2, L"Vascular"}, {2, L"OB"}, {1, L""}, {3, L"printDefault"}})
            RegisterActionSignal(ActionStateInfo(L"Report", ActionStateType(type), method));
    }
    void OnActionState(const ActionStateInfo& key, int state) override { last[name(key)] = std::to_wstring(state); }
    void OnActionText(const ActionStateInfo& key, const std::wstring& label, const std::wstring& value) override
    {
        last[name(key)] = label + L"|" + value;
    }
    std::wstring of(int type, const std::wstring& method) const
    {
        const auto found = last.find(std::to_wstring(type) + L":" + method);
        return found == last.end() ? std::wstring() : found->second;
    }
    std::map<std::wstring, std::wstring> last;

private:
    static std::wstring name(const ActionStateInfo& key) { return std::to_wstring(key.type) + L":" + key.method; }
};

// The application state changes raised while it lives.
class OverlayAppStateRecorder : public IAppStateConsumer {
public:
    void OnStateChange(EAppStateChange code, const StateChangeInfo& info) override
    {
        raised.emplace_back(code, info.phase);
    }
    std::vector<std::pair<int, int>> raised;
};

// A recording main window, a profile, texts, template folders, a study
// folder and the measurement collection with the rig's packages (Abdomen 3,
// Vascular 4, Obstetrics 5 and Cardiac 7) in a scratch folder, and the
// report overlay over them, not yet created.
class OverlayRig : public QtApplicationFirst {
public:
    OverlayRig()
    {
        collection.m_packages.Load();
        collection.m_calculations.Load();
        const std::filesystem::path root = scratch.folder.path();
        templates = root / "templates";
        emed = root / "emed";
        study = root / "study";
        std::filesystem::create_directories(templates);
        std::filesystem::create_directories(study);
        kvzPath::setPath(kvzPath::ReportTemplates, templates.wstring());
        kvzPath::setPath(kvzPath::ReportTemplatesZeptal, emed.wstring());
        kvzPath::setPath(kvzPath::Icons, (root / "icons").wstring());
        // The patient store's default patient lives here too.
        std::filesystem::create_directories(root / "patients");
        kvzPath::setPath(kvzPath::PatientInfo, (root / "patients").wstring());
        std::ofstream(study / "study.xml") << "<study/>";
        KvzTString::loadStringTable(scratch.folder.write("strings.txt", kOverlayStrings));
        main.ShowWindow(SW_SHOW);
        overlay.SetMeasurementCollection(&collection);
    }
    ~OverlayRig()
    {
        overlay.DestroyWnd();
        KvzTString::unloadStringTable();
    }

    void create(int fullScreen = 1, int loadFull = 0)
    {
        ASSERT_TRUE(overlay.CreateWnd(&main, nullptr, true, fullScreen, loadFull));
        overlay.SetStudyPath(CString(study.wstring() + L"/study.xml"), 0);
    }
    void writeTemplate(const std::string& file, const std::string& text, const std::filesystem::path& folder = {})
    {
        std::ofstream(((folder.empty() ? templates : folder) / file).string()) << text;
    }
    void writeStudyReport(const std::string& file, const std::string& text)
    {
        std::ofstream((study / file).string()) << text;
    }
    // The root attribute of an XML file, as it stands on disk.
    static std::wstring rootAttribute(const std::filesystem::path& file, const wchar_t* name)
    {
        kvzXMLFile document;
        if (!document.open(file.wstring(), false))
            return L"(none)";
        return document.getRootElement().getAttribute(name, L"(missing)");
    }
    std::vector<HostMessage> sentToMain(UINT message) const { return main.sentOf(message); }
    void obstetric(int fetuses, int current)
    {
        collection.SetFetusCount(fetuses);
        collection.SetCurrentFetus(current);
        collection.m_packages.SetApp(5);
    }

    GuiMessagePump pump;
    MeasurementScratch scratch;
    MeasurementFiles files{scratch};
    CMeasurementCollection collection;
    RecordingMainWindow main;
    std::filesystem::path templates;
    std::filesystem::path emed;
    std::filesystem::path study;
    CReportOverlay overlay;
};
