/*
 * Runs the custom measurement dialog modally and checks how its name, tool, item, unit and
 * precision boxes turn into a tag and a display text, and how a tag turns back into them. Each
 * test queues its act, calls DoModal(), and then checks the return code and the results left in
 * the dialog object. Control states are read inside the act, while the dialog is open, and carried
 * out in locals where they are checked later.
 */
#include "MmtDialogRig.h"

#include "Measurements/CMeasurementFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// The rig is a protected base, so test bodies can call its helpers without a qualifier, and each
// test gets a fresh scratch folder and string table.
class MmtDialog : public ::testing::Test, protected MmtDialogRig {};

// The tool names of the factory among those, in order.
std::vector<std::wstring> namedOf(const std::map<eMmtType, CString>& all, const std::vector<std::wstring>& wanted)
{
    std::vector<std::wstring> names;
    // A wanted name that the factory does not offer is dropped here, so the expected list gets
    // shorter instead of holding an unknown name.
    for (const auto& [type, name] : all)
        if (std::find(wanted.begin(), wanted.end(), name.str()) != wanted.end())
            names.push_back(name.str());
    // The map runs in the order of eMmtType, while the result is compared with a tool box listed
    // by name.
    std::sort(names.begin(), names.end());
    return names;
}

// With several fields missing, the name outranks the tool, then come item, unit and precision. The
// act empties everything and fills one field per press, so each tip shows the next rank.
TEST_F(MmtDialog, AnIncompleteFieldNamesTheLastMissingOneInTheCheckOrder)
{
    CMmtDlg dialog;
    std::vector<std::wstring> tips;
    POINT stem{};
    RECT unitBox{};
    whenOpen([&](CMmtDlg& d) {
        press(d, IDOK);
        tips.push_back(tip(d));
        d.m_precisionBox.SetCurSel(-1);
        d.m_unitBox.ResetContent();
        d.m_itemBox.ResetContent();
        d.m_toolBox.SetCurSel(-1);
        press(d, IDOK);
        tips.push_back(tip(d));
        type(d, L"Kidney");
        // Typing runs the dialog's own handling of a new name, which can fill these boxes, so they
        // are cleared after type() and not before.
        d.m_toolBox.SetCurSel(-1);
        d.m_itemBox.ResetContent();
        d.m_unitBox.ResetContent();
        d.m_precisionBox.SetCurSel(-1);
        press(d, IDOK);
        tips.push_back(tip(d));
        // Set without a notification, unlike choose(), so the item, unit and precision stay empty
        // for the next press.
        d.m_toolBox.SetCurSel(0);
        press(d, IDOK);
        tips.push_back(tip(d));
        // AddString() returns the index where the entry landed, so the selection is right in a
        // sorted box too.
        d.m_itemBox.SetCurSel(d.m_itemBox.AddString(L"DST"));
        press(d, IDOK);
        tips.push_back(tip(d));
        // Read while the tip still asks for the unit; the next press brings up the tip for the
        // precision.
        stem = d.GetToolTipWindow()->stemPoint();
        d.m_unitBox.GetWindowRect(&unitBox);
        d.m_unitBox.SetCurSel(d.m_unitBox.AddString(L"mm"));
        press(d, IDOK);
        tips.push_back(tip(d));
        EXPECT_EQ(d.GetToolTipWindow()->title(), L"Incomplete");
        EXPECT_EQ(d.GetToolTipWindow()->icon(), CToolTipProvider::eIconWarning);
        press(d, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(tips, (std::vector<std::wstring>{L"Type a name", L"Type a name", L"Choose a tool", L"Choose an item",
                                                 L"Choose a unit", L"Choose a precision"}));
    EXPECT_EQ(stem.x, unitBox.right);
    EXPECT_EQ(stem.y, unitBox.bottom);
    EXPECT_TRUE(dialog.m_tag.IsEmpty());
}

// Choosing the listed name fills the tool, item and unit, leaving only the precision to choose.
// Precision 2 gives "_.__mm", with one underscore per decimal, and precision 0 gives "_mm" without
// the point.
TEST_F(MmtDialog, AListedNameGivesItsTagAndPattern)
{
    struct Case {
        const wchar_t* precision;
        const wchar_t* tag;
        const wchar_t* display;
    };
    const Case cases[] = {
        {L"2", L"_MMT[BPD.21.DST.mm.2.0.1]", L"[BPD] _.__mm"},
        {L"0", L"_MMT[BPD.21.DST.mm.0.0.1]", L"[BPD] _mm"},
    };
    for (const Case& c : cases) {
        CMmtDlg dialog;
        bool showGA = false;
        whenOpen([&](CMmtDlg& d) {
            choose(d, d.m_nameBox, L"BPD");
            showGA = d.IsDlgButtonChecked(static_cast<int>(CMmtDlg::kShowGACheckId)) == BST_CHECKED;
            EXPECT_EQ(selected(d.m_toolBox), L"B Distance");
            EXPECT_EQ(selected(d.m_itemBox), L"DST");
            EXPECT_EQ(selected(d.m_unitBox), L"mm");
            choose(d, d.m_precisionBox, c.precision);
            press(d, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(showGA);
        EXPECT_EQ(dialog.m_tag.str(), c.tag);
        EXPECT_EQ(dialog.m_displayText.str(), c.display);
    }
}

// The "%s" would be altered if the name were ever used as a format string. The tag keeps the name
// unchanged, while the display text shows an underscore for its digit 1.
TEST_F(MmtDialog, ATypedNameGoesIntoTheTextAsItStands)
{
    CMmtDlg dialog;
    whenOpen([&](CMmtDlg& d) {
        type(d, L"Cyst 1 %s");
        choose(d, d.m_toolBox, L"B Distance");
        choose(d, d.m_precisionBox, L"1");
        press(d, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_tag.str(), L"_MMT[Cyst 1 %s.21.DST.mm.1.0.0]");
    EXPECT_EQ(dialog.m_displayText.str(), L"[Cyst _ %s] _._mm");
}

TEST_F(MmtDialog, ATagOpensTheDialogOnItsFieldsAndDeleteEmptiesIt)
{
    CMmtDlg dialog;
    // The tag has to be in place before DoModal(), as the dialog fills its boxes from it on
    // opening.
    dialog.m_tag = L"_MMT[Kidney.21.DST.cm.1.0.0]";
    std::vector<std::wstring> shown;
    whenOpen([&](CMmtDlg& d) {
        shown = {d.m_nameBox.GetWindowText(), selected(d.m_toolBox), selected(d.m_itemBox), selected(d.m_unitBox),
                 selected(d.m_precisionBox)};
        EXPECT_TRUE(d.GetDlgItem(IDOK)->IsWindowEnabled());
        press(d, CMmtDlg::kDeleteId);
    });
    EXPECT_EQ(dialog.DoModal(), CMmtDlg::kDeleted);
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Kidney", L"B Distance", L"DST", L"cm", L"1"}));
    EXPECT_TRUE(dialog.m_tag.IsEmpty());
    EXPECT_TRUE(dialog.m_displayText.IsEmpty());
}

TEST_F(MmtDialog, TheNameListHoldsTheTableMeasurementsThatAFieldCanName)
{
    CMmtDlg dialog;
    std::vector<std::wstring> names;
    // Starts as true so that the check below fails if the act never stores the real state.
    bool okEnabled = true;
    whenOpen([&](CMmtDlg& d) {
        names = entries(d.m_nameBox);
        okEnabled = d.GetDlgItem(IDOK)->IsWindowEnabled();
        press(d, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // EFW, "HC/AC", "BPD (outer)" and "A\B" are in the rig's table but must not be offered. GS is
    // expected although that table does not name it.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"AC", L"BPD", L"CRL", L"FL", L"GS", L"HC"}));
    EXPECT_FALSE(okEnabled) << "without a name";
}

TEST_F(MmtDialog, ListedNamesRestrictTheToolsAndOthersUnlockThem)
{
    std::map<eMmtType, CString> all;
    CMeasurementFactory::GetMeasurementToolNames(all);
    CMmtDlg dialog;
    whenOpen([&](CMmtDlg& d) {
        choose(d, d.m_nameBox, L"BPD");
        EXPECT_EQ(entries(d.m_toolBox), namedOf(all, {L"B Distance", L"Curved Distance", L"M Distance"}));
        EXPECT_FALSE(d.m_itemBox.IsWindowEnabled());

        type(d, L"Kidney");
        EXPECT_EQ(d.m_toolBox.GetCount(), static_cast<int>(all.size()));
        EXPECT_EQ(selected(d.m_toolBox), L"B Distance");
        EXPECT_TRUE(d.m_itemBox.IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(static_cast<int>(CMmtDlg::kShowGACheckId))->IsWindowEnabled());

        // The match is case-sensitive: "bpd" is not the listed "BPD", so the tools stay unlocked
        // as they were for "Kidney".
        type(d, L"bpd");
        EXPECT_EQ(d.m_toolBox.GetCount(), static_cast<int>(all.size())) << "another spelling changes nothing";
        EXPECT_TRUE(d.m_itemBox.IsWindowEnabled());

        choose(d, d.m_nameBox, L"AC");
        EXPECT_EQ(entries(d.m_toolBox), namedOf(all, {L"Continual", L"Ellipse", L"Point by Point"}));
        EXPECT_EQ(selected(d.m_toolBox), L"Ellipse");
        EXPECT_EQ(selected(d.m_itemBox), L"CIR");
        EXPECT_EQ(selected(d.m_unitBox), L"mm");
        press(d, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

} // namespace
