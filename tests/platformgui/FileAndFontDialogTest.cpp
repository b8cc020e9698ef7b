/*
 * Runs the file and font dialogs through DoModal and checks the button, path or font they hand
 * back. File dialogs are answered either by a function installed with SetAnswerer or by acting on
 * a real Qt dialog; font dialogs use the real one. For a real dialog, whenDialogOpens must be
 * called before DoModal, which does not return until the dialog is closed. The answerer stays
 * installed from one dialog to the next.
 */
#include "QtTestApp.h"

#include "platform/gui/CFileDialog.h"
#include "platform/gui/CFontDialog.h"
#include "platform/gui/DialogResults.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <cwchar>
#include <functional>

namespace {

// Acts on the modal dialog of that class once it is open.
template <typename Dialog>
void whenDialogOpens(std::function<void(Dialog&)> act)
{
    // The timer fires inside the modal dialog's own event loop. If there is no active modal widget
    // or it is of another class, the function re-arms itself and looks again 10 ms later. The
    // lambda holds its own copy of act because the call that set the timer has returned by then.
    QTimer::singleShot(10, [act] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            act(*dialog);
        else
            whenDialogOpens<Dialog>(act);
    });
}

} // namespace

TEST(FileDialog, TheAnswersPathGetsTheDefaultExtensionAndCancelLeavesNoPath)
{
    qtTestApp();
    CFileDialog::Request seen;
    CFileDialog::SetAnswerer([&seen](const CFileDialog::Request& request) -> std::optional<std::wstring> {
        seen = request;
        return std::wstring(L"/tmp/calibration");
    });
    CFileDialog save(false, L"xml", L"", OFN_FILEMUSTEXIST | OFN_EXPLORER,
                     L"XML Files (*.xml)|*.xml|All Files (*.*)|*.*||");
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), L"/tmp/calibration.xml");
    EXPECT_FALSE(seen.open);
    EXPECT_EQ(seen.flags, OFN_FILEMUSTEXIST | OFN_EXPLORER);

    CFileDialog::SetAnswerer([](const CFileDialog::Request&) { return std::optional<std::wstring>(L"/tmp/a.txt"); });
    CFileDialog kept(false, L"xml");
    EXPECT_EQ(kept.DoModal(), IDOK);
    EXPECT_EQ(kept.GetPathName(), L"/tmp/a.txt") << "a name with an extension keeps it";

    CFileDialog::SetAnswerer([](const CFileDialog::Request&) { return std::optional<std::wstring>(); });
    // A returned path counts as OK, an empty optional as Cancel. The same dialog object runs a
    // second time here, so its earlier path must be dropped.
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_EQ(save.GetPathName(), L"");
    // Removes the answerer so that later tests meet the real dialog.
    CFileDialog::SetAnswerer({});
}

TEST(FileDialog, TheFilterBecomesQtsNameFilters)
{
    // Names and patterns are split at the bars, the patterns go in brackets and the pairs are
    // joined with two semicolons. The name keeps its own "(*.xml)", so the pattern shows twice.
    EXPECT_EQ(CFileDialog::QtFilter(L"XML Files (*.xml)|*.xml|All Files (*.*)|*.*||"),
              L"XML Files (*.xml) (*.xml);;All Files (*.*) (*.*)");
    EXPECT_EQ(CFileDialog::QtFilter(L"Pictures|*.bmp;*.png||"), L"Pictures (*.bmp *.png)");
    EXPECT_EQ(CFileDialog::QtFilter(L""), L"");
}

TEST(FileDialog, TheOperatorsSaveAsDialogGivesTheTypedName)
{
    qtTestApp();
    whenDialogOpens<QFileDialog>([](QFileDialog& dialog) {
        dialog.selectFile(QStringLiteral("/tmp/chosen-by-operator"));
        // accept() is protected in QFileDialog but public in QDialog; being virtual, the call
        // through the base still runs the file dialog's own version.
        static_cast<QDialog&>(dialog).accept();
    });
    CFileDialog save(false, L"xml", nullptr, OFN_OVERWRITEPROMPT, L"XML Files (*.xml)|*.xml||");
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), L"/tmp/chosen-by-operator.xml");
}

TEST(FontDialog, TheOperatorsChoiceComesBackInTenthsOfAPointAndCancelKeepsTheStart)
{
    qtTestApp();
    LOGFONTW start;
    std::wcsncpy(start.lfFaceName, L"Liberation Sans", LF_FACESIZE - 1);
    // A negative height is the character height in pixels: 16 * 72 / 96 = 12 points.
    start.lfHeight = -16;
    start.lfWeight = FW_BOLD;
    whenDialogOpens<QFontDialog>([](QFontDialog& dialog) {
        QFont chosen(QStringLiteral("Liberation Serif"));
        chosen.setPointSize(14);
        chosen.setItalic(true);
        dialog.setCurrentFont(chosen);
        dialog.accept();
    });
    CFontDialog dialog(&start, CF_SCREENFONTS | CF_EFFECTS);
    dialog.SetColor(RGB(9, 8, 7));
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetFaceName(), L"Liberation Serif");
    EXPECT_EQ(dialog.GetSize(), 140);
    EXPECT_TRUE(dialog.IsItalic());
    EXPECT_FALSE(dialog.IsBold());
    // QFontDialog offers no colour choice, so the colour set beforehand comes back.
    EXPECT_EQ(dialog.GetColor(), RGB(9, 8, 7));

    whenDialogOpens<QFontDialog>([](QFontDialog& shown) {
        EXPECT_TRUE(shown.currentFont().bold());
        EXPECT_EQ(shown.currentFont().pointSize(), 12) << "16 pixels at 96 dots per inch";
        shown.reject();
    });
    // Built from start again, which must still hold the bold font although the first dialog was
    // accepted with another.
    CFontDialog cancelled(&start);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetFaceName(), L"Liberation Sans");
    EXPECT_TRUE(cancelled.IsBold());
}
