/*
 * These tests open the worklist dialog on real widgets, drive it with simulated keys, clicks and
 * resizes, and check its list, its layout and the patient and study records it leaves behind. The
 * fixture can put a three-item source in place of the exam-sharing one, and it answers message
 * boxes from a queue. Since DoModal blocks, each test passes its steps as a callback that runs
 * inside the dialog's event loop, and reads the results from the dialog object afterwards.
 * Settings written to the profile before the dialog opens decide which source and panel it gets.
 */
#include "IndexFixture.h"

#include "Patient/CTolvaneSearchDlg.h"
#include "Patient/CTolvaneWorklistProvider.h"
#include "Patient/CWorklistDlg.h"
#include "commonui/utilsOrvena.h"
#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "platform/gui/InputMessages.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/sysutil.h"

#include <QImage>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// A worklist source of three items, each with its records in a folder of
// its own; it notes how it is asked to sort.
class SmallWorklist : public IWorklistProvider {
public:
    struct Item {
        std::vector<std::wstring> cells;
        std::wstring folder;
    };

    // Only notes the request and leaves the items in place, so row n stays item n and the tests
    // can go on addressing rows by item number after a sort.
    int Sort(int column, int ascending) override
    {
        sorts.emplace_back(column, ascending);
        return 1;
    }
    int Find(int, const std::wstring&, int) override { return -1; }
    int GetCount() const override { return static_cast<int>(items.size()); }
    // Any row or column out of range gives an empty value. The limit of 8 matches the eight cells
    // useSmallWorklist puts in each item; the inner index is unchecked, so an item with fewer
    // cells would be read past its end.
    IndexValue GetValue(int row, const IndexValue& column) const override
    {
        if (row < 0 || row >= GetCount() || column.integer() < 0 || column.integer() >= 8)
            return {};
        return items[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column.integer())];
    }
    int IsProcessing() const override { return 0; }
    // Loads both records from the item's own folder, so they carry the path of the file they came
    // from, which the tests compare. Unlike GetValue, a bad row throws here, because at() checks
    // the index.
    void FillRecords(int row, CEntity& patient, CEntity& study, int) const override
    {
        const std::wstring& folder = items.at(static_cast<std::size_t>(row)).folder;
        patient.Load((folder + L"/_patient.xml").c_str(), 0);
        study.Load((folder + L"/_study.xml").c_str(), 0);
    }
    std::wstring GetFieldName(unsigned) const override { return {}; }
    int GetFieldOrdinal(const std::wstring&) const override { return -1; }
    int Query(const CEntity&) override { return 0; }
    void OnStudyEnded(const CEntity&, const CEntity&) override {}
    // The items never change by themselves; the count lets a test see how often the dialog asked,
    // and the notice goes out as it would after a real reload.
    void Refresh() override
    {
        ++refreshes;
        NotifyConsumers(-1);
    }
    std::wstring GetName() override { return L"Small"; }
    // The same number under which useSmallWorklist registers this source.
    int GetType() override { return 2; }

    std::vector<Item> items;
    std::vector<std::pair<int, int>> sorts;
    int refreshes = 0;
};

// The registration takes a plain function, which can't capture the fixture, so the source is held
// in this function-local static. It is null until useSmallWorklist fills it, and TearDown empties
// it again.
std::shared_ptr<SmallWorklist>& smallWorklist()
{
    static std::shared_ptr<SmallWorklist> worklist;
    return worklist;
}

std::shared_ptr<IWorklistProvider> getSmallWorklist()
{
    return smallWorklist();
}

// The dialog, knowing whether it ended through OK.
class WorklistDialog : public CWorklistDlg {
public:
    // Lets runDialog tell a dialog that already ended through OK from one it still has to cancel.
    bool confirmed = false;

protected:
    // The flag is set before the base class ends the dialog, so it is already true when control
    // comes back to the callback in runDialog.
    void OnOK() override
    {
        confirmed = true;
        CWorklistDlg::OnOK();
    }
};

class WorklistDialogTest : public IndexTest {
protected:
    void SetUp() override
    {
        IndexTest::SetUp();
        // Each box's text is recorded and the next queued answer is taken from the front; an empty
        // queue means No. With answers = {IDYES} the first box gets Yes and any further one gets
        // No. No box waits for a user, which would hang the test.
        platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            questions.push_back(request.text);
            if (answers.empty())
                return IDNO;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
    }
    void TearDown() override
    {
        // The answerer captures this fixture, so it has to go before the fixture does. The
        // registration under 2 is then put back for later tests, and the small source is released
        // before the base class tears down.
        platform::gui::setMessageBoxAnswerer(nullptr);
        RegisterWorklistSource(
            2, []() -> std::shared_ptr<IWorklistProvider> { return GetTolvaneWorklistProvider(); },
            &ReleaseTolvaneWorklistProvider);
        smallWorklist().reset();
        IndexTest::TearDown();
    }

    // The small source in place of the exam-sharing one; the exam-sharing
    // panel stands above it and is answered No.
    SmallWorklist& useSmallWorklist()
    {
        // With this setting on, the worklist type is 2, the number the small source is registered
        // under below.
        sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableExamSharing", 1);
        smallWorklist() = std::make_shared<SmallWorklist>();
        for (int i = 0; i < 3; ++i) {
            const std::wstring n = std::to_wstring(i);
            const std::wstring folder = scratch.wide(L"/items/" + n);
            CEntity patient(L"patient");
            patient.SetValue(L"MasterID", CEntityValue(L"W" + n));
            patient.Save((folder + L"/_patient.xml").c_str());
            CEntity study(L"study");
            study.SetValue(L"accession", CEntityValue(L"AC" + n));
            study.Save((folder + L"/_study.xml").c_str());
            // The position in this list is the data column. Item 1 gets W1, AC1, Last1, First1,
            // OB, 2013-03-01, inst1 and Proc1 as columns 0 to 7. The dialog shows seven columns,
            // and its column 6 shows data column 7.
            smallWorklist()->items.push_back(
                {{L"W" + n, L"AC" + n, L"Last" + n, L"First" + n, L"OB", L"2013-03-0" + n, L"inst" + n, L"Proc" + n},
                 folder});
        }
        RegisterWorklistSource(2, &getSmallWorklist, nullptr);
        return *smallWorklist();
    }

    // Runs the dialog, calls whileOpen once it shows and returns how it
    // ended; unless whileOpen confirmed it, it is cancelled.
    int runDialog(WorklistDialog& dialog, const std::function<void(CWorklistDlg&)>& whileOpen)
    {
        // The timer must be set before DoModal, which blocks; with a delay of 0 it fires as soon
        // as the dialog's event loop runs. A failed ASSERT in whileOpen returns from that callback
        // only, so the dialog is still cancelled here and the test can't hang.
        QTimer::singleShot(0, [&] {
            whileOpen(dialog);
            if (!dialog.confirmed)
                dialog.EndDialog(IDCANCEL);
        });
        return dialog.DoModal();
    }

    static CRect placeOf(const CWnd* window)
    {
        return window ? window->GetWindowPlacementRect() : CRect();
    }
    // A point inside the row in the list's own coordinates: 20 pixels from the left edge, halfway
    // down. A row from 40 to 60 is hit at y = 50.
    static QPoint rowPoint(CWorklistDlg& dialog, int row)
    {
        CRect cell;
        dialog.m_list.GetItemRect(row, &cell, LVIR_BOUNDS);
        return QPoint(cell.left + 20, (cell.top + cell.bottom) / 2);
    }
    // A missing OK button counts as disabled.
    static bool okEnabled(CWorklistDlg& dialog)
    {
        CWnd* ok = dialog.GetDlgItem(IDOK);
        return ok && ok->IsWindowEnabled();
    }

    std::deque<int> answers;
    // Holds every question put, including those answered No by default.
    std::vector<std::wstring> questions;
};

// The places of the dialog's parts, in its client coordinates.
struct WorklistLayout {
    CRect client;
    CRect panel;
    CRect group;
    CRect list;
    CRect ok;
    CRect cancel;

    // Takes a snapshot, so a new object is needed after each resize. The panel is looked up by id,
    // which finds either the placeholder or the real panel that replaced it. The parts must exist,
    // as the pointers are used unchecked.
    explicit WorklistLayout(CWorklistDlg& dialog)
    {
        dialog.GetClientRect(&client);
        panel = dialog.GetDlgItem(CWorklistDlg::kPanelId)->GetWindowPlacementRect();
        group = dialog.GetDlgItem(CWorklistDlg::kGroupBoxId)->GetWindowPlacementRect();
        list = dialog.m_list.GetWindowPlacementRect();
        ok = dialog.GetDlgItem(IDOK)->GetWindowPlacementRect();
        cancel = dialog.GetDlgItem(IDCANCEL)->GetWindowPlacementRect();
    }
};

// The five rules hold between the layout of the dialog as it opened and
// the one it has now.
void expectWorklistRules(const WorklistLayout& before, const WorklistLayout& now)
{
    // The growth of the client area; negative when it shrinks. Going from 800 x 600 to 900 x 700
    // gives 100 and 100: right edges move by 100, the list's bottom moves by 100 and the buttons
    // move by both.
    const int dx = now.client.Width() - before.client.Width();
    const int dy = now.client.Height() - before.client.Height();
    EXPECT_EQ(before.panel.left, now.panel.left);
    EXPECT_EQ(before.panel.top, now.panel.top);
    EXPECT_EQ(before.panel.right + dx, now.panel.right);
    EXPECT_EQ(before.panel.Height(), now.panel.Height());
    EXPECT_EQ(before.group.TopLeft(), now.group.TopLeft());
    EXPECT_EQ(before.group.right + dx, now.group.right);
    // Measured from the panel's bottom, not with dy: extra height goes to the list alone, and the
    // group box keeps wrapping the panel.
    EXPECT_EQ(before.group.bottom - before.panel.bottom, now.group.bottom - now.panel.bottom);
    EXPECT_EQ(before.list.left, now.list.left);
    EXPECT_EQ(before.list.top - before.panel.bottom, now.list.top - now.panel.bottom);
    EXPECT_EQ(before.list.right + dx, now.list.right);
    EXPECT_EQ(before.list.bottom + dy, now.list.bottom);
    // Both buttons keep their size and their distance from the bottom right corner.
    for (const auto& [was, is] : {std::pair{before.ok, now.ok}, std::pair{before.cancel, now.cancel}}) {
        EXPECT_EQ(was.Size(), is.Size());
        EXPECT_EQ(was.TopLeft() + CPoint(dx, dy), is.TopLeft());
    }
}

} // namespace

TEST_F(WorklistDialogTest, WithoutASourceTheListIsEmptyThePlaceholderStaysAndOkFillsNothing)
{
    WorklistDialog dialog;
    CRect placeholder;
    std::wstring placeholderClass;
    const int result = runDialog(dialog, [&](CWorklistDlg& d) {
        EXPECT_EQ(L"WORKLIST SEARCH", d.m_titleLabel.GetWindowText());
        EXPECT_EQ(0, d.m_list.GetItemCount());
        EXPECT_EQ(nullptr, d.m_list.GetProvider());
        CWnd* slot = d.GetDlgItem(CWorklistDlg::kPanelId);
        ASSERT_NE(nullptr, slot);
        placeholderClass = slot->GetClassName();
        placeholder = slot->GetWindowPlacementRect();
        // Only the height, 106 - 38 = 68 dialog units, is compared, since the placeholder's width
        // follows that of the dialog.
        EXPECT_EQ(d.MapDialogRect(CRect(13, 38, 13 + 441, 38 + 68)).Height(), placeholder.Height());
        EXPECT_FALSE(okEnabled(d));
        // The dialog covers the system's dialog area, one pixel more on
        // every side.
        CRect window;
        d.GetWindowRect(&window);
        const CRect area = utilsOrvena::CalculateDialogRect();
        EXPECT_EQ(CRect(area.left - 1, area.top - 1, area.right + 1, area.bottom + 1), window);
        // The button is disabled, so the command is sent straight to the dialog. It must still end
        // with IDOK and leave both records empty.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(L"Static", placeholderClass);
    EXPECT_EQ(L"patient", dialog.m_patient.GetNodeName());
    EXPECT_EQ(0, dialog.m_patient.CountChildElements());
    EXPECT_EQ(0, dialog.m_study.CountChildElements());
    EXPECT_TRUE(questions.empty());
}

TEST_F(WorklistDialogTest, OkWaitsForAClickAndADoubleClickTakesTheItemsRecords)
{
    SmallWorklist& source = useSmallWorklist();
    WorklistDialog dialog;
    const int result = runDialog(dialog, [&](CWorklistDlg& d) {
        ASSERT_EQ(3, d.m_list.GetItemCount());
        EXPECT_EQ(1, source.refreshes);
        EXPECT_EQ(L"Last1", d.m_list.GetItemText(1, 2));
        EXPECT_EQ(L"Proc1", d.m_list.GetItemText(1, 6)) << "the last column shows data column 7";
        EXPECT_FALSE(okEnabled(d));
        d.m_list.SetFocus();
        // With nothing selected, Down selects row 0, which shows that the selection alone is not
        // what enables OK.
        QTest::keyClick(d.m_list.widget(), Qt::Key_Down);
        EXPECT_EQ(0, d.m_list.GetSelectedItem());
        EXPECT_FALSE(okEnabled(d)) << "a keyboard selection does not enable OK";
        QTest::mouseClick(d.m_list.widget(), Qt::LeftButton, Qt::NoModifier, rowPoint(d, 1));
        EXPECT_EQ(1, d.m_list.GetSelectedItem());
        EXPECT_TRUE(okEnabled(d));
        // Row 1 is selected at this point, so getting the records of item 2 proves that the
        // double-clicked row is the one taken. The double click also confirms the dialog, so
        // runDialog doesn't cancel it.
        QTest::mouseDClick(d.m_list.widget(), Qt::LeftButton, Qt::NoModifier, rowPoint(d, 2));
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(L"W2", dialog.m_patient.GetValueString(L"MasterID", L""));
    EXPECT_EQ(L"AC2", dialog.m_study.GetValueString(L"accession", L""));
    EXPECT_EQ(scratch.wide(L"/items/2/_study.xml"), dialog.m_study.GetPath());
    // Comparing the whole vector also proves that the question came only once. No answer was
    // queued, so it was answered No.
    EXPECT_EQ(std::vector<std::wstring>{L"Check for new worklist? This will replace all old worklist items.\n"
                                        L"Do you want to continue?"},
              questions);

    WorklistDialog again;
    EXPECT_EQ(IDOK, runDialog(again, [&](CWorklistDlg& d) {
                  ASSERT_EQ(3, d.m_list.GetItemCount());
                  CRect last;
                  d.m_list.GetItemRect(2, &last, LVIR_BOUNDS);
                  // Aims 30 pixels below the last row, where the list is empty. The dialog still
                  // ends with IDOK.
                  QTest::mouseDClick(d.m_list.widget(), Qt::LeftButton, Qt::NoModifier,
                                     QPoint(last.left + 20, last.bottom + 30));
              }));
    EXPECT_EQ(0, again.m_patient.CountChildElements()) << "a double click on empty space fills nothing";
    EXPECT_EQ(0, again.m_study.CountChildElements());
    // An empty path shows that no record file was loaded at all.
    EXPECT_EQ(L"", again.m_patient.GetPath());
}

TEST_F(WorklistDialogTest, TheColumnsSortOnTheDateFirstAndKeepTheOperatorsSortWidthsAndOrder)
{
    SmallWorklist& source = useSmallWorklist();
    WorklistDialog first;
    runDialog(first, [&](CWorklistDlg& d) {
        ASSERT_EQ(7, d.m_list.GetHeaderCtrl()->GetItemCount());
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(100, d.m_list.GetColumnWidth(i));
            EXPECT_EQ(LVCFMT_LEFT, d.m_list.GetColumnFormat(i));
        }
        HDITEMW heading;
        wchar_t text[80] = {};
        // The mask selects what GetItem fetches; the text goes into the caller's buffer, whose
        // size must be given along with it.
        heading.mask = HDI_TEXT;
        heading.pszText = text;
        heading.cchTextMax = 80;
        ASSERT_TRUE(d.m_list.GetHeaderCtrl()->GetItem(6, &heading));
        EXPECT_EQ(L"[!patient.worklist.column.procdesc!]", std::wstring(text));
        // Column 5 holds the date. With no stored choice, the list starts on it in descending
        // order.
        EXPECT_EQ(5, d.m_list.GetSortColumn(false));
        EXPECT_EQ(0, d.m_list.IsSortAscending());
        EXPECT_EQ(CSortHeaderCtrl::kDescendingImage, d.m_list.GetSortHeader().GetSortImage(5));
        EXPECT_TRUE(source.sorts.empty()) << "the source is not asked to sort on opening";
        // The operator sorts on last name, widens the first name and drags
        // the exam type to the front.
        CRect lastName;
        d.m_list.GetSortHeader().GetItemRect(2, &lastName);
        QTest::mouseClick(d.m_list.GetSortHeader().widget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(lastName.left + 10, lastName.top + 5));
        d.m_list.SetColumnWidth(3, 140);
        HDITEMW order;
        // This changes only the place on screen: the exam type moves to the far left but keeps
        // index 4, by which the second dialog asks for it below.
        order.mask = HDI_ORDER;
        order.iOrder = 0;
        d.m_list.GetHeaderCtrl()->SetItem(4, &order);
    });
    // The single click asked the source exactly once, for column 2 ascending.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{2, 1}}), source.sorts);
    // The default of -1 would show up here if the dialog had stored nothing.
    EXPECT_EQ(2, sysutil::GetProfileIntW(Patient::kSettingsSection, L"WorklistColumn", -1));
    EXPECT_EQ(1, sysutil::GetProfileIntW(Patient::kSettingsSection, L"WorklistDirection", -1));

    // A new dialog object, so whatever it shows of the first one's sort, width and order must have
    // been stored in between.
    WorklistDialog second;
    runDialog(second, [&](CWorklistDlg& d) {
        EXPECT_EQ(2, d.m_list.GetSortColumn(false));
        EXPECT_EQ(1, d.m_list.IsSortAscending());
        EXPECT_EQ(CSortHeaderCtrl::kAscendingImage, d.m_list.GetSortHeader().GetSortImage(2));
        EXPECT_EQ(-1, d.m_list.GetSortHeader().GetSortImage(5));
        EXPECT_EQ(140, d.m_list.GetColumnWidth(3));
        HDITEMW order;
        order.mask = HDI_ORDER;
        ASSERT_TRUE(d.m_list.GetHeaderCtrl()->GetItem(4, &order));
        EXPECT_EQ(0, order.iOrder);
    });
}

TEST_F(WorklistDialogTest, TheExamSharingPanelTakesThePlaceholdersPlaceAndTheRowsFillTheRecords)
{
    const auto shadow = scratch.path() / "shadow";
    std::filesystem::create_directories(shadow);
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before a dialog reads it. The two exams give the name in different ways: one as a whole, the
    // other in two parts.
    std::ofstream(shadow / "Schedule.xml")
        << "<?xml version=\"1.0\"?>\n<worklist>"
           "<exam Patient_ID='T1' Patient_Name='Doe, Jane' Accession_ID='AC1' Exam_Type='OB'/>"
           "<exam Patient_ID='T2' Patient_LastName='Roe' Patient_FirstName='Ann' Accession_ID='AC2'/>"
           "</worklist>\n";
    sysutil::WriteProfileStringW(Patient::kSettingsSection, L"ShadowPath", platform::fromUtf8(shadow.string()).c_str());
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableExamSharing", 1);

    // Where the parts stand without a panel, in the same dialog area.
    std::unique_ptr<WorklistLayout> plain;
    // Sharing is switched off for one dialog, so the placeholder stays and gives the measures to
    // compare with.
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableExamSharing", 0);
    WorklistDialog without;
    runDialog(without, [&](CWorklistDlg& d) { plain = std::make_unique<WorklistLayout>(d); });
    ASSERT_TRUE(plain);
    sysutil::WriteProfileInt(Patient::kSettingsSection, L"EnableExamSharing", 1);

    // Yes to the question whether to check for a new worklist; without it the default would be No.
    answers = {IDYES};
    WorklistDialog dialog;
    const int result = runDialog(dialog, [&](CWorklistDlg& d) {
        // The cast also gives null if the id still belongs to the plain placeholder.
        auto* panel = dynamic_cast<CTolvaneSearchDlg*>(d.GetDlgItem(CWorklistDlg::kPanelId));
        ASSERT_NE(nullptr, panel) << "the panel answers to the placeholder's id";
        EXPECT_TRUE(panel->IsWindowVisible());
        const WorklistLayout opened(d);
        // Each window converts its own dialog units, 12 for the panel and 68 for the slot. At 2
        // pixels a unit that is 24 - 136 = -112: the group box's bottom and the list's top move up
        // by 112, while the list's bottom stays.
        const int panelHeight = panel->MapDialogRect(CRect(0, 0, 187, 12)).Height();
        const int slotHeight = d.MapDialogRect(CRect(13, 38, 13 + 441, 38 + 68)).Height();
        const int difference = panelHeight - slotHeight;
        ASSERT_LT(difference, 0);
        EXPECT_EQ(panelHeight, opened.panel.Height());
        EXPECT_EQ(plain->panel.TopLeft(), opened.panel.TopLeft());
        EXPECT_EQ(plain->panel.Width(), opened.panel.Width());
        EXPECT_EQ(plain->group.top, opened.group.top);
        EXPECT_EQ(plain->group.bottom + difference, opened.group.bottom);
        EXPECT_EQ(plain->list.top + difference, opened.list.top);
        EXPECT_EQ(plain->list.bottom, opened.list.bottom);
        // In the placeholder's z-order place: above the group box, below
        // the buttons and the list.
        const std::vector<CWnd*> children = d.GetChildren();
        // The place in the child list, where a smaller number means nearer the top.
        const auto at = [&](const CWnd* w) { return std::find(children.begin(), children.end(), w) - children.begin(); };
        EXPECT_EQ(at(d.GetDlgItem(CWorklistDlg::kGroupBoxId)) - 1, at(panel));
        EXPECT_LT(at(&d.m_list), at(panel));
        EXPECT_EQ(1, std::count_if(children.begin(), children.end(), [](const CWnd* w) {
                      return static_cast<int>(w->GetDlgCtrlID()) == CWorklistDlg::kPanelId;
                  })) << "the placeholder is gone";

        // The panel's Search button is drawn in the dialog where it stands.
        CWnd* search = panel->GetDlgItem(CTolvaneSearchDlg::kSearchButton);
        ASSERT_NE(nullptr, search);
        CRect button = search->GetWindowPlacementRect();
        // The button's place is relative to the panel; adding the panel's corner turns it into
        // dialog coordinates, which the picture uses.
        button.OffsetRect(opened.panel.left, opened.panel.top);
        const QImage picture = d.widget()->grab().toImage();
        // Counts the dark pixels within the button. A handful could be an edge, so more than 10
        // are asked for.
        int ink = 0;
        for (int y = button.top; y < button.bottom; ++y)
            for (int x = button.left; x < button.right; ++x)
                ink += qGray(picture.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(ink, 10) << "the caption's ink";

        // The rows arrive while events are processed, so the loop has to run until both are there.
        ASSERT_TRUE(runQtUntil([&] { return d.m_list.GetItemCount() == 2; }));
        d.MoveWindow(0, 0, 900, 700);
        expectWorklistRules(opened, WorklistLayout(d));
        // Compared with the opening layout again, not with the larger one, so errors that add up
        // over several resizes would show.
        d.MoveWindow(0, 0, 700, 500);
        expectWorklistRules(opened, WorklistLayout(d));

        // The row order is left open, so the row is found by its patient id; -1 means it is
        // missing.
        int row = -1;
        for (int i = 0; i < 2; ++i)
            if (d.m_list.GetItemText(i, 0) == L"T2")
                row = i;
        ASSERT_GE(row, 0);
        QTest::mouseDClick(d.m_list.widget(), Qt::LeftButton, Qt::NoModifier, rowPoint(d, row));
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(1u, questions.size());
    EXPECT_EQ(L"T2", dialog.m_patient.GetValueString(L"MasterID", L""));
    EXPECT_EQ(L"Roe", dialog.m_patient.GetValueString(L"LastName", L""));
    // Only the file names are checked, as the folder of an item is not fixed by this test.
    EXPECT_NE(std::wstring::npos, dialog.m_patient.GetPath().find(L"_patient.xml"));
    EXPECT_NE(std::wstring::npos, dialog.m_study.GetPath().find(L"_study.xml"));
}
