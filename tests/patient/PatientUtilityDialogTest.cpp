/*
 * Drives the utility panel through window messages and checks the outcome in the index database,
 * the patient folders and the recorded message boxes. Each click() is a complete round: a new
 * dialog opens, at most one field is filled, one button is pressed and OK closes it. State
 * therefore carries over between clicks only through the disk and the boxes list.
 */
#include "IndexFixture.h"

#include "Patient/CPatientUtilityDlg.h"
#include "foundation/KvzTString.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/MessageBox.h"

#include <QTimer>

#include <functional>
#include <vector>

namespace {

// The utility panel on a fresh patient root, with the store's texts and the
// message boxes recorded.
class PatientUtilityDialog : public IndexTest {
protected:
    void SetUp() override
    {
        IndexTest::SetUp();
        KvzTString::loadStringTable(scratch.write("strings.txt", "patient.patienttestdlg.sqlokmsg=Statement done.\n"
                                                                 "patient.patienttestdlg.sqlfailmsg=Statement failed.\n"));
        // The callback captures this and fills boxes, so it must be removed before the fixture
        // goes; the earlier answerer is kept for that. Answering IDOK at once keeps the modal
        // dialog from waiting for a user.
        previous = platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
    }
    void TearDown() override
    {
        platform::gui::setMessageBoxAnswerer(previous);
        KvzTString::unloadStringTable();
        IndexTest::TearDown();
    }

    // Opens the panel, types into the field, clicks the button and closes.
    void click(UINT button, UINT field = 0, const std::wstring& text = L"")
    {
        CPatientUtilityDlg dialog;
        // DoModal blocks, so the steps are queued first and run once its event loop turns.
        // Capturing by reference is fine because DoModal returns only after the lambda has sent
        // IDOK.
        QTimer::singleShot(0, [&] {
            // Field 0 means no field. A field with an empty text is still set, which is how an
            // empty count is entered.
            if (field)
                dialog.GetDlgItem(static_cast<int>(field))->SetWindowText(text);
            // SendMessage returns after the message is handled, so the button's work is done
            // before the next line closes the panel.
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        EXPECT_EQ(IDOK, dialog.DoModal());
    }

    std::vector<platform::gui::MessageBoxRequest> boxes;
    platform::gui::MessageBoxAnswerer previous;
};

TEST_F(PatientUtilityDialog, CreatePatientLutMakesTheIndexWithItsTables)
{
    // Without this check the test could pass on an index that existed before the click.
    ASSERT_FALSE(std::filesystem::exists(scratch.path() / "patients/index.mdb"));
    click(CPatientUtilityDlg::kCreateLutId);
    EXPECT_EQ("Patient_Index\n",
              sqlite("SELECT name FROM sqlite_master WHERE type='table' AND name='Patient_Index'"));
}

TEST_F(PatientUtilityDialog, GeneratePatientsMakesAsManyAsTheCountSays)
{
    // An empty count makes no patients, yet the query prints 0, which takes an existing
    // Patient_Index table.
    click(CPatientUtilityDlg::kGeneratePatientsId, CPatientUtilityDlg::kPatientCountId, L"");
    EXPECT_EQ("0\n", sqlite("SELECT count(*) FROM Patient_Index"));
    click(CPatientUtilityDlg::kGeneratePatientsId, CPatientUtilityDlg::kPatientCountId, L"5");
    EXPECT_EQ("5\n", sqlite("SELECT count(*) FROM Patient_Index"));
    // Rows alone would not prove that the patients were saved, so folders holding a patient.xml
    // are counted too.
    int folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / "patients"))
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "patient.xml"))
            ++folders;
    EXPECT_EQ(5, folders);
}

TEST_F(PatientUtilityDialog, ExecuteSqlRunsOneStatementAndSaysHowItWent)
{
    click(CPatientUtilityDlg::kCreateLutId);
    // The third text holds two statements and must run neither: had its DELETE run, the P1 row
    // from the first case would be missing at the end. The fourth matches no row, which still
    // counts as done.
    const struct {
        const wchar_t* statement;
        bool done;
    } cases[] = {
        {L"INSERT INTO Patient_Index (pid,source,lastexamtype) VALUES ('P1','/p','')", true},
        {L"INSERT INTO Nowhere VALUES (1)", false},
        {L"DELETE FROM Patient_Index; DROP TABLE Patient_Index", false},
        {L"DELETE FROM Patient_Index WHERE pid='nobody'; -- a comment stays one statement", true},
    };
    for (const auto& c : cases) {
        // Each statement must raise exactly one box, so those of the previous case are dropped
        // first.
        boxes.clear();
        click(CPatientUtilityDlg::kExecuteSqlId, CPatientUtilityDlg::kStatementId, c.statement);
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(boxes[0].text, c.done ? L"Statement done." : L"Statement failed.");
        EXPECT_EQ(boxes[0].type & MB_ICONMASK, c.done ? MB_ICONINFORMATION : MB_ICONWARNING);
    }
    EXPECT_EQ("P1\n", sqlite("SELECT pid FROM Patient_Index")) << "the failed texts ran nothing";
}

} // namespace
