/*
 * Drives the operators dialog as a user would and checks what it shows and what it leaves in the
 * operators file. A test writes the operators and protocol suites first, then run opens the
 * dialog, carries out the steps inside its modal loop and closes it with OK or Cancel. Values from
 * the controls are copied out during the steps, since the dialog is gone once run returns. The
 * stored result is read from the file itself with a separate XML reader. Message boxes are
 * answered by the fixture, so no test waits for a user.
 */
#include "PatientStoreFixture.h"
#include "WithoutWriteRights.h"
#include "XmlLintReader.h"

#include "Patient/COperatorsDlg.h"
#include "commonui/utilsOrvena.h"
#include "foundation/KvzTString.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/MessageBox.h"
#include "platformgui/QtTestApp.h"

#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

// One key and its text per line. The tests compare the no-protocol entry and the delete question
// word for word, so a change here has to be made there too.
constexpr const char* kOperatorTexts = "patient.operatorsdlg.title=Operators\n"
                                       "patient.operatorsdlg.noprotocolselection=(No Protocol)\n"
                                       "patient.operatorsdlg.deleteoperator=Delete the operator?\n"
                                       "patient.operatorsdlg.listcol.id=ID\n"
                                       "patient.operatorsdlg.listcol.name=Name\n"
                                       "patient.operatorsdlg.listcol.email=E-Mail\n"
                                       "patient.operatorsdlg.listcol.protocol=Protocol\n";

// The operators dialog over a user-settings folder of the test, protocol
// suites for the console types, the texts and the message boxes answered.
class OperatorsDialog : public PatientStoreTest {
protected:
    // The base fixture comes first because the scratch folder is used right after it. Texts,
    // protocol path, console type and answerer are settings shared by the whole process, so they
    // must be in place before a dialog is built.
    void SetUp() override
    {
        PatientStoreTest::SetUp();
        qtTestApp();
        KvzTString::loadStringTable(scratch.write("strings.txt", kOperatorTexts));
        kvzPath::setPath(kvzPath::Protocols, scratch.wide(L"/protocols/"));
        previousConsole = utilsOrvena::GetConsoleType();
        utilsOrvena::SetConsoleType(eConsoleQuarro);
        // The handler reads answer when a question comes up, not when it is installed, so a test
        // can switch from No to Yes between two clicks. It holds a pointer to this fixture and
        // must not outlive it.
        previousAnswerer = platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& r) {
            questions.push_back(r.text);
            return answer;
        });
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp. The answerer goes first, because it points into
        // the fixture that is about to be destroyed.
        platform::gui::setMessageBoxAnswerer(previousAnswerer);
        utilsOrvena::SetConsoleType(previousConsole);
        kvzPath::setPath(kvzPath::Protocols, L"");
        KvzTString::unloadStringTable();
        PatientStoreTest::TearDown();
    }

    // A protocol suite in its folder, for the console types named.
    void suite(const std::string& folder, const std::string& name, EConsoleType console)
    {
        // The console name is narrowed character by character, which keeps the text intact only
        // for ASCII names.
        const std::wstring wide = utilsOrvena::MapConsoleName(console);
        scratch.write("protocols/" + folder + "/protocols.xml",
                      "<protocols><protocol name=\"" + name + "\" consoleVersion=\"" +
                          std::string(wide.begin(), wide.end()) + "\"/></protocols>");
    }
    std::wstring operatorsFile() const { return scratch.wide(L"/user/operators.xml"); }
    void writeOperators(const std::string& body) const { scratch.write("user/operators.xml", "<operators>" + body + "</operators>"); }

    // Runs the dialog, lets steps drive it and closes it with the button.
    int run(const std::function<void(COperatorsDlg&)>& steps, UINT close = IDOK)
    {
        COperatorsDlg dialog;
        // The timer fires once DoModal runs its event loop, so the steps meet a dialog that is
        // already set up. The closing click follows in the same callback. Without it DoModal would
        // not return.
        QTimer::singleShot(0, [&] {
            steps(dialog);
            dialog.SendMessage(WM_COMMAND, MAKEWPARAM(close, BN_CLICKED), 0);
        });
        return dialog.DoModal();
    }
    static void type(COperatorsDlg& dialog, UINT field, const std::wstring& text)
    {
        dialog.GetDlgItem(static_cast<int>(field))->SetWindowText(text);
    }
    static void click(COperatorsDlg& dialog, UINT button)
    {
        // The message goes to the dialog, which handles it before SendMessage returns, so the next
        // line of a test already sees the effect.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    }
    static bool enabled(COperatorsDlg& dialog, UINT id) { return dialog.GetDlgItem(static_cast<int>(id))->IsWindowEnabled(); }
    // The rows from top to bottom for one column: 0 is the id, 1 the name, 2 the e-mail and 3 the
    // protocol.
    static std::vector<std::wstring> column(COperatorsDlg& dialog, int sub)
    {
        std::vector<std::wstring> texts;
        for (int row = 0; row < dialog.m_list.GetItemCount(); ++row)
            texts.push_back(dialog.m_list.GetItemText(row, sub));
        return texts;
    }
    // Attributes found by the path come back in file order, each with a space in front, which is
    // why the expected texts begin with one.
    std::string stored(const std::string& xpath) const { return xmllintAt(scratch.path() / "user/operators.xml", xpath); }

    EConsoleType previousConsole = eConsoleUnknown;
    platform::gui::MessageBoxAnswerer previousAnswerer;
    std::vector<std::wstring> questions;
    int answer = IDYES;
};

TEST_F(OperatorsDialog, TheListShowsTheFileBackwardsAndOkWritesItSo)
{
    // No suite exists in this test, yet Women is still shown and written back: a protocol name
    // from the file survives even if it isn't on offer.
    writeOperators(R"(<operator id="A" name="Ann" email="a@x"/><operator id="B" name="Bob" email="b@x" protocol="Women"/>)"
                   R"(<operator id="C" name="Cid" email="c@x"/>)");
    std::vector<std::wstring> ids, protocols;
    EXPECT_EQ(IDOK, run([&](COperatorsDlg& dialog) {
        ids = column(dialog, 0);
        protocols = column(dialog, 3);
    }));
    EXPECT_EQ((std::vector<std::wstring>{L"C", L"B", L"A"}), ids);
    EXPECT_EQ((std::vector<std::wstring>{L"(No Protocol)", L"Women", L"(No Protocol)"}), protocols);
    // OK writes the rows as they stand in the list, so A, B, C becomes C, B, A in the file, and
    // opening and confirming once more would turn it round again.
    EXPECT_EQ(" id=\"C\" id=\"B\" id=\"A\"", stored("//operator/@id"));
    EXPECT_EQ(" protocol=\"Women\"", stored("//operator/@protocol")) << "the no-protocol text is not stored";
}

TEST_F(OperatorsDialog, AddEditNeedsAllThreeFieldsAndReplacesARowOfTheSameId)
{
    suite("Women", "Women", eConsoleQuarro);
    suite("Cardio", "Cardiac", eConsoleQuarro);
    writeOperators(R"(<operator id="ann" name="Ann" email="a@x"/>)");
    std::vector<bool> addable;
    std::vector<std::wstring> ids, names, protocols;
    run([&](COperatorsDlg& dialog) {
        // The button's state is noted with no field filled and then after each of the three. Only
        // the last may be true.
        addable.push_back(enabled(dialog, COperatorsDlg::kAddEditId));
        type(dialog, COperatorsDlg::kIdId, L"ann");
        addable.push_back(enabled(dialog, COperatorsDlg::kAddEditId));
        type(dialog, COperatorsDlg::kNameId, L"Ann Lee");
        addable.push_back(enabled(dialog, COperatorsDlg::kAddEditId));
        type(dialog, COperatorsDlg::kEmailId, L"lee@x");
        addable.push_back(enabled(dialog, COperatorsDlg::kAddEditId));
        // Entry 0 is the no-protocol text, followed by Cardiac and Women, so 2 picks Women.
        dialog.m_protocols.SetCurSel(2);
        click(dialog, COperatorsDlg::kAddEditId);
        // Only the id is typed anew. Name, e-mail and protocol keep their values after the first
        // click, so the second operator gets the same ones. It goes in as a new row at the top,
        // while ann's row was replaced in place.
        type(dialog, COperatorsDlg::kIdId, L"ANN");
        click(dialog, COperatorsDlg::kAddEditId);
        ids = column(dialog, 0);
        names = column(dialog, 1);
        protocols = column(dialog, 3);
    });
    EXPECT_EQ((std::vector<bool>{false, false, false, true}), addable);
    EXPECT_EQ((std::vector<std::wstring>{L"ANN", L"ann"}), ids) << "ids differing in case are two operators";
    EXPECT_EQ((std::vector<std::wstring>{L"Ann Lee", L"Ann Lee"}), names);
    EXPECT_EQ(L"Women", protocols[1]);
    const std::string women = (scratch.path() / "protocols/Women").string();
    // What is stored as the path is the suite's folder, not its protocols.xml.
    EXPECT_EQ(" protocolPath=\"" + women + "\" protocolPath=\"" + women + "\"", stored("//operator/@protocolPath"));
}

TEST_F(OperatorsDialog, OnlyTheConsolesSuitesAreOfferedAndPathed)
{
    suite("Women", "Women", eConsoleQuarro);
    // This suite belongs to another console type than the one set up, so it is left out of the
    // choice: the two entries are the no-protocol text and Women.
    suite("Men", "Men", eConsoleTellun);
    writeOperators(R"(<operator id="a" name="A" email="a@x" protocol="Women"/>)"
                   R"(<operator id="b" name="B" email="b@x" protocol="Men"/>)");
    int entries = 0;
    bool choosable = true;
    std::wstring shown;
    run([&](COperatorsDlg& dialog) {
        entries = dialog.m_protocols.GetCount();
        choosable = enabled(dialog, COperatorsDlg::kProtocolId);
        shown = dialog.m_protocols.GetLBText(dialog.m_protocols.GetCurSel());
    });
    EXPECT_EQ(2, entries);
    EXPECT_FALSE(choosable) << "one suite leaves nothing to choose";
    EXPECT_EQ(L"(No Protocol)", shown);
    // Operator b keeps the name Men although that suite isn't offered, but gets no path. Only a
    // protocol found among the offered suites is given one.
    EXPECT_EQ(" protocol=\"Men\" protocol=\"Women\"", stored("//operator/@protocol"));
    EXPECT_EQ(" protocolPath=\"" + (scratch.path() / "protocols/Women").string() + "\"",
              stored("//operator/@protocolPath"));
}

TEST_F(OperatorsDialog, SelectingARowShowsItAndFindsItsProtocol)
{
    suite("Women", "Women", eConsoleQuarro);
    suite("Womb", "Womb Scan", eConsoleQuarro);
    writeOperators(R"(<operator id="a" name="A" email="a@x" protocol="wom"/><operator id="b" name="B" email="b@x" protocol="Gone"/>)"
                   R"(<operator id="c" name="C" email="c@x"/>)");
    std::vector<int> selections;
    std::vector<std::wstring> fields;
    bool removable = true;
    run([&](COperatorsDlg& dialog) {
        removable = enabled(dialog, COperatorsDlg::kDeleteId);
        // The list is in reverse file order, so rows 2, 1, 0 are a, b and c. The loop ends on c,
        // whose values the fields must then show.
        for (int row : {2, 1, 0}) {
            dialog.m_list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            selections.push_back(dialog.m_protocols.GetCurSel());
        }
        fields.push_back(dialog.GetDlgItem(COperatorsDlg::kIdId)->GetWindowText());
        fields.push_back(dialog.GetDlgItem(COperatorsDlg::kNameId)->GetWindowText());
        fields.push_back(dialog.GetDlgItem(COperatorsDlg::kEmailId)->GetWindowText());
        fields.push_back(enabled(dialog, COperatorsDlg::kDeleteId) ? L"deletable" : L"");
    }, IDCANCEL);
    EXPECT_FALSE(removable) << "nothing selected yet";
    // "wom" finds the first suite after the no-protocol entry; "Gone" none;
    // the no-protocol text comes round to entry 0.
    ASSERT_EQ(3u, selections.size());
    // Both suites begin with "Wom" regardless of case, so either entry is accepted and only the
    // no-protocol entry or no match would fail.
    EXPECT_GE(selections[0], 1);
    EXPECT_EQ(-1, selections[1]);
    EXPECT_EQ(0, selections[2]);
    EXPECT_EQ((std::vector<std::wstring>{L"c", L"C", L"c@x", L"deletable"}), fields);
}

TEST_F(OperatorsDialog, ADeletedRowComesBackAfterCancel)
{
    writeOperators(R"(<operator id="a" name="A" email="a@x"/><operator id="b" name="B" email="b@x"/>)");
    const std::string before = readFileBytes(scratch.path() / "user/operators.xml");
    int rows = 0;
    answer = IDNO;
    EXPECT_EQ(IDCANCEL, run([&](COperatorsDlg& dialog) {
        // The row is selected once for both clicks, so the answer No must leave the selection as
        // well as the row.
        dialog.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        click(dialog, COperatorsDlg::kDeleteId);
        rows = dialog.m_list.GetItemCount();
        answer = IDYES;
        click(dialog, COperatorsDlg::kDeleteId);
        // Both counts go into one number: 2 rows after No and 1 after Yes make 21.
        rows = rows * 10 + dialog.m_list.GetItemCount();
    }, IDCANCEL));
    EXPECT_EQ(21, rows) << "No keeps the row, Yes removes it";
    EXPECT_EQ((std::vector<std::wstring>{L"Delete the operator?", L"Delete the operator?"}), questions);
    // The deletion lived only in the list. Cancel leaves the file unchanged to the byte.
    EXPECT_EQ(before, readFileBytes(scratch.path() / "user/operators.xml"));
}

TEST_F(OperatorsDialog, AMissingFileShowsNoOperatorsAndOkCreatesIt)
{
    int rows = -1;
    run([&](COperatorsDlg& dialog) {
        // rows starts at -1, so the expected 0 proves that the steps ran and found an empty list.
        rows = dialog.m_list.GetItemCount();
        type(dialog, COperatorsDlg::kIdId, L"new");
        type(dialog, COperatorsDlg::kNameId, L"New");
        type(dialog, COperatorsDlg::kEmailId, L"n@x");
        click(dialog, COperatorsDlg::kAddEditId);
    });
    EXPECT_EQ(0, rows);
    EXPECT_EQ(" id=\"new\"", stored("//operator/@id"));
}

TEST_F(OperatorsDialog, AFailedSaveKeepsTheEarlierList)
{
    writeOperators(R"(<operator id="a" name="A" email="a@x"/>)");
    // The modes let other users enter the folder and read the file but not write to it, so a save
    // without write rights has something to reach and fails at the writing.
    const std::filesystem::path file = scratch.path() / "user/operators.xml";
    ::chmod(scratch.path().c_str(), 0755);
    ::chmod(file.c_str(), 0644);
    const std::string before = readFileBytes(file);
    const int saved = saveWithoutWriteRights(file.parent_path(), [] {
        // SaveOperators is static and takes the rows directly, so no dialog is needed. Its list
        // differs from the stored one, which would make even a partial write show in the
        // comparison.
        return COperatorsDlg::SaveOperators({{L"b", L"B", L"b@x", L""}});
    });
    EXPECT_EQ(1, saved) << "the save answers false";
    EXPECT_EQ(before, readFileBytes(file));
}

} // namespace
