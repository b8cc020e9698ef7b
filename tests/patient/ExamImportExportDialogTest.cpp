/*
 * Runs the import and export dialog modally and operates it as an operator would, then checks its
 * lists, exam tree and boxes. The run helper starts DoModal and calls the test's steps from a
 * timer inside it; the static helpers find controls by id and turn choices, clicks and check marks
 * into the events or messages the dialog handles. Mounts and the folder to be browsed are set
 * through the base fixture. A change of mounts while the dialog is open is followed by a tick,
 * after which the lists are checked.
 */
#include "ExamTransferFixture.h"

#include "Patient/CExamImExPort.h"
#include "commonui/utilsOrvena.h"
#include "platform/gui/CTreeCtrl.h"
#include "platform/gui/ComboBoxMessages.h"
#include "platform/gui/GuiMessages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTimer>

#include <fstream>
#include <functional>

namespace {

namespace fs = std::filesystem;

using D = CExamImExPort;

class ExamImportExportDialog : public ExamTransferTest {
protected:
    // Runs the dialog and calls whileOpen once it shows.
    void run(const std::function<void(CExamImExPort&)>& whileOpen, CStarDiscBurn* burner = nullptr)
    {
        CExamImExPort dialog;
        dialog.m_burner = burner;
        // Queued before DoModal, which blocks until EndDialog. A failed ASSERT in whileOpen leaves
        // just that lambda, so the dialog is still closed and the test does not hang.
        QTimer::singleShot(0, [&] {
            whileOpen(dialog);
            dialog.EndDialog(IDOK);
        });
        dialog.DoModal();
        changed = dialog.m_changed;
    }
    static QComboBox* combo(CExamImExPort& dialog, UINT id)
    {
        return qobject_cast<QComboBox*>(dialog.GetDlgItem(static_cast<int>(id))->widget());
    }
    static std::vector<std::wstring> texts(CExamImExPort& dialog, UINT id)
    {
        std::vector<std::wstring> found;
        QComboBox* box = combo(dialog, id);
        for (int i = 0; i < box->count(); ++i)
            found.push_back(box->itemText(i).toStdWString());
        return found;
    }
    static int selected(CExamImExPort& dialog, UINT id) { return combo(dialog, id)->currentIndex(); }
    // As the operator picks the entry.
    static void choose(CExamImExPort& dialog, UINT id, int index)
    {
        QComboBox* box = combo(dialog, id);
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for choices by the user, so it
        // is emitted by hand. It also goes out when the index was already selected.
        Q_EMIT box->activated(index);
    }
    static CTreeCtrl& tree(CExamImExPort& dialog)
    {
        return *dynamic_cast<CTreeCtrl*>(dialog.GetDlgItem(static_cast<int>(D::kTreeId)));
    }
    static std::vector<std::wstring> children(CExamImExPort& dialog, HTREEITEM parent)
    {
        CTreeCtrl& t = tree(dialog);
        std::vector<std::wstring> found;
        HTREEITEM item = parent ? t.GetChildItem(parent) : t.GetRootItem();
        for (; item; item = t.GetNextSiblingItem(item))
            found.push_back(t.GetItemText(item));
        return found;
    }
    // As a click on the item's check box.
    static void check(CExamImExPort& dialog, HTREEITEM item, bool on = true)
    {
        tree(dialog).SetCheck(item, on);
        // Tells the dialog about the new mark; wParam is 1 for an item with children and 0 for a
        // leaf.
        dialog.SendMessage(D::kCheckStateMessage, tree(dialog).ItemHasChildren(item) ? 1 : 0,
                           reinterpret_cast<LPARAM>(item));
    }
    static void click(CExamImExPort& dialog, UINT id)
    {
        qobject_cast<QAbstractButton*>(dialog.GetDlgItem(static_cast<int>(id))->widget())->click();
    }
    static bool checked(CExamImExPort& dialog, UINT id)
    {
        return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(static_cast<int>(id))->widget())->isChecked();
    }
    // Delivers the drive timer's message at once, so no test waits for the real interval.
    static void tick(CExamImExPort& dialog) { dialog.SendMessage(WM_TIMER, D::kDriveTimerId, 0); }

    int changed = 0;
};

TEST_F(ExamImportExportDialog, WithoutMediaTheListsHoldTheLocalAndBrowseEntries)
{
    run([&](CExamImExPort& dialog) {
        const std::vector<std::wstring> entries{L"Local Patient Data", L"Browse for folder ..."};
        EXPECT_EQ(entries, texts(dialog, D::kSourceId));
        EXPECT_EQ(entries, texts(dialog, D::kDestinationId));
        EXPECT_EQ(0, selected(dialog, D::kSourceId));
        EXPECT_EQ(1, selected(dialog, D::kDestinationId));
        EXPECT_EQ(L"Export", dialog.GetDlgItem(static_cast<int>(D::kRunId))->GetWindowText());
    });
}

TEST_F(ExamImportExportDialog, LocalDestinationOpensTheStickAsSource)
{
    setMounts(true, false);
    localPatient(L"P1", L"Doe", L"Jane", {{COleDateTime(2013, 3, 7, 9, 0, 0), L"Abdomen"}});
    run([&](CExamImExPort& dialog) {
        // The stick adds one entry between local data and the browse entry, at index 1.
        ASSERT_EQ(3u, texts(dialog, D::kSourceId).size());
        EXPECT_EQ((std::vector<std::wstring>{L"Doe, Jane  :P1"}), children(dialog, nullptr));
        // Local data was the source until now. Making it the destination moves the source to entry
        // 1, the stick, and the button changes to Import.
        choose(dialog, D::kDestinationId, 0);
        EXPECT_EQ(1, selected(dialog, D::kSourceId));
        EXPECT_EQ(L"Import", dialog.GetDlgItem(static_cast<int>(D::kRunId))->GetWindowText());
        // The stick had no PatientInfo: an empty index is made there.
        EXPECT_TRUE(fs::is_regular_file(platform::toPath(stick() + L"PatientInfo/ExportIndex.mdb")));
        EXPECT_TRUE(children(dialog, nullptr).empty());
        EXPECT_FALSE(dialog.GetDlgItem(static_cast<int>(D::kDeleteAllId))->widget()->isEnabled());
    });
}

TEST_F(ExamImportExportDialog, MonthsSortByMonthFirstAndChecksSpread)
{
    // Jane has an exam in each of two months and Rick one in December, so that patients and months
    // group them differently.
    localPatient(L"P1", L"Doe", L"Jane",
                 {{COleDateTime(2014, 1, 10, 9, 0, 0), L"Abdomen"}, {COleDateTime(2013, 12, 3, 9, 0, 0), L"Generic"}});
    localPatient(L"P2", L"Roe", L"Rick", {{COleDateTime(2013, 12, 4, 9, 0, 0), L"Generic"}});
    run([&](CExamImExPort& dialog) {
        CTreeCtrl& t = tree(dialog);
        HTREEITEM jane = t.GetRootItem();
        EXPECT_EQ(2u, children(dialog, jane).size());
        check(dialog, jane);
        for (HTREEITEM exam = t.GetChildItem(jane); exam; exam = t.GetNextSiblingItem(exam))
            EXPECT_TRUE(t.GetCheck(exam));

        click(dialog, D::kDateId);
        // Ordered by month number before year: January 2014 comes ahead of December 2013, though
        // it is later.
        EXPECT_EQ((std::vector<std::wstring>{L"01-2014", L"12-2013"}), children(dialog, nullptr));
        HTREEITEM december = t.GetNextSiblingItem(t.GetRootItem());
        EXPECT_EQ((std::vector<std::wstring>{L"Doe, Jane  :P1", L"Roe, Rick  :P2"}), children(dialog, december));
        HTREEITEM rick = t.GetNextSiblingItem(t.GetChildItem(december));
        HTREEITEM exam = t.GetChildItem(rick);
        // The other direction: checking one exam marks its patient and the month above.
        check(dialog, exam);
        EXPECT_TRUE(t.GetCheck(rick));
        EXPECT_TRUE(t.GetCheck(december));

        // Back to patients: every exam stays, no mark does.
        click(dialog, D::kPatientId);
        ASSERT_EQ(2u, children(dialog, nullptr).size());
        EXPECT_EQ(2u, children(dialog, t.GetRootItem()).size());
        for (HTREEITEM item = t.GetRootItem(); item; item = t.GetNextSiblingItem(item))
            EXPECT_FALSE(t.GetCheck(item));
    });
}

TEST_F(ExamImportExportDialog, DevelopmentModeMakesForeignFoldersImportable)
{
    setMounts(true, false);
    fs::create_directories(platform::toPath(stick() + L"PatientInfo/Foreign/misc"));
    // The folder holds an image but no patient.xml, so the names are empty in the label and the
    // folder name serves as the id.
    std::ofstream(platform::toPath(stick() + L"PatientInfo/Foreign/misc/a.png")) << "png";
    utilsOrvena::DevMode = true;
    run([&](CExamImExPort& dialog) {
        choose(dialog, D::kSourceId, 1);
        const std::vector<std::wstring> patients = children(dialog, nullptr);
        ASSERT_EQ(1u, patients.size());
        EXPECT_EQ(L",   :Foreign", patients[0]);
        EXPECT_EQ(1u, children(dialog, tree(dialog).GetRootItem()).size());
    });
    // The switch is static and outlives the dialog, so it is put back for the tests that follow.
    utilsOrvena::DevMode = false;
    // The medium stays as it was; the working copy is in the Temp folder.
    EXPECT_FALSE(fs::exists(platform::toPath(stick() + L"PatientInfo/Foreign/patient.xml")));
    EXPECT_TRUE(fs::exists(scratch.path() / "temp/PatientInfo/Foreign/patient.xml"));
}

TEST_F(ExamImportExportDialog, RemovedStickSendsTheSelectionBack)
{
    setMounts(true, false);
    run([&](CExamImExPort& dialog) {
        choose(dialog, D::kSourceId, 1);
        EXPECT_EQ(0, selected(dialog, D::kDestinationId));
        setMounts(false, false);
        tick(dialog);
        // Without the stick the source falls back to local data, and the destination, which held
        // local data, moves to the browse entry.
        EXPECT_EQ(2u, texts(dialog, D::kSourceId).size());
        EXPECT_EQ(0, selected(dialog, D::kSourceId));
        EXPECT_EQ(1, selected(dialog, D::kDestinationId));

        setMounts(true, false);
        tick(dialog);
        ASSERT_EQ(3u, texts(dialog, D::kDestinationId).size());
        choose(dialog, D::kDestinationId, 1);
        setMounts(false, false);
        tick(dialog);
        // The index stays 1 although the stick's entry is gone and the browse entry has moved up
        // into its place, so the text is compared as well.
        EXPECT_EQ(1, selected(dialog, D::kDestinationId));
        EXPECT_EQ(L"Browse for folder ...", texts(dialog, D::kDestinationId)[1]);
        EXPECT_EQ(1, browsed);
    });
}

TEST_F(ExamImportExportDialog, DeleteBoxesExcludeEachOther)
{
    setMounts(true, false);
    run([&](CExamImExPort& dialog) {
        choose(dialog, D::kDestinationId, 1);
        click(dialog, D::kDeleteAllId);
        EXPECT_TRUE(checked(dialog, D::kDeleteAllId));
        // Both orders are tried: the second box clears the first, then the first clears the
        // second.
        click(dialog, D::kDeleteExamsId);
        EXPECT_TRUE(checked(dialog, D::kDeleteExamsId));
        EXPECT_FALSE(checked(dialog, D::kDeleteAllId));
        click(dialog, D::kDeleteAllId);
        EXPECT_FALSE(checked(dialog, D::kDeleteExamsId));
    });
}

TEST_F(ExamImportExportDialog, BrowsedFolderIsOfferedWithItsPath)
{
    const std::wstring folder = scratch.wide(L"/browsed");
    chosenFolder = folder;
    run([&](CExamImExPort& dialog) {
        // Browse is already selected at the start, so the activated signal emitted by choose is
        // what asks for the folder.
        choose(dialog, D::kDestinationId, 1);
        // The path is shown with a slash added, and just in the list where it was browsed.
        EXPECT_EQ(L"Browse for folder (" + folder + L"/) ...", texts(dialog, D::kDestinationId)[1]);
        EXPECT_EQ(L"Browse for folder ...", texts(dialog, D::kSourceId)[1]);
    });
}

} // namespace
