/*
 * Runs the zone property dialogs for real and works their controls as a user would. DoModal
 * blocks, so each test first queues a callback that fires once the dialog's loop runs, checks what
 * the controls show, changes them and sends OK or Cancel. The first tests fill the dialog's
 * members directly and read them back after it closes. The last two go through a zone's
 * ShowPropertiesDlg and compare the zone's variables before and after.
 */
#include "ZoneDialogDriver.h"
#include "ZoneFixture.h"

#include "Zones/AttrDlgIds.h"
#include "Zones/CAttrDlgFocus.h"
#include "Zones/CAttrDlgGain.h"
#include "Zones/CAttrDlgMScale.h"
#include "Zones/CAttrDlgNumber.h"
#include "Zones/CAttrDlgText.h"
#include "Zones/CZoneNumber.h"
#include "Zones/CZoneText.h"
#include "Zones/CZonesApp.h"
#include "platform/ResourceModules.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/MessageBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using zones_test::standardVariables;
using zones_test::openZoneDialog;
using zones_test::whileZoneDialogRuns;
using zones_test::zoneEntry;
using zones_test::ZoneTest;

namespace {

// False for a missing control as well as for a disabled one.
bool zoneDlgEnabled(CWnd& dialog, UINT id)
{
    CWnd* control = dialog.GetDlgItem(static_cast<int>(id));
    return control && control->IsWindowEnabled();
}

// The id must exist in the dialog, as the item is dereferenced unchecked. A control that is not a
// combo box gives null.
QComboBox* zoneDlgCombo(CWnd& dialog, UINT id)
{
    return qobject_cast<QComboBox*>(dialog.GetDlgItem(static_cast<int>(id))->widget());
}

class ZoneDialogTest : public ZoneTest {
protected:
    void TearDown() override
    {
        // The answerer is shared by the whole process and may hold references to a test's locals,
        // so it must not stay set for the next test.
        platform::gui::setMessageBoxAnswerer({});
        ZoneTest::TearDown();
    }
};

} // namespace

TEST_F(ZoneDialogTest, FaceAndSizeCarryTheirIndexesAndSelectTheAttributes)
{
    CAttrDlgText dialog;
    dialog.m_fontAttributes = CZone::MakeFontAttributes(3, 14, 0);
    // Has to be queued before DoModal, which does not return until the button has been pressed.
    whileZoneDialogRuns<CAttrDlgText>(
        [](CAttrDlgText& open) {
            ASSERT_EQ(open.m_face.GetCount(), 10);
            ASSERT_EQ(open.m_size.GetCount(), 15);
            EXPECT_EQ(open.m_face.GetLBText(9), L"Verdana Bold");
            EXPECT_EQ(open.m_face.GetItemData(9), 9);
            EXPECT_EQ(open.m_size.GetLBText(0), L"4");
            // Each size row carries its point size as item data. The 15 rows run from 4 to 18, so
            // the row number is the size minus 4 and must not be taken for the size itself.
            EXPECT_EQ(open.m_size.GetItemData(14), 18);
            EXPECT_EQ(open.m_face.GetCurSel(), 3);
            // Looked up by text because 14 points sits in row 10.
            EXPECT_EQ(open.m_size.GetLBText(open.m_size.GetCurSel()), L"14");
            // While the dialog is open, resources come from the zones library; the previous module
            // has to be back once DoModal returns.
            EXPECT_EQ(platform::resources::currentModule(), CZonesApp::Module());
            open.m_face.SetCurSel(8);
            open.m_size.SetCurSel(0);
        },
        IDOK);
    const HINSTANCE before = platform::resources::currentModule();
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(platform::resources::currentModule(), before);
    // Face row 8 gives 8, while size row 0 gives 4 points.
    EXPECT_EQ(dialog.m_fontAttributes, CZone::MakeFontAttributes(8, 4, 0));
}

TEST_F(ZoneDialogTest, NoSelectionPacksValuesTheZonesRefuse)
{
    CAttrDlgNumber dialog;
    dialog.m_fontAttributes = CZone::MakeFontAttributes(1, 3, 0); // 3 points is not in the list
    dialog.m_format = 2;
    whileZoneDialogRuns<CAttrDlgNumber>(
        [](CAttrDlgNumber& open) {
            // A size without a matching row leaves the list unselected instead of picking a near
            // one. The face is looked up on its own and still found.
            EXPECT_EQ(open.m_size.GetCurSel(), -1);
            EXPECT_EQ(open.m_face.GetCurSel(), 1);
            EXPECT_EQ(zoneDlgCombo(open, zonedlg::kFormat)->currentText(), QString("Name, Number, Unit"));
            EXPECT_EQ(zoneDlgCombo(open, zonedlg::kFormat)->count(), 4);
            // With the size already unselected, OK now packs two missing choices.
            open.m_face.SetCurSel(-1);
            zoneDlgCombo(open, zonedlg::kFormat)->setCurrentIndex(3);
        },
        IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    int index = 0;
    int size = 0;
    int third = 0;
    CZone::GetFontAttributes(dialog.m_fontAttributes, index, size, third);
    // A missing face survives packing as -1. The size comes back as 255, which is what -1 leaves
    // in eight bits, so code that reads these attributes must be ready for both values.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(size, 255);
    EXPECT_EQ(dialog.m_format, 3);
}

TEST_F(ZoneDialogTest, UnassignedVariablesDisableTheirControls)
{
    CAttrDlgNumber dialog;
    // These flags have to be set before DoModal, since the controls are enabled or disabled when
    // the dialog opens.
    dialog.m_noFont = true;
    dialog.m_noBorderStyle = true;
    dialog.m_noLastOption = true;
    whileZoneDialogRuns<CAttrDlgNumber>(
        [](CAttrDlgNumber& open) {
            for (UINT id : {zonedlg::kFace, zonedlg::kSize, zonedlg::kBorderLeft, zonedlg::kBorderTop,
                            zonedlg::kBorderRight, zonedlg::kBorderBottom, zonedlg::kFormat})
                EXPECT_FALSE(zoneDlgEnabled(open, id)) << id;
            // The colour buttons do not depend on the three flags above and stay usable.
            for (UINT id : {zonedlg::kBackgroundColour, zonedlg::kBorderColour, zonedlg::kTextColour})
                EXPECT_TRUE(zoneDlgEnabled(open, id)) << id;
        },
        IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);

    CAttrDlgFocus focus;
    // The marker side and the distance scale are switched off separately: this flag reaches only
    // the marker control, and the one in the next dialog only the other three.
    focus.m_noMarkerSide = true;
    whileZoneDialogRuns<CAttrDlgFocus>(
        [](CAttrDlgFocus& open) {
            EXPECT_FALSE(zoneDlgEnabled(open, zonedlg::kMarkersRight));
            EXPECT_TRUE(zoneDlgEnabled(open, zonedlg::kDualSided));
        },
        IDCANCEL);
    EXPECT_EQ(focus.DoModal(), IDCANCEL);
    CAttrDlgFocus scale;
    scale.m_noDistanceScale = true;
    whileZoneDialogRuns<CAttrDlgFocus>(
        [](CAttrDlgFocus& open) {
            EXPECT_TRUE(zoneDlgEnabled(open, zonedlg::kMarkersRight));
            for (UINT id : {zonedlg::kDualSided, zonedlg::kHalfCmGrid, zonedlg::kOneCmGrid})
                EXPECT_FALSE(zoneDlgEnabled(open, id)) << id;
        },
        IDCANCEL);
    EXPECT_EQ(scale.DoModal(), IDCANCEL);
}

TEST_F(ZoneDialogTest, RadioGroupsExchangeTheirChoice)
{
    CAttrDlgMScale dialog;
    // Only the time group gets a value. The distance group keeps its default, which checks neither
    // of its buttons.
    dialog.m_timeScale = 2;
    whileZoneDialogRuns<CAttrDlgMScale>(
        [](CAttrDlgMScale& open) {
            auto radio = [&](UINT id) {
                return qobject_cast<QRadioButton*>(open.GetDlgItem(static_cast<int>(id))->widget());
            };
            EXPECT_FALSE(radio(zonedlg::kHalfCm)->isChecked());
            EXPECT_FALSE(radio(zonedlg::kOneCm)->isChecked());
            EXPECT_TRUE(radio(zonedlg::kOneSecond)->isChecked());
            // Clicks go to the Qt buttons, so the exclusive grouping is exercised too. The two
            // groups must not clear each other.
            radio(zonedlg::kOneCm)->click();
            radio(zonedlg::kTenthSecond)->click();
            // One choice per group.
            EXPECT_FALSE(radio(zonedlg::kOneSecond)->isChecked());
            EXPECT_TRUE(radio(zonedlg::kOneCm)->isChecked());
        },
        IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Each member holds the position of the checked button within its own group, counted from 0:
    // one centimetre is 1, and a tenth of a second is 0 where one second was 2.
    EXPECT_EQ(dialog.m_distanceScale, 1);
    EXPECT_EQ(dialog.m_timeScale, 0);
}

TEST_F(ZoneDialogTest, TheTimeGainDialogRefusesAHideTimeoutAbove20)
{
    std::vector<std::wstring> reasons;
    // Answers the message box in place of a user, who would otherwise be waited for, and keeps its
    // text so that the refusals can be counted.
    platform::gui::setMessageBoxAnswerer([&](const platform::gui::MessageBoxRequest& request) {
        reasons.push_back(request.text);
        return IDOK;
    });
    CAttrDlgGain dialog;
    dialog.m_hideTimeout = 5;
    // Written out instead of using whileZoneDialogRuns, because OK is pressed twice here. The
    // captured locals outlive the callback, as DoModal returns only after it.
    QTimer::singleShot(0, [&] {
        CAttrDlgGain* open = openZoneDialog<CAttrDlgGain>();
        ASSERT_NE(open, nullptr);
        auto* edit = qobject_cast<QLineEdit*>(open->GetDlgItem(static_cast<int>(zonedlg::kHideTimeout))->widget());
        EXPECT_EQ(edit->text(), QString("5"));
        edit->setText("25");
        // SendMessage returns after the command has been handled, so the refusal can be checked on
        // the next lines.
        open->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(open->IsWindowVisible()); // still open
        EXPECT_EQ(reasons.size(), 1u);
        // 20 is the highest value accepted; the second OK closes the dialog and stores it.
        edit->setText("20");
        open->SendMessage(WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.m_hideTimeout, 20);
}

TEST_F(ZoneDialogTest, ATextZoneWritesItsSixValuesOnOkOnly)
{
    // The first entry declares all six variables that the dialog edits. The second has only the
    // standard ones, for the disabled case at the end.
    load(zoneEntry(R"(id="t" name="Gain" type="Text" container="0")", standardVariables() + R"(
<variable id="Bkg Color" type="color"/>
<variable id="Border Color" type="color"/>
<variable id="Text Color" type="color"/>
<variable id="Font style" type="integer" value="132096"/>
<variable id="Border style" type="integer" value="5"/>
<variable id="Show Title" type="integer" value="0"/>
)") + zoneEntry(R"(id="u" name="Bare" type="Text" container="0")", standardVariables()));
    setRect(0, CRect(0, 0, 100, 20));
    auto* zone = make<CZoneText>(0);
    zone->Update(true);
    // Reads the variables afresh at each call and returns copies, so an earlier result stays as it
    // was.
    const auto values = [&] {
        const auto& v = entry(0).variables;
        return std::vector<int>{v.ReadInt("Font style")->GetValue(), v.ReadInt("Border style")->GetValue(),
                                v.ReadInt("Show Title")->GetValue(),
                                static_cast<int>(v.ReadColor("Bkg Color")->GetValue().ToColorRef()),
                                static_cast<int>(v.ReadColor("Border Color")->GetValue().ToColorRef()),
                                static_cast<int>(v.ReadColor("Text Color")->GetValue().ToColorRef())};
    };
    const std::vector<int> before = values();
    // Used for both runs. Its opening checks expect the starting values, so the second run would
    // also fail if the cancelled one had written anything.
    const auto edit = [](CAttrDlgText& open) {
        EXPECT_EQ(open.m_face.GetCurSel(), 2); // 132096 is 0x20400: "Arial Black", 4 points
        EXPECT_EQ(open.m_size.GetLBText(open.m_size.GetCurSel()), L"4");
        // Border style 5 is 1 + 4, the bits for left and right; top is 2 and bottom 8.
        EXPECT_EQ(open.m_left, 1);
        EXPECT_EQ(open.m_top, 0);
        EXPECT_EQ(open.m_right, 1);
        for (UINT id : {zonedlg::kFace, zonedlg::kBackgroundColour, zonedlg::kShowTitle})
            EXPECT_TRUE(zoneDlgEnabled(open, id));
        open.m_face.SetCurSel(6);
        // Row 8 stands for 12 points, 8 + 4.
        open.m_size.SetCurSel(8);
        open.m_bkgPicker.SetBkColour(RGB(1, 2, 3));
        open.m_borderPicker.SetBkColour(RGB(4, 5, 6));
        open.m_textPicker.SetBkColour(RGB(7, 8, 9));
        // Click toggles the box: adding top to the style makes 5 + 2 = 7. The title goes from 0 to
        // 1 in the same way.
        qobject_cast<QAbstractButton*>(open.GetDlgItem(static_cast<int>(zonedlg::kBorderTop))->widget())->click();
        qobject_cast<QAbstractButton*>(open.GetDlgItem(static_cast<int>(zonedlg::kShowTitle))->widget())->click();
    };
    whileZoneDialogRuns<CAttrDlgText>(edit, IDCANCEL);
    EXPECT_EQ(zone->ShowPropertiesDlg(), IDCANCEL);
    EXPECT_EQ(values(), before);

    whileZoneDialogRuns<CAttrDlgText>(edit, IDOK);
    EXPECT_EQ(zone->ShowPropertiesDlg(), IDOK);
    EXPECT_EQ(values(), (std::vector<int>{CZone::MakeFontAttributes(6, 12, 0), 7, 1, static_cast<int>(RGB(1, 2, 3)),
                                          static_cast<int>(RGB(4, 5, 6)), static_cast<int>(RGB(7, 8, 9))}));

    // A zone without the variables opens with their controls disabled.
    auto* bare = make<CZoneText>(1);
    whileZoneDialogRuns<CAttrDlgText>(
        [](CAttrDlgText& open) {
            for (UINT id : {zonedlg::kFace, zonedlg::kSize, zonedlg::kBackgroundColour, zonedlg::kBorderColour,
                            zonedlg::kTextColour, zonedlg::kBorderLeft, zonedlg::kShowTitle})
                EXPECT_FALSE(zoneDlgEnabled(open, id)) << id;
        },
        IDCANCEL);
    EXPECT_EQ(bare->ShowPropertiesDlg(), IDCANCEL);
    // The zone still offers its dialog even though none of these variables is assigned.
    EXPECT_TRUE(bare->HasPropertiesDlg());
}

TEST_F(ZoneDialogTest, ANumberZoneWritesItsSixValuesOnOkOnly)
{
    // The entry below declares no "Bkg Color", so the dialog falls back on this screen colour. It
    // has to be set before the dialog opens.
    modes.SetBkgColor(RGB(200, 200, 200));
    load(zoneEntry(R"(id="n" name="PRF" type="Number" container="0")", standardVariables() + R"(
<variable id="Text Color" type="color"/>
<variable id="Border Color" type="color"/>
<variable id="Font style" type="integer" value="132096"/>
<variable id="Border style" type="integer" value="10"/>
<variable id="Presentation style" type="integer" value="3"/>
)"));
    setRect(0, CRect(0, 0, 100, 20));
    auto* zone = make<CZoneNumber>(0);
    zone->Update(true);
    // The background colour is left out because this entry has no variable for it.
    const auto values = [&] {
        const auto& v = entry(0).variables;
        return std::vector<int>{v.ReadInt("Font style")->GetValue(), v.ReadInt("Border style")->GetValue(),
                                v.ReadInt("Presentation style")->GetValue(),
                                static_cast<int>(v.ReadColor("Border Color")->GetValue().ToColorRef()),
                                static_cast<int>(v.ReadColor("Text Color")->GetValue().ToColorRef())};
    };
    const std::vector<int> before = values();
    const auto edit = [](CAttrDlgNumber& open) {
        EXPECT_EQ(open.m_formats.GetCurSel(), 3);
        // Border style 10 is 2 + 8, so top and bottom are set and left is not.
        EXPECT_EQ(open.m_left, 0);
        EXPECT_EQ(open.m_top, 1);
        EXPECT_EQ(open.m_bottom, 1);
        // The colours of an unassigned background and a light screen.
        EXPECT_EQ(open.m_bkgPicker.GetBkColour(), RGB(200, 200, 200));
        EXPECT_FALSE(zoneDlgEnabled(open, zonedlg::kBackgroundColour));
        EXPECT_TRUE(zoneDlgEnabled(open, zonedlg::kFormat));
        open.m_formats.SetCurSel(1);
        open.m_borderPicker.SetBkColour(RGB(4, 5, 6));
        open.m_textPicker.SetBkColour(RGB(7, 8, 9));
        // Adding left turns 10 into 11.
        qobject_cast<QAbstractButton*>(open.GetDlgItem(static_cast<int>(zonedlg::kBorderLeft))->widget())->click();
    };
    whileZoneDialogRuns<CAttrDlgNumber>(edit, IDCANCEL);
    EXPECT_EQ(zone->ShowPropertiesDlg(), IDCANCEL);
    EXPECT_EQ(values(), before);
    whileZoneDialogRuns<CAttrDlgNumber>(edit, IDOK);
    EXPECT_EQ(zone->ShowPropertiesDlg(), IDOK);
    // The font was not touched, so its value must come through the dialog's unpacking and packing
    // unchanged: 132096 is face 2 times 65536 plus size 4 times 256.
    EXPECT_EQ(values(), (std::vector<int>{132096, 11, 1, static_cast<int>(RGB(4, 5, 6)),
                                          static_cast<int>(RGB(7, 8, 9))}));
    // The zone itself reports the new style as well, without the test calling Update again.
    EXPECT_EQ(zone->GetPresentationStyle(), 1);
}
