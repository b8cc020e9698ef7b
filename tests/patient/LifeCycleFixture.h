#pragma once

#include "IndexFixture.h"

#include "Patient/CPatientCreateDlg.h"
#include "Patient/CPatientVariableCollection.h"
#include "Patient/CStudyLUT.h"
#include "Patient/PatientCallbacks.h"
#include "Patient/PatientLifeCycle.h"
#include "platform/CString.h"
#include "platform/FileName.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/sysutil.h"

#include <deque>
#include <fstream>
#include <string>
#include <vector>

// What the host heard: its callbacks by name, in order.
inline std::vector<std::wstring>& lifeCycleCalls()
{
    // The callbacks are plain function pointers and cannot reach a fixture, so they share this
    // list. It lasts for the whole process, which is why SetUp clears it.
    static std::vector<std::wstring> calls;
    return calls;
}

inline void lifeCycleEndStudy()
{
    lifeCycleCalls().push_back(L"EndStudy");
}
inline void lifeCycleOpened()
{
    lifeCycleCalls().push_back(L"OpenPatientWnd");
}
inline void lifeCycleClosed()
{
    lifeCycleCalls().push_back(L"PostClosePatientWnd");
}
inline void lifeCyclePostDefault()
{
    lifeCycleCalls().push_back(L"PostHandleDefaultPatient");
}
inline int lifeCycleRestore(const std::wstring& path)
{
    // The path is part of the entry, so a test compares both at once, as in "RestoreMMTs
    // /some/path".
    lifeCycleCalls().push_back(L"RestoreMMTs " + path);
    return 1;
}
inline void lifeCycleStore(const std::wstring& path)
{
    lifeCycleCalls().push_back(L"StoreMMTs " + path);
}
inline void lifeCycleCreated(const CEntity& patient, const CEntity& study, bool flag)
{
    // The entry reads "CreateStudy", the patient path, the study path and then 1 or 0 for the
    // flag, parted by bars.
    lifeCycleCalls().push_back(L"CreateStudy " + patient.GetPath() + L" | " + study.GetPath() +
                               (flag ? L" | 1" : L" | 0"));
}

// The host's main window: notes the commands of WM_APP+2 and frees and
// notes the texts of WM_APP+0x21.
class LifeCycleMainWindow : public CWnd {
public:
    std::vector<WPARAM> commands;
    std::vector<std::wstring> protocols;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == kPatientHostCommand)
            commands.push_back(wParam);
        if (message == kPatientHostProtocol) {
            // The sender allocates the text with new and gives it away with the message. It is
            // copied into the list before being freed here.
            auto* text = reinterpret_cast<CString*>(wParam);
            protocols.push_back(text->str());
            delete text;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The study life cycle with a host: a recording main window and callbacks,
// the patient entry dialog's form and the message boxes answered by the
// test, the clock at 7 March 2013 and a collection with nothing current.
class LifeCycleTest : public IndexTest {
protected:
    void SetUp() override
    {
        // The base comes first, since it prepares the Qt application and the message pump before a
        // window is created.
        IndexTest::SetUp();
        COleDateTime::SetClock(fixedNow);
        ASSERT_TRUE(main.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 10, 10), nullptr, 0));
        AfxSetMainWnd(&main);
        lifeCycleCalls().clear();
        SetEndStudyCallback(&lifeCycleEndStudy);
        SetOpenPatientWndCallback(&lifeCycleOpened);
        SetPostClosePatientWndCallback(&lifeCycleClosed);
        SetPostHandleDefaultPatientCallback(&lifeCyclePostDefault);
        // Questions take their answers from the front of the queue, in the order they are asked.
        // With the queue empty the test fails and the box is cancelled, so the code under test can
        // still return.
        platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            questions.push_back(request.text);
            questionTypes.push_back(request.type);
            if (answers.empty()) {
                ADD_FAILURE() << "an unexpected question";
                return IDCANCEL;
            }
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        CPatientCreateDlg::SetForm([this](CPatientCreateDlg& dialog) {
            // Counted before the check, so a dialog that nobody expected shows up in the number
            // too.
            ++dialogRuns;
            if (!form) {
                ADD_FAILURE() << "an unexpected patient dialog";
                return IDCANCEL;
            }
            return form(dialog);
        });
        // The callbacks for creating a study and for restoring and storing MMTs are not installed
        // here; a test that wants them sets them itself, and TearDown clears them.
        Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
    }
    void TearDown() override
    {
        // The form and the answerer hold this fixture's address and must be gone before it is.
        CPatientCreateDlg::SetForm(nullptr);
        platform::gui::setMessageBoxAnswerer(nullptr);
        // These four setters have the same type and fit into one list; the others take different
        // callbacks and are reset singly.
        for (auto reset : {&SetEndStudyCallback, &SetOpenPatientWndCallback, &SetPostClosePatientWndCallback,
                           &SetPostHandleDefaultPatientCallback})
            reset(nullptr);
        SetRestoreMMTsCallback(nullptr);
        SetStoreMMTsCallback(nullptr);
        SetCreateStudyCallback(nullptr);
        // The global pointer is cleared before the window it names is destroyed.
        AfxSetMainWnd(nullptr);
        main.DestroyWindow();
        CStudyLUT::destroyInstance();
        IndexTest::TearDown();
    }

    // A patient of that MasterID with today's study of that exam type made
    // current; with items, the study holds a picture.
    CEntity makeCurrent(const std::wstring& masterId, const std::wstring& last, bool withItem,
                        const std::wstring& examType = L"Generic")
    {
        // Both records are saved again once their IDs are set, so the files on disk agree with the
        // entities handed to the collection. The study's time and ID both come from the clock:
        // with the default exam type the ID is 03-07-2013-Generic.
        CEntity patient = savePatient(masterId, masterId, last);
        patient.SetValue(L"ID", CEntityValue(masterId));
        patient.Save();
        const std::wstring folder = saveStudy(root() + masterId, COleDateTime::GetCurrentTime(), examType);
        CEntity study((folder + L"/study.xml").c_str(), 0);
        study.SetValue(L"ID", CEntityValue(StudyID(COleDateTime::GetCurrentTime(), examType)));
        study.Save();
        if (withItem)
            addFile(folder, L"09-08-05.jpg");
        Patient::GetCollection()->SetPatientStudy(patient, study);
        return study;
    }

    static void addFile(const std::wstring& folder, const std::wstring& name)
    {
        std::ofstream(platform::toPath(folder + L"/" + name)) << "picture";
    }

    static bool exists(const std::wstring& path) { return std::filesystem::exists(platform::toPath(path)); }

    std::wstring unassignedStudy() const
    {
        // Only builds the path of today's Generic study below the default patient; nothing is
        // created.
        return Patient::GetDefaultPatientPath() + L"/" + StudyID(COleDateTime::GetCurrentTime(), L"Generic");
    }

    LifeCycleMainWindow main;
    std::deque<int> answers;
    std::vector<std::wstring> questions;
    std::vector<UINT> questionTypes;
    // Left empty, a dialog that opens fails the test and is cancelled.
    CPatientCreateDlg::Form form;
    int dialogRuns = 0;
};
