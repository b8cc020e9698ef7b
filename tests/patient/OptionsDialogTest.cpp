#include "PatientStoreFixture.h"
#include "XmlLintReader.h"
#include "../presets/ChangeSetReceiver.h"

#include "Patient/COptionsDlg.h"
#include "Patient/CPatientVariableCollection.h"
#include "Patient/PatientExports.h"
#include "commonui/utilsOrvena.h"
#include "foundation/KvzTString.h"
#include "platform/NetworkShares.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/MessageBox.h"
#include "platformgui/QtTestApp.h"
#include "sysutil/sysutil.h"

#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kOptionsSection = Patient::kSettingsSection;

// The shares of the computer as a test sees them: whether "PatientInfo" is
// there, and every call made.
class RecordingShares : public platform::NetworkShares {
public:
    bool present = false;
    std::vector<std::wstring> calls;
    platform::FolderShare added;

    bool exists(const std::wstring& name) override
    {
        calls.push_back(L"exists " + name);
        return present;
    }
    bool add(const platform::FolderShare& share) override
    {
        calls.push_back(L"add " + share.name);
        added = share;
        return true;
    }
    bool remove(const std::wstring& name) override
    {
        calls.push_back(L"delete " + name);
        return true;
    }
};

class OptionsDialog : public PatientStoreTest {
protected:
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        qtTestApp();
        texts("Unknown");
        shares = std::make_shared<RecordingShares>();
        previousShares = platform::setNetworkShares(shares);
        previousAnswerer = platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& r) {
            boxes.push_back(r.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        utilsOrvena::DevMode = false;
        receiver.reset();
        platform::gui::setMessageBoxAnswerer(previousAnswerer);
        platform::setNetworkShares(previousShares);
        KvzTString::unloadStringTable();
        kvzPath::setPath(kvzPath::PresetRoot, L"");
        PatientStoreTest::TearDown();
    }
    void texts(const std::string& unknownSex)
    {
        KvzTString::loadStringTable(scratch.write("strings.txt", "patient.settingsdlg.title=Patient Settings\n"
                                                                 "patient.createpatientdlg.unknownsex=" +
                                                                     unknownSex + "\n"));
    }

    // Runs the dialog, lets steps drive it and closes it with the button.
    int run(const std::function<void(COptionsDlg&)>& steps, UINT close = IDOK)
    {
        COptionsDlg dialog;
        QTimer::singleShot(0, [&] {
            steps(dialog);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(close, BN_CLICKED), 0);
        });
        return dialog.DoModal();
    }
    // Clicks the text of an item's line (a category's line for -1).
    static void pick(COptionsDlg& dialog, const wchar_t* category, int position)
    {
        const int line = dialog.m_fields.GetCategoryIndex(category) + 1 + position;
        dialog.m_fields.SetTopIndex(line);
        CRect r;
        dialog.m_fields.GetItemRect(line, &r);
        QTest::mouseClick(dialog.m_fields.widget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(r.left + 60, (r.top + r.bottom) / 2));
        ASSERT_EQ(line, dialog.m_fields.GetCurSel());
    }
    static void type(COptionsDlg& dialog, UINT field, const std::wstring& text)
    {
        dialog.GetDlgItem(static_cast<int>(field))->SetWindowText(text);
    }
    static void click(COptionsDlg& dialog, UINT button)
    {
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }
    static bool enabled(COptionsDlg& dialog, UINT id) { return dialog.GetDlgItem(static_cast<int>(id))->IsWindowEnabled(); }
    static bool visible(COptionsDlg& dialog, UINT id) { return dialog.GetDlgItem(static_cast<int>(id))->IsWindowVisible(); }
    static std::vector<std::wstring> values(COptionsDlg& dialog)
    {
        std::vector<std::wstring> all;
        for (int index = 0; index < dialog.m_values.GetCount(); ++index)
            all.push_back(dialog.m_values.GetText(index));
        return all;
    }
    static int setting(const wchar_t* name) { return sysutil::GetProfileIntW(kOptionsSection, name, -77); }
    std::filesystem::path listsFile() const { return scratch.path() / "patients/examinfo_lists.xml"; }
    void writeLists(const std::string& body) const
    {
        scratch.write("patients/examinfo_lists.xml", "<examinfo_lists>" + body + "</examinfo_lists>");
    }
    std::string stored(const std::string& xpath) const { return xmllintAt(listsFile(), xpath); }

    // The patient variables with the two display switches, and a window
    // that takes their change sets.
    void makeCollection()
    {
        scratch.write("presets/patient.lst.xml", R"(<list><variables>
  <variable id="show patient id" type="boolean"/><variable id="show patient info" type="boolean"/>
</variables></list>)");
        scratch.write("presets/patient.set.xml", R"(<values><variables>
  <variable id="show patient id" value="true"/><variable id="show patient info" value="true"/>
</variables></values>)");
        kvzPath::setPath(kvzPath::PresetRoot, scratch.wide(L"/presets/"));
        Patient::SetCollection(std::make_unique<CPatientVariableCollection>());
        collection = Patient::GetCollection();
        receiver = std::make_unique<ChangeSetReceiver>();
    }

    std::shared_ptr<RecordingShares> shares;
    std::shared_ptr<platform::NetworkShares> previousShares;
    platform::gui::MessageBoxAnswerer previousAnswerer;
    std::vector<std::wstring> boxes;
    CPatientVariableCollection* collection = nullptr;
    std::unique_ptr<ChangeSetReceiver> receiver;
};

} // namespace

TEST_F(OptionsDialog, TheFieldsAreCheckedByTheirSwitchesAndOkWritesEverySetting)
{
    sysutil::WriteProfileInt(kOptionsSection, L"Enable_Last Name", 0);
    sysutil::WriteProfileInt(kOptionsSection, L"Enable_BBT", 1);
    sysutil::WriteProfileInt(kOptionsSection, L"HidePatientInfo", 0);
    makeCollection();
    ASSERT_TRUE(collection->GetBooleanVariable("show patient id", false));
    std::vector<std::wstring> categories;
    std::vector<int> checks;
    std::wstring title;
    int lines = 0;
    EXPECT_EQ(IDOK, run([&](COptionsDlg& dialog) {
        title = dialog.m_title.str();
        for (const wchar_t* category : {L"Patient", L"OB Application", L"Exam"})
            if (dialog.m_fields.IsExpanded(category))
                categories.push_back(dialog.m_fields.GetCategoryName(dialog.m_fields.GetCategoryIndex(category), true));
        for (const auto& [category, position] : std::vector<std::pair<const wchar_t*, int>>{
                 {L"Patient", 0}, {L"Patient", 1}, {L"Patient", 7}, {L"OB Application", 0}, {L"Exam", 4}})
            checks.push_back(dialog.m_fields.GetItemCheck(category, position));
        lines = dialog.m_fields.GetCount();
        dialog.m_fields.SetItemCheck(L"Patient", 7, 1);
        dialog.m_fields.SetItemCheck(L"Exam", 0, 0);
        dialog.CheckRadioButton(COptionsDlg::kShowPatientIdId, COptionsDlg::kShowAccessionId,
                                COptionsDlg::kShowAccessionId);
        for (UINT box : {COptionsDlg::kHideInfoId, COptionsDlg::kCapitalizeId, COptionsDlg::kWorksheetReviewId})
            dialog.CheckDlgButton(static_cast<int>(box), BST_CHECKED);
        dialog.CheckDlgButton(COptionsDlg::kUnassignedExamId, BST_UNCHECKED);
        dialog.CheckDlgButton(COptionsDlg::kLastOperatorId, BST_UNCHECKED);
    }));
    EXPECT_EQ(L"Patient Settings", title);
    EXPECT_EQ((std::vector<std::wstring>{L"Patient", L"OB Application", L"Exam"}), categories) << "all expanded";
    EXPECT_EQ(20, lines);
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 0}), checks);

    const struct {
        const wchar_t* name;
        int value;
    } written[] = {
        {L"Enable_Last Name", 0},         {L"Enable_First Name", 1},      {L"Enable_Insurance #", 1},
        {L"Enable_BBT", 1},               {L"Enable_Attending Physician", 0}, {L"Enable_Custom 4", 0},
        {L"ShowPatientID", 0},            {L"UseDefaultPatient", 0},      {L"HidePatientInfo", 1},
        {L"AlwaysCapslock", 1},           {L"ForceWorksheetReview", 1},   {L"DefaultToLastSelectedSex", 0},
        {L"DefaultToLastSelectedOperatorId", 0}, {L"LastSelectedSexIndex", 3},
    };
    for (const auto& w : written)
        EXPECT_EQ(w.value, setting(w.name)) << std::string(w.name, w.name + std::wcslen(w.name));

    // The information bar follows at once.
    EXPECT_FALSE(collection->GetBooleanVariable("show patient id", true));
    receiver->drain();
    ASSERT_FALSE(receiver->sets().empty());
    EXPECT_EQ(1u, receiver->sets().back().count("show patient id"));
    EXPECT_TRUE(std::filesystem::exists(listsFile())) << "OK makes the lists file";
}

TEST_F(OptionsDialog, ACustomTitleIsWrittenWhenItsFieldIsLeftAndTheListsOnlyAtOk)
{
    writeLists(R"(<custom2 mandatory="1"><item value="x"/></custom2>)");
    const std::string before = readFileBytes(listsFile());
    std::vector<bool> titleOpen;
    std::wstring shownTitle;
    bool mandatory = false;
    EXPECT_EQ(IDCANCEL, run(
                            [&](COptionsDlg& dialog) {
                                pick(dialog, L"Exam", 5);
                                titleOpen.push_back(enabled(dialog, COptionsDlg::kTitleId));
                                shownTitle = dialog.GetDlgItem(COptionsDlg::kTitleId)->GetWindowText();
                                mandatory = dialog.IsDlgButtonChecked(COptionsDlg::kMandatoryId) == BST_CHECKED;
                                type(dialog, COptionsDlg::kTitleId, L"Referrer");
                                dialog.CheckDlgButton(COptionsDlg::kMandatoryId, BST_UNCHECKED);
                                pick(dialog, L"Patient", 0);
                                titleOpen.push_back(enabled(dialog, COptionsDlg::kTitleId));
                            },
                            IDCANCEL));
    EXPECT_EQ(L"Custom 2", shownTitle) << "the item text stands for a title never set";
    EXPECT_TRUE(mandatory);
    EXPECT_EQ((std::vector<bool>{true, false}), titleOpen);
    EXPECT_EQ(L"Referrer", sysutil::GetProfileStringW(kOptionsSection, L"Title_Custom 2", L""));
    EXPECT_EQ(before, readFileBytes(listsFile())) << "Cancel drops the lists changed in memory";
    EXPECT_EQ(-77, setting(L"Enable_Custom 2"));

    run([&](COptionsDlg& dialog) {
        pick(dialog, L"Exam", 5);
        shownTitle = dialog.GetDlgItem(COptionsDlg::kTitleId)->GetWindowText();
        dialog.CheckDlgButton(COptionsDlg::kMandatoryId, BST_UNCHECKED);
    });
    EXPECT_EQ(L"Referrer", shownTitle);
    EXPECT_EQ(" mandatory=\"0\"", stored("/examinfo_lists/custom2/@mandatory"));
    EXPECT_EQ(" value=\"x\"", stored("/examinfo_lists/custom2/item/@value"));
}

TEST_F(OptionsDialog, ValuesAreAddedOnceEachAndDeletedIgnoringCaseFromTheSecondEntry)
{
    std::vector<std::vector<std::wstring>> seen;
    std::wstring editAfterAdd;
    run([&](COptionsDlg& dialog) {
        pick(dialog, L"Exam", 0);
        type(dialog, COptionsDlg::kValueId, L"Dr A");
        click(dialog, COptionsDlg::kAddId);
        editAfterAdd = dialog.GetDlgItem(COptionsDlg::kValueId)->GetWindowText();
        type(dialog, COptionsDlg::kValueId, L"Dr A");
        QTest::keyClick(dialog.GetDlgItem(COptionsDlg::kValueId)->widget(), Qt::Key_Return);
        type(dialog, COptionsDlg::kValueId, L"dr a");
        QTest::keyClick(dialog.GetDlgItem(COptionsDlg::kValueId)->widget(), Qt::Key_Return);
        type(dialog, COptionsDlg::kValueId, L"Carol");
        QTest::keyClick(dialog.GetDlgItem(COptionsDlg::kValueId)->widget(), Qt::Key_Return);
        seen.push_back(values(dialog));
        // "dr a" selected: the search from the second entry meets "Dr A" first.
        dialog.m_values.SetSel(2, true);
        click(dialog, COptionsDlg::kDeleteId);
        seen.push_back(values(dialog));
    });
    EXPECT_EQ(L"", editAfterAdd);
    ASSERT_EQ(2u, seen.size()) << "Enter in the value edit adds and leaves the dialog open";
    EXPECT_EQ((std::vector<std::wstring>{L"Carol", L"Dr A", L"dr a"}), seen[0]);
    EXPECT_EQ((std::vector<std::wstring>{L"Carol", L"dr a"}), seen[1]);
    EXPECT_EQ(" value=\"Carol\" value=\"dr a\"", stored("/examinfo_lists/diagnosing_physician/item/@value"));
    EXPECT_EQ(" mandatory=\"0\"", stored("/examinfo_lists/diagnosing_physician/@mandatory"));
}

TEST_F(OptionsDialog, ACategoryLineClosesTheFieldControlsAndOperatorTypesStay)
{
    writeLists(R"(<operator_id mandatory="1"><item value="op1" type="Sonographer"/><item value="op2"/></operator_id>)");
    std::vector<std::wstring> shownValues;
    std::vector<bool> open;
    int valuesOnCategory = -1;
    run([&](COptionsDlg& dialog) {
        pick(dialog, L"Exam", 2);
        shownValues = values(dialog);
        pick(dialog, L"Exam", -1);
        valuesOnCategory = dialog.m_values.GetCount();
        for (UINT id : {COptionsDlg::kValueId, COptionsDlg::kValuesId, COptionsDlg::kAddId, COptionsDlg::kDeleteId,
                        COptionsDlg::kMandatoryId, COptionsDlg::kTitleId})
            open.push_back(enabled(dialog, id));
    });
    EXPECT_EQ((std::vector<std::wstring>{L"op1", L"op2"}), shownValues);
    EXPECT_EQ(0, valuesOnCategory);
    EXPECT_EQ(std::vector<bool>(6, false), open);
    EXPECT_EQ(" type=\"Sonographer\"", stored("//operator_id/item/@type")) << "the patient dialog's operator types stay";
    EXPECT_EQ(" value=\"op1\" value=\"op2\"", stored("//operator_id/item/@value"));
    EXPECT_EQ("1", stored("count(//operator_id)"));
}

TEST_F(OptionsDialog, WithoutAStoredOrUnknownSexTheComboShowsNoneAndOkWritesNone)
{
    texts("Unbekannt");
    int selection = 0;
    std::wstring unknownText;
    std::vector<bool> comboOpen;
    run([&](COptionsDlg& dialog) {
        auto* sex = dynamic_cast<CComboBox*>(dialog.GetDlgItem(COptionsDlg::kSexId));
        ASSERT_NE(nullptr, sex);
        selection = sex->GetCurSel();
        unknownText = sex->GetLBText(3);
        comboOpen.push_back(enabled(dialog, COptionsDlg::kSexId));
        dialog.CheckRadioButton(COptionsDlg::kLastSexId, COptionsDlg::kDefaultSexId, COptionsDlg::kLastSexId);
        click(dialog, COptionsDlg::kLastSexId);
        comboOpen.push_back(enabled(dialog, COptionsDlg::kSexId));
    });
    EXPECT_EQ(-1, selection);
    EXPECT_EQ(L"Unknown", unknownText);
    EXPECT_EQ((std::vector<bool>{true, false}), comboOpen);
    EXPECT_EQ(-77, setting(L"LastSelectedSexIndex"));
    EXPECT_EQ(1, setting(L"DefaultToLastSelectedSex"));
}

TEST_F(OptionsDialog, DeveloperButtonsTheRepairAndTheShareAskedAtOpeningAndAppliedAtOk)
{
    CPatientLUT::getInstance();
    CPatientLUT::destroyInstance();
    struct stat before {};
    ASSERT_EQ(0, ::stat((scratch.path() / "patients/index.mdb").c_str(), &before));

    std::vector<bool> shown;
    for (bool developer : {false, true}) {
        utilsOrvena::DevMode = developer;
        shares->present = developer;
        shares->calls.clear();
        run([&](COptionsDlg& dialog) {
            shown.push_back(visible(dialog, COptionsDlg::kUtilityId));
            shown.push_back(visible(dialog, COptionsDlg::kImportId));
            shown.push_back(enabled(dialog, COptionsDlg::kImportId));
            shown.push_back(visible(dialog, COptionsDlg::kArchiveSystemsId) && enabled(dialog, COptionsDlg::kArchiveSystemsId));
            shown.push_back(visible(dialog, COptionsDlg::kShareId) || enabled(dialog, COptionsDlg::kShareId));
            if (developer)
                click(dialog, COptionsDlg::kRepairId);
        });
        const std::wstring applied = developer ? L"add PatientInfo" : L"delete PatientInfo";
        EXPECT_EQ((std::vector<std::wstring>{L"exists PatientInfo", applied}), shares->calls);
    }
    EXPECT_EQ((std::vector<bool>{false, false, false, true, false, true, true, false, true, false}), shown);
    EXPECT_EQ(L"PatientInfo", shares->added.name);
    EXPECT_EQ(utilsOrvena::GetPatientRootPath().str(), shares->added.path);
    EXPECT_EQ(L"Contains patient information related to ultrasound examinations.", shares->added.remark);
    EXPECT_EQ(100, shares->added.maxUses);
    EXPECT_FALSE(shares->added.guestAccess) << "signed-in users only";

    struct stat after {};
    ASSERT_EQ(0, ::stat((scratch.path() / "patients/index.mdb").c_str(), &after));
    EXPECT_NE(before.st_ino, after.st_ino) << "the repair wrote the index anew";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(OptionsDialog, TheHostsCallRunsTheDialog)
{
    QTimer::singleShot(0, [] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (CWnd* dialog = CWnd::FromWidget(window); dialog && dynamic_cast<COptionsDlg*>(dialog))
                dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    ShowPatientOptions();
    EXPECT_TRUE(std::filesystem::exists(listsFile()));
    EXPECT_EQ(1, setting(L"ShowPatientID"));
}
