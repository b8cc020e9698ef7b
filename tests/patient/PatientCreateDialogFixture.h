#pragma once

#include "LifeCycleFixture.h"
#include "XmlLintReader.h"

#include "Patient/CPatientCreateDlg.h"
#include "Patient/IApplicationPage.h"
#include "Patient/PatientDlgControl.h"
#include "Presets/CApplication.h"
#include "foundation/KvzTString.h"
#include "platform/gui/BalloonTipWindow.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/DialogResults.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// Every text the dialog shows by key is the key itself, so a test reads
// which text it got.
constexpr const char* kCreateDialogKeys[] = {
    "patient.movedefaultdlg.title",
    "patient.createpatientdlg.title",
    "patient.createpatientdlg.endexam",
    "patient.createpatientdlg.duplicatepatienterror",
    "patient.createpatientdlg.operatormissing",
    "patient.createpatientdlg.patientcreateerror",
    "patient.createpatientdlg.dateerror",
    "patient.createpatientdlg.doberror",
    "patient.createpatientdlg.ageerror",
    "patient.createpatientdlg.monthserror",
    "patient.createpatientdlg.ageovererror",
    "patient.inputrequired.title",
    "patient.inputrequired.text",
    "patient.patientinfo.preclinical.animalinfo",
    "patient.patientinfo.preclinical.id",
    "patient.patientinfo.preclinical.strain",
    "patient.patientinfo.preclinical.investigator",
    "balloon.missingpatientdata.msg",
    "balloon.noactiveexam.msg",
    "balloon.cannotclearpatient.msg",
};

// The patient create dialog run modally by the store's EditPatientStudy over
// a host main window, a temporary store with its SQLite index, Abdomen,
// Obstetrics, Urology and "Carotid > Left" offered, the clock at 7 March 2013 and the message
// boxes answered by the test.
class PatientCreateDialogTest : public LifeCycleTest {
protected:
    void SetUp() override
    {
        LifeCycleTest::SetUp();
        CPatientCreateDlg::SetForm(nullptr);
        CPatientCreateDlg::SetApplicationVisibility(
            [](clinicalApps id) { return id == 1 || id == 5 || id == 23 || id == 25; });
        for (clinicalApps id : kOffered)
            CApplication::setAvailability(id, true);
        loadStrings("");
    }
    // The dialog's keys as their own texts and the extra lines ("key=text").
    void loadStrings(const std::string& extra)
    {
        std::string table;
        for (const char* key : kCreateDialogKeys)
            table += std::string(key) + "=" + key + "\n";
        // "Unknown" begins with the unknown-sex text.
        table += "patient.createpatientdlg.unknownsex=Unkn\n";
        table += "patient.createpatientdlg.patients=Patients\npatient.createpatientdlg.worklist=Worklist\n"
                 "patient.createpatientdlg.storequeue=Store queue\npatient.createpatientdlg.printueue=Print queue\n"
                 "patient.createpatientdlg.storefaileditems=Failed items\npatient.createpatientdlg.hide=Hide\n";
        KvzTString::loadStringTable(scratch.write("strings.txt", table + extra));
    }
    void TearDown() override
    {
        CPatientCreateDlg::SetApplicationVisibility(nullptr);
        for (clinicalApps id : kOffered)
            CApplication::setAvailability(id, false);
        KvzTString::unloadStringTable();
        LifeCycleTest::TearDown();
    }

    static constexpr clinicalApps kOffered[] = {clinicalApps(23), clinicalApps(25)};

    using Steps = std::function<UINT(CPatientCreateDlg& dialog)>;

    // Runs the dialog through the store on the records; the steps drive it
    // once it shows and answer the button that closes it (0: they closed it
    // themselves). The records are the store's answer.
    int run(const Steps& steps, bool assign = false, const std::wstring& search = L"")
    {
        shown = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<CPatientCreateDlg*>(CWnd::FromHandle(GetPatientDlgHwnd()));
            if (!dialog) {
                ADD_FAILURE() << "no patient dialog";
                return;
            }
            shown = true;
            // Offscreen, a window takes the focus only while it is active.
            QApplication::setActiveWindow(dialog->widget()->window());
            if (const UINT close = steps(*dialog))
                dialog->SendMessage(WM_COMMAND, MAKEWPARAM(close, BN_CLICKED), 0);
        });
        timer.start(0);
        return Patient::EditPatientStudy(patient, study, search, assign);
    }

    static void type(CPatientCreateDlg& dialog, UINT id, const std::wstring& text)
    {
        dialog.GetDlgItem(static_cast<int>(id))->SetWindowText(text);
    }
    static std::wstring text(CPatientCreateDlg& dialog, UINT id)
    {
        return dialog.GetDlgItem(static_cast<int>(id))->GetWindowText();
    }
    static bool enabled(CPatientCreateDlg& dialog, UINT id)
    {
        return dialog.GetDlgItem(static_cast<int>(id))->IsWindowEnabled();
    }
    static bool visible(CPatientCreateDlg& dialog, UINT id)
    {
        return dialog.GetDlgItem(static_cast<int>(id))->IsWindowVisible();
    }
    static void press(CPatientCreateDlg& dialog, UINT id)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }

    // The balloon shown, as "title|text", and the controls whose lower
    // right corner its stem points at (the exam combo boxes of one column
    // share theirs); empty when none shows.
    struct Balloon {
        std::wstring texts;
        std::vector<UINT> controls;
        int icon = 0;
        bool timed = false;
        bool at(UINT id) const { return std::find(controls.begin(), controls.end(), id) != controls.end(); }
    };
    static Balloon balloon(CPatientCreateDlg& dialog)
    {
        const BalloonTipWindow* tip = dialog.GetToolTipWindow();
        if (!tip || !tip->isActive())
            return {};
        Balloon shownBalloon{tip->title() + L"|" + tip->text(), {}, tip->icon(), dialog.IsTimerRunning()};
        // The stem's tip lies within a few pixels of the corner.
        const POINT stem = tip->stemPoint();
        for (CWnd* child : dialog.GetChildren()) {
            CRect rect;
            child->GetWindowRect(&rect);
            const long distance = std::abs(static_cast<long>(rect.right) - static_cast<long>(stem.x)) +
                                  std::abs(static_cast<long>(rect.bottom) - static_cast<long>(stem.y));
            if (child->IsWindowVisible() && distance < 5)
                shownBalloon.controls.push_back(child->GetDlgCtrlID());
        }
        return shownBalloon;
    }

    void writeLists(const std::string& body) const
    {
        scratch.write("patients/examinfo_lists.xml", "<examinfo_lists>" + body + "</examinfo_lists>");
    }
    std::string lists(const std::string& xpath) const
    {
        return xmllintAt(scratch.path() / "patients/examinfo_lists.xml", xpath);
    }

    CEntity patient;
    CEntity study;
    bool shown = false;
};
