/*
 * Drives the button style editor as a user would, by setting texts, clicking buttons and choosing
 * list entries, and then looks at the working style, the preview's pixels, the style repository
 * and the style file. The fixture points the program's paths at a scratch folder, drops the shared
 * repository so that it is read afresh, and answers message boxes and file dialogs itself. A test
 * calls open() first, since the helpers reach into the open editor. RibbonPageTest adds the stop
 * list and its menu, and the last test runs a fill page with no editor around it.
 */
#include "ConsoleTestBench.h"

#include "console/ButtonStyleEditor.h"
#include "console/ConsoleResourceState.h"
#include "foundation/KvzTString.h"
#include "platform/ScratchFolder.h"
#include "platform/gui/CFileDialog.h"
#include "platform/gui/CMenu.h"
#include "platform/gui/ColorHls.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzPath.h"
#include "widgets/StyleRepository.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace button_style_editor_test {

namespace fs = std::filesystem;
using Editor = CButtonStyleEditor;

// Style 0 draws a linear face turned by 45.9 degrees; style 1 a ribbon
// with stops at 0 and 1. Written with spaces the repository would not
// write, so any rewrite of the file shows.
constexpr const char* kStyles =
    R"(<Styles>  <style id="0" name="Standard"><font name="Tahoma" size="16"/>)"
    R"(<color><brush id="1" rotate="45.9"/><enabled><facePrimary a="200" r="10" g="20" b="166"/></enabled>)"
    R"(<background a="255" r="1" g="2" b="3"/></color></style>)"
    R"(  <style id="1" name="Ribbon" basename="Standard"><color><brush id="2" rotate="30" position="0,1")"
    R"( enabled="255 10 20 30,255 40 50 60" disabled="255 1 1 1,255 2 2 2" clicked="255 3 3 3,255 4 4 4")"
    R"( pressed="255 5 5 5,255 6 6 6"/></color></style>)"
    R"(  <style id="3" name="Three" basename="Standard"/></Styles>)";

// A protocol suite with the style file, the editor's strings, and the
// standard dialogs answered by the test.
class ButtonStyleEditorTest : public ::testing::Test {
protected:
    // The Qt application has to exist before widgets do. The paths and the style file are in place
    // before the repository is dropped, so the next GetInstance() starts from this test's file and
    // not from styles an earlier test left in the process.
    ButtonStyleEditorTest()
    {
        qtTestApp();
        for (auto [id, folder] : {std::pair{kvzPath::Settings, "Settings"}, std::pair{kvzPath::ActiveProtocol, "Touch"},
                                  std::pair{kvzPath::BaseProtocol, "Base"}, std::pair{kvzPath::UserProtocols, "User"}}) {
            fs::create_directories(scratch.path() / folder);
            kvzPath::setPath(id, scratch.file(folder) + L"/");
        }
        scratch.store("Touch/ButtonStyles.xml", kStyles);
        KvzTString::loadStringTable(scratch.store("strings.txt", "buttoneditor.title=Button Styles\n").wstring());
        StyleRepository::DestroyInstance();
        platform::gui::setMessageBoxAnswerer([this](const platform::gui::MessageBoxRequest& request) {
            messages.push_back(request.text);
            return IDOK;
        });
        // Returns whatever chosenFile holds when the dialog opens, so a test sets it before the
        // click. While it is empty the answer carries no file.
        CFileDialog::SetAnswerer([this](const CFileDialog::Request&) { return chosenFile; });
    }
    // The editor goes first, while the repository, the strings and the answerers it may use are
    // still there. The answerers capture this fixture, so they must be taken back before it is
    // gone, or a later dialog would call into a dead object.
    ~ButtonStyleEditorTest() override
    {
        editor.reset();
        CFileDialog::SetAnswerer({});
        CMenu::SetAnswerer({});
        platform::gui::setMessageBoxAnswerer({});
        StyleRepository::DestroyInstance();
        KvzTString::unloadStringTable();
        kvzPath::clear();
    }

    // May be called again in the same test: the new editor then replaces the old one. The resource
    // state is held just for the creation and showing of the window and ends with this call.
    Editor& open()
    {
        editor = std::make_unique<Editor>();
        console::CManageDllResourceState resources;
        EXPECT_TRUE(editor->Create(Editor::kTemplateId, nullptr));
        editor->ShowWindow(SW_SHOW);
        return *editor;
    }
    // Dereferences the control without a check, so the id must belong to the dialog itself.
    // Controls on the fill pages are looked up with pageItem() instead.
    CWnd& item(UINT id) { return *editor->GetDlgItem(static_cast<int>(id)); }
    std::wstring text(UINT id) { return item(id).GetWindowText(); }
    // Sends no notification of its own. The tests read the working style straight after it, so
    // they rely on a changed text reaching the editor's handler at once.
    void type(UINT id, const std::wstring& value) { item(id).SetWindowText(value); }
    // Works for buttons only: for another kind of control the cast gives null, which is then
    // dereferenced.
    void click(UINT id) { qobject_cast<QAbstractButton*>(item(id).widget())->click(); }
    // The control with that id on the shown fill page.
    CWnd* pageItem(UINT id)
    {
        // Searches all the widgets below the editor and takes one only if it is visible and its
        // parent is a fill page. A control of a page that is not shown is therefore not found,
        // which lets a null result prove that the page was swapped.
        for (QWidget* widget : editor->widget()->findChildren<QWidget*>()) {
            CWnd* window = CWnd::FromWidget(widget);
            if (window && window->GetDlgCtrlID() == id && widget->isVisible() &&
                dynamic_cast<CButtonEditPage*>(window->GetParent()))
                return window;
        }
        return nullptr;
    }
    tButtonStyle& working() { return *editor->GetWorkingStyle(); }
    // Picks the entry whose text equals the name. Setting the selection from code does not tell
    // the dialog by itself, as usual for a combo box, so the change notification is sent by hand.
    // A name that is not listed does nothing, and the checks that follow would then run on the
    // style loaded before.
    void select(const wchar_t* style)
    {
        auto& box = static_cast<CComboBox&>(item(Editor::kStyleBoxId));
        for (int i = 0; i < box.GetCount(); ++i)
            if (box.GetLBText(i) == style) {
                box.SetCurSel(i);
                editor->SendMessage(WM_COMMAND, MAKEWPARAM(Editor::kStyleBoxId, CBN_SELCHANGE),
                                    reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
            }
    }
    // Turns the preview's screen rectangle into client coordinates of the editor, the ones in
    // which it is compared with GetPreviewArea().
    CRect previewRect()
    {
        CRect rect;
        editor->GetPreview().GetWindowRect(&rect);
        editor->ScreenToClient(&rect);
        return rect;
    }
    // Read in binary and compared as a whole, so even a rewrite that changes nothing but the
    // spacing counts as a change.
    std::string fileText() const
    {
        std::ifstream file(scratch.path() / "Touch/ButtonStyles.xml", std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }
    // Renders the whole dialog for each call, so it shows the state at that moment. The point is
    // in the editor's client coordinates.
    QColor pixel(CPoint point) { return editor->widget()->grab().toImage().pixelColor(point.x, point.y); }

    ScratchFolder scratch;
    std::vector<std::wstring> messages;
    std::optional<std::wstring> chosenFile;
    std::unique_ptr<Editor> editor;
};

TEST_F(ButtonStyleEditorTest, OpeningShowsStyleZeroOnACentredPreviewWithFaceEnabledAsColourTarget)
{
    open();
    EXPECT_EQ(text(Editor::kStyleBoxId), L"Standard");
    EXPECT_EQ(text(Editor::kStyleIdId), L"0");
    EXPECT_EQ(editor->GetStyle(), 0);
    const CRect area = editor->GetPreviewArea();
    ASSERT_FALSE(area.IsRectEmpty());
    const CRect preview = previewRect();
    // Whole-number arithmetic, which the expectations have to repeat step by step: an area 203
    // wide gives a preview of 162, and the left margin is 41 / 2 = 20.
    EXPECT_EQ(preview.Width(), area.Width() * 4 / 5);
    EXPECT_EQ(preview.Height(), area.Height() * 4 / 5);
    EXPECT_EQ(preview.left, area.left + (area.Width() - preview.Width()) / 2);
    EXPECT_EQ(preview.top, area.top + (area.Height() - preview.Height()) / 2);
    EXPECT_EQ(text(Editor::kWidthId), std::to_wstring(preview.Width()));

    EXPECT_EQ(editor->GetColorTargetId(), static_cast<int>(Editor::kFaceEnabledId));
    EXPECT_EQ(text(Editor::kAlphaId), L"200");
    EXPECT_EQ(text(Editor::kRedId), L"10");
    EXPECT_EQ(text(Editor::kGreenId), L"20");
    EXPECT_EQ(text(Editor::kBlueId), L"166");
    WORD hue = 0, luminance = 0, saturation = 0;
    // Luminance comes before saturation in this call, while the dialog's fields are checked in the
    // order hue, saturation, brightness. Swapping the two would compare the wrong fields.
    colorhls::ColorRGBToHLS(RGB(10, 20, 166), &hue, &luminance, &saturation);
    EXPECT_EQ(text(Editor::kHueId), std::to_wstring(hue));
    EXPECT_EQ(text(Editor::kSatId), std::to_wstring(saturation));
    EXPECT_EQ(text(Editor::kBriId), std::to_wstring(luminance));
    EXPECT_EQ(text(Editor::kCaptionId), L"Button2\nTest");
    // The style's own background fills the preview area.
    const QColor background = pixel(CPoint(area.left + 2, area.top + 2));
    EXPECT_EQ(background, QColor(1, 2, 3));

    // The map is filled in, not replaced: the wrong 99 for Three is overwritten with its id 3, and
    // the unknown Other keeps its 7. With Standard and Ribbon added that makes four entries.
    std::map<CString, int> map{{CString(L"Three"), 99}, {CString(L"Other"), 7}};
    editor->GetStyleMap(map);
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map[CString(L"Three")], 3);
    EXPECT_EQ(map[CString(L"Other")], 7);
}

TEST_F(ButtonStyleEditorTest, ChannelAndPickerChangesWriteTheTargetedStateColours)
{
    open();
    type(Editor::kAlphaId, L"100");
    // Colours are stored as alpha, red, green, blue from the top byte down: 100 is 0x64, 10 is
    // 0x0A, 20 is 0x14 and 166 is 0xA6.
    EXPECT_EQ(working().states[0].facePrimary, 0x640A14A6u) << "the enabled face with the new alpha";

    // The "Face Pushed" picker's choice goes to the pressed and the fifth state.
    editor->SendMessage(WM_COLOURPICKER_SELCHANGE, RGB(0x11, 0x22, 0x33), Editor::kFacePushedId);
    EXPECT_EQ(working().states[3].facePrimary, 0x64112233u);
    EXPECT_EQ(working().states[4].facePrimary, 0x64112233u);
    EXPECT_EQ(working().states[0].facePrimary, 0x640A14A6u);
    EXPECT_EQ(editor->GetColorTargetId(), static_cast<int>(Editor::kFacePushedId));
    EXPECT_EQ(text(Editor::kRedId), L"17");

    // Hue, saturation and brightness go through HLS on 0 to 240.
    type(Editor::kHueId, L"80");
    // Worked out after the hue is typed, from the brightness and saturation the fields show then.
    // On the scale of 240, hue 80 is a third of the circle, which is green.
    const COLORREF expected = colorhls::ColorHLSToRGB(80, static_cast<WORD>(std::stoi(text(Editor::kBriId))),
                                                      static_cast<WORD>(std::stoi(text(Editor::kSatId))));
    // The mask leaves the alpha out, since the expected COLORREF has none.
    EXPECT_EQ(working().states[3].facePrimary & 0xFFFFFFu,
              static_cast<unsigned>(GetRValue(expected) << 16 | GetGValue(expected) << 8 | GetBValue(expected)));
    EXPECT_EQ(text(Editor::kGreenId), std::to_wstring(GetGValue(expected)));

    // A border picker writes the border of its state only.
    editor->SendMessage(WM_COLOURPICKER_DROPDOWN, RGB(1, 2, 3), Editor::kBorderEnabledId + 1);
    EXPECT_EQ(working().states[2].border, 0x64010203u) << "\"Border Checked\" is the clicked state";
    EXPECT_TRUE(messages.empty());
}

TEST_F(ButtonStyleEditorTest, AnOutOfRangeEntryIsToldAndTheHandlerGoesOn)
{
    open();
    type(Editor::kBorderRatioId, L"2");
    // The value is reported once and still stored as 2, so the message warns but does not undo the
    // entry. The radius typed next shows that later edits go through as before.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find(L"between 0 and 1"), std::wstring::npos);
    EXPECT_EQ(working().borderRatio, 2.0);
    type(Editor::kRadiusId, L"4");
    EXPECT_EQ(working().radius, 4.0);
}

TEST_F(ButtonStyleEditorTest, SizeButtonsGrowThePreviewAroundItsCentre)
{
    open();
    type(Editor::kWidthId, L"200");
    type(Editor::kHeightId, L"120");
    const CRect before = previewRect();
    ASSERT_EQ(before.Width(), 200);
    ASSERT_EQ(before.Height(), 120);
    click(Editor::kGrowHeightId);
    const CRect after = previewRect();
    EXPECT_EQ(after.Width(), 200);
    EXPECT_EQ(after.Height(), 130);
    // The height grows by 10 and the top moves up by half of that, so the centre stays where it
    // was.
    EXPECT_EQ(after.top, before.top - 5);
    EXPECT_EQ(text(Editor::kHeightId), L"130");
    click(Editor::kShrinkWidthId);
    EXPECT_EQ(previewRect().Width(), 190);
}

TEST_F(ButtonStyleEditorTest, IconBackgroundAndDisableChangeThePreview)
{
    open();
    QImage icon(8, 8, QImage::Format_RGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(QString::fromStdString((scratch.path() / "icon.png").string())));
    chosenFile = scratch.file("icon.png");
    click(Editor::kIconId);
    EXPECT_EQ(static_cast<CComboBox&>(item(Editor::kIconLocationId)).GetCurSel(), 1) << "\"Icon Center\"";

    const CRect area = editor->GetPreviewArea();
    const CPoint corner(area.left + 8, area.top + 8);
    chosenFile = scratch.write("not-a-bitmap.bmp", "text");
    click(Editor::kBackgroundImageId);
    // The file that is no picture leaves the style's own background (1, 2, 3) in place.
    EXPECT_EQ(pixel(corner), QColor(1, 2, 3));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(QColor(0, 200, 0));
    ASSERT_TRUE(picture.save(QString::fromStdString((scratch.path() / "back.bmp").string()), "BMP"));
    chosenFile = scratch.file("back.bmp");
    click(Editor::kBackgroundImageId);
    // Stretched smoothly, the picture's green comes near its own.
    const QColor stretched = pixel(corner);
    // Smooth stretching may shift the values a little, so the colour is compared with a tolerance
    // and not exactly.
    EXPECT_LT(std::abs(stretched.green() - 200), 8);
    EXPECT_LT(stretched.red(), 8);

    click(Editor::kDisableButtonId);
    EXPECT_FALSE(editor->GetPreview().IsWindowEnabled());
    EXPECT_EQ(working().disabled, 1);
    // The same button switches back, so the second click must enable the preview again.
    click(Editor::kDisableButtonId);
    EXPECT_TRUE(editor->GetPreview().IsWindowEnabled());
}

TEST_F(ButtonStyleEditorTest, SaveStoresNewStylesUnderTheLowestFreeIdAndListedOnesOverTheLoadedStyle)
{
    open();
    // A style without a name would not load again: nothing is stored or written.
    type(Editor::kStyleBoxId, L"");
    click(Editor::kSaveId);
    EXPECT_EQ(StyleRepository::GetInstance().GetAllStyles().size(), 3u);
    EXPECT_EQ(working().name, L"Standard");
    EXPECT_EQ(fileText(), kStyles);
    type(Editor::kRadiusId, L"7");
    type(Editor::kStyleBoxId, L"Fresh");
    click(Editor::kSaveId);
    // Ids 0, 1 and 3 are taken in kStyles, so 2 is the lowest free one.
    EXPECT_EQ(text(Editor::kStyleIdId), L"2");
    EXPECT_EQ(editor->GetStyle(), 2);
    const tButtonStyle* fresh = StyleRepository::GetInstance().GetStyle(std::wstring(L"Fresh"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->id, 2);
    EXPECT_EQ(fresh->basename, L"Standard");
    EXPECT_EQ(fresh->radius, 7.0);
    std::map<CString, int> map;
    editor->GetStyleMap(map);
    EXPECT_EQ(map[CString(L"Fresh")], 2);

    select(L"Three");
    type(Editor::kRadiusId, L"3");
    // Standard is a listed name but not the style loaded last. The save must go to style 3, keep
    // the name Three, and leave style 0 alone.
    type(Editor::kStyleBoxId, L"Standard");
    click(Editor::kSaveId);
    EXPECT_EQ(StyleRepository::GetInstance().GetStyle(3)->radius, 3.0) << "the style loaded last";
    EXPECT_EQ(StyleRepository::GetInstance().GetStyle(3)->name, L"Three");
    // The radius of 7 typed earlier went into Fresh only. kStyles gives style 0 no radius, so the
    // 10 does not come from the file.
    EXPECT_EQ(StyleRepository::GetInstance().GetStyle(0)->radius, 10.0);
}

TEST_F(ButtonStyleEditorTest, OkWritesAFileThatReadsBackEqualAndCancelWritesNothing)
{
    open();
    click(IDCANCEL);
    EXPECT_EQ(fileText(), kStyles);

    open();
    type(Editor::kRadiusId, L"6");
    type(Editor::kStyleBoxId, L"Fresh");
    click(Editor::kSaveId);
    click(IDOK);
    const std::vector<const tButtonStyle*> before = StyleRepository::GetInstance().GetAllStyles();
    // Copied by value, because the pointers in before belong to the repository that is destroyed
    // next. The new instance has to read the styles back from the file, so equal entries show that
    // OK wrote them.
    std::vector<tButtonStyle> kept;
    for (const tButtonStyle* style : before)
        kept.push_back(*style);
    StyleRepository::DestroyInstance();
    const std::vector<const tButtonStyle*> after = StyleRepository::GetInstance().GetAllStyles();
    ASSERT_EQ(after.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // Compared index by index, so the styles have to come back in the same order too.
        EXPECT_EQ(after[i]->id, kept[i].id);
        EXPECT_EQ(after[i]->name, kept[i].name);
        EXPECT_EQ(after[i]->radius, kept[i].radius);
        EXPECT_EQ(after[i]->multiStop, kept[i].multiStop);
        EXPECT_EQ(after[i]->linear, kept[i].linear);
        EXPECT_EQ(after[i]->states[0], kept[i].states[0]);
    }
    // Needs xmllint on the search path; without it the command returns a non-zero status and the
    // test fails. With --noout it only checks that the file is well-formed and prints no copy of
    // it.
    const std::string command = "xmllint --noout '" + (scratch.path() / "Touch/ButtonStyles.xml").string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(ButtonStyleEditorTest, FillKindSwapsThePageAndPagesWriteWholeDegrees)
{
    open();
    CWnd* rotate = pageItem(CButtonEditPageLinear::kRotateId);
    ASSERT_NE(rotate, nullptr) << "style 0 has a linear face";
    // The file's 45.9 is cut down to 45, not rounded to 46.
    EXPECT_EQ(rotate->GetWindowText(), L"45");
    rotate->SetWindowText(L"30");
    EXPECT_EQ(working().linear.angle, 30.0f);
    CWnd* gamma = pageItem(CButtonEditPageLinear::kGammaId);
    ASSERT_NE(gamma, nullptr);
    qobject_cast<QAbstractButton*>(gamma->widget())->click();
    EXPECT_EQ(working().linear.gamma, 1);

    click(Editor::kFillSolidId);
    EXPECT_EQ(working().brushId, 0);
    // The linear page's control must no longer be found once the solid page is shown, so each fill
    // kind's controls are looked up again after the switch.
    EXPECT_EQ(pageItem(CButtonEditPageLinear::kRotateId), nullptr);
    CWnd* fill = pageItem(CButtonEditPageSolid::kFillId);
    ASSERT_NE(fill, nullptr);
    qobject_cast<QAbstractButton*>(fill->widget())->click();
    EXPECT_EQ(working().solid.fill, 0);

    click(Editor::kFillPathId);
    CWnd* focusX = pageItem(CButtonEditPagePath::kFocusXId);
    ASSERT_NE(focusX, nullptr);
    focusX->SetWindowText(L"0.25");
    // 0.25 is exact in binary, so the float can be compared without a tolerance.
    EXPECT_EQ(working().path.focusx, 0.25f);
    EXPECT_TRUE(messages.empty());
}

// The ribbon style loaded, with its list and menus answered by the test.
class RibbonPageTest : public ButtonStyleEditorTest {
protected:
    // Opens a fresh editor and loads the Ribbon style, so a test calls it once, at its start. The
    // list belongs to that editor and must not be used after another open().
    CXListCtrl& list()
    {
        open();
        select(L"Ribbon");
        CXListCtrl* shown = editor->GetRibbonPage().GetList();
        EXPECT_NE(shown, nullptr);
        return *shown;
    }
    // Sends a real mouse event to the middle of the cell, so the list's own hit testing finds the
    // row and column. The cell has to be within the visible part of the list.
    void clickCell(CXListCtrl& list, int row, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        CRect cell;
        list.GetSubItemRect(row, column, LVIR_BOUNDS, cell);
        QTest::mouseClick(list.widget(), button, Qt::NoModifier, QPoint(cell.CenterPoint().x, cell.CenterPoint().y));
    }
    // The answer stays in force until the next call or the end of the fixture. Command 0 stands
    // for a menu closed without a choice. The check for two entries runs only when a menu really
    // opens.
    void answerMenu(UINT command)
    {
        CMenu::SetAnswerer([command](const CMenu::Request& request) -> std::optional<UINT> {
            EXPECT_EQ(request.items.size(), 2u);
            if (command == 0)
                return std::nullopt;
            return command;
        });
    }
};

TEST_F(RibbonPageTest, InsertCopiesTheRowsStopAndDeleteRemovesIt)
{
    CXListCtrl& stops = list();
    ASSERT_EQ(stops.GetItemCount(), 2);
    EXPECT_EQ(stops.GetItemText(1, 0), L"1.00");
    EXPECT_EQ(pageItem(CButtonEditPageRibbon::kRotateId)->GetWindowText(), L"30");

    answerMenu(CButtonEditPageRibbon::kInsertCommand);
    clickCell(stops, 0, 1, Qt::RightButton);
    const std::vector<RibbonItem>& items = working().multiStop.stops;
    ASSERT_EQ(items.size(), 3u);
    // The copy goes in next to its original, so the positions 0 and 1 become 0, 0 and 1.
    EXPECT_EQ(items[0], items[1]);
    EXPECT_EQ(items[0].position, 0.0f);
    EXPECT_EQ(items[2].position, 1.0f);
    ASSERT_EQ(stops.GetItemCount(), 3);
    EXPECT_EQ(stops.GetItemText(1, 0), L"0.00");
    COLORREF textColour = 0, background = 0;
    ASSERT_TRUE(stops.GetItemColors(1, 1, textColour, background));
    // Column 0 holds the position and the colours start at column 1, so column 1 shows colors[0].
    // It is the enabled colour 10 20 30 copied from the first stop.
    EXPECT_EQ(background, RGB(10, 20, 30));
    EXPECT_EQ(textColour, CButtonEditPageRibbon::kCellTextColor);

    answerMenu(CButtonEditPageRibbon::kDeleteCommand);
    clickCell(stops, 2, 0, Qt::RightButton);
    ASSERT_EQ(working().multiStop.stops.size(), 2u);
    EXPECT_EQ(stops.GetItemCount(), 2);
    // Deleting the last of the three rows removes the stop at 1 and leaves the two at 0, so the
    // second position now reads 0.
    EXPECT_EQ(working().multiStop.stops[1].position, 0.0f);

    answerMenu(0);
    clickCell(stops, 0, 0, Qt::RightButton);
    EXPECT_EQ(working().multiStop.stops.size(), 2u) << "a dismissed menu changes nothing";
}

TEST_F(RibbonPageTest, AColourCellTakesTheChannelEditsAndThePositionColumnOnlyClearsTheTarget)
{
    CXListCtrl& stops = list();
    clickCell(stops, 1, 2);
    // While a colour cell is being edited none of the dialog's own colour targets is active, and
    // the id is -1. The channel fields then write to the cell.
    EXPECT_EQ(editor->GetColorTargetId(), -1);
    EXPECT_EQ(text(Editor::kRedId), L"2") << "the disabled colour of the second stop";
    type(Editor::kRedId, L"99");
    // Column 2 of row 1 is colors[1] of the second stop. Red 99 is 0x63 and green and blue stay 2.
    // The stop's own alpha was 255, but the alpha field holds 200, which is 0xC8, and that one is
    // stored.
    EXPECT_EQ(working().multiStop.stops[1].colors[1], 0xC8630202u) << "with the alpha of \"A\"";
    COLORREF textColour = 0, background = 0;
    ASSERT_TRUE(stops.GetItemColors(1, 2, textColour, background));
    EXPECT_EQ(background, RGB(99, 2, 2));
    // The disabled state's face colour must still equal the one in the repository, so the edit
    // went to the stop alone.
    EXPECT_EQ(working().states[1].facePrimary, StyleRepository::GetInstance().GetStyle(1)->states[1].facePrimary);

    // Puts 7 into the fields, a value no stop uses for red, so a colour loaded by the click on the
    // position column would be noticed.
    editor->SendMessage(WM_COLOURPICKER_SELCHANGE, RGB(7, 7, 7), Editor::kFaceEnabledId);
    clickCell(stops, 0, 0);
    EXPECT_EQ(editor->GetColorTargetId(), -1);
    EXPECT_EQ(text(Editor::kRedId), L"7") << "no colour is loaded from the position column";
}

TEST_F(RibbonPageTest, AnEditedPositionThatIsNoNumberStoresZero)
{
    CXListCtrl& stops = list();
    for (auto [typed, expected] : {std::pair{L"0.75", 0.75f}, std::pair{L"abc", 0.0f}}) {
        // Changes the cell's text only. The message that an edit has ended is sent by hand with
        // the row and the column. The second round starts from the stored 0.75, so the 0 for abc
        // must really have been written.
        stops.SetItemText(1, 0, typed);
        editor->GetRibbonPage().SendMessage(WM_XLISTCTRL_EDIT_END, 1, 0);
        EXPECT_EQ(working().multiStop.stops[1].position, expected) << typed;
    }
}

TEST(ButtonEditPageAlone, APageWithoutAnEditorEditsOnlyItsOwnMembers)
{
    // There is no fixture here, so the Qt application has to be started by the test itself.
    qtTestApp();
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, L"Static", L"", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    CButtonEditPageLinear page;
    CPropertySheet sheet;
    sheet.AddPage(&page);
    // Has to exist before the sheet is created, since the page's controls are made from then on,
    // as open() does for the editor.
    console::CManageDllResourceState resources;
    ASSERT_TRUE(sheet.Create(&host, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(page.GetEditor(), nullptr);
    page.GetDlgItem(CButtonEditPageLinear::kRotateId)->SetWindowText(L"120");
    // With no editor there is no working style to write to, so the typed values can be seen in the
    // page's members alone.
    EXPECT_EQ(page.m_rotate, 120);
    page.GetDlgItem(CButtonEditPageLinear::kScaleId)->SetWindowText(L"0.5");
    EXPECT_EQ(page.m_scale, 0.5f);
    // The window is taken down while the page is still alive. The page is declared before the
    // sheet that was given its address, so it also outlives the sheet object.
    sheet.DestroyWindow();
}

} // namespace button_style_editor_test
