#include "PatientStoreFixture.h"
#include "../platformgui/QtTestApp.h"

#include "Patient/PatientCallbacks.h"
#include "Patient/PatientReview.h"
#include "actions/IActionStateConsumer.h"
#include "platform/gui/AppMainWindow.h"
#include "platform/gui/CWnd.h"
#include "sysutil/sysutil.h"

#include <map>

namespace {

// The last enable state seen for each of the patient's actions.
class PatientActionConsumer : public IActionStateConsumer {
public:
    PatientActionConsumer()
    {
        for (const wchar_t* method : {L"End Study", L"Archive", L"Reuse Active"})
            RegisterActionSignal(ActionStateInfo(L"Patient", ActionStateType(3), method));
    }
    void OnActionState(const ActionStateInfo& key, int state) override { states[key.method] = state; }
    void OnActionText(const ActionStateInfo&, const std::wstring&, const std::wstring&) override {}

    std::map<std::wstring, int> states;
};

class RecordingMainWindow : public CWnd {
public:
    std::vector<WPARAM> commands;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_APP + 2)
            commands.push_back(wParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

std::vector<std::wstring> g_patientReviewFolders;
int patientReviewRecord(const CStringArray& folders, const CStringArray& second)
{
    g_patientReviewFolders.clear();
    for (int i = 0; i < folders.GetSize(); ++i)
        g_patientReviewFolders.push_back(static_cast<const wchar_t*>(folders[i]));
    return second.GetSize() == 0 ? 7 : -1;
}

class PatientActionStateTest : public PatientStoreTest {
protected:
    void makeCurrent(const std::wstring& folder, bool withStudy)
    {
        auto* collection = new CPatientVariableCollection();
        Patient::SetCollection(std::unique_ptr<CPatientVariableCollection>(collection));
        CEntity patient = savePatient(folder, folder);
        CEntity study;
        if (withStudy) {
            const std::wstring studyFolder = saveStudy(root() + folder, COleDateTime(2013, 3, 7, 9, 8, 5), L"Generic");
            study.Load((studyFolder + L"/study.xml").c_str(), 0);
        }
        collection->SetPatientStudy(patient, study);
    }
};

} // namespace

TEST_F(PatientActionStateTest, ActionsFollowTheCurrentPatientAndStudy)
{
    const std::wstring unassigned = Patient::GetDefaultPatientPath().substr(root().size());
    const struct {
        const wchar_t* folder; // null: nothing current
        bool withStudy;
        int end, reuse;
    } cases[] = {
        {nullptr, false, 0, 0},
        {L"P7", false, 0, 1},
        {L"P7", true, 1, 1},
        {unassigned.c_str(), true, 1, 0},
    };
    PatientActionConsumer consumer;
    for (const auto& c : cases) {
        if (c.folder)
            makeCurrent(c.folder, c.withStudy);
        else
            Patient::SetCollection(nullptr);
        Patient::UpdateActionState();
        const std::wstring label = c.folder ? c.folder : L"(none)";
        EXPECT_EQ(c.end, consumer.states[L"End Study"]) << label;
        EXPECT_EQ(c.end, consumer.states[L"Archive"]) << label;
        EXPECT_EQ(c.reuse, consumer.states[L"Reuse Active"]) << label;
    }
}

TEST_F(PatientActionStateTest, ReviewHandsThePatientFolderToTheHostThenTellsItsMainWindow)
{
    qtTestApp();
    RecordingMainWindow main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, nullptr, 0, CRect(0, 0, 10, 10), nullptr, 0));
    AfxSetMainWnd(&main);
    makeCurrent(L"P7", true);

    EXPECT_EQ(0, ReviewCurrentPatient());
    EXPECT_EQ(std::vector<WPARAM>{1032}, main.commands);

    SetReviewCallback(&patientReviewRecord);
    EXPECT_EQ(7, ReviewCurrentPatient());
    SetReviewCallback(nullptr);
    AfxSetMainWnd(nullptr);
    ASSERT_EQ(1u, g_patientReviewFolders.size());
    EXPECT_EQ(root() + L"P7", g_patientReviewFolders[0]);
    EXPECT_EQ((std::vector<WPARAM>{1032, 1032}), main.commands);
}
