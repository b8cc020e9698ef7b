/*
 * Checks both ways a CColorDialog gets its answer: from a callback installed with SetAnswerer, and
 * from the real Qt dialog driven by a timer. DoModal blocks until it has a result, so the answerer
 * or the timer is set up before each call. Both paths are held to the same rule: acceptance
 * replaces the colour and cancelling keeps the initial one.
 */
#include "QtTestApp.h"

#include "platform/gui/CColorDialog.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/DialogResults.h"

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Acts on the colour dialog once it is open.
void whenColourDialogOpens(std::function<void(QColorDialog&)> act)
{
    // A dialog that is not open yet re-arms the timer for another 10 ms. The lambda holds its own
    // copy of act because this function has returned by the time it runs.
    QTimer::singleShot(10, [act] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget()))
            act(*dialog);
        else
            whenColourDialogOpens(act);
    });
}

} // namespace

TEST(ColorDialog, TheAnswererSeesTheRequestAndDecides)
{
    qtTestApp();
    CWnd owner;
    CColorDialog::Request seen;
    CColorDialog::SetAnswerer([&seen](const CColorDialog::Request& request) -> std::optional<COLORREF> {
        seen = request;
        return RGB(1, 2, 3);
    });
    CColorDialog chosen(RGB(200, 100, 50), CC_FULLOPEN | CC_ANYCOLOR, &owner);
    EXPECT_EQ(chosen.DoModal(), IDOK);
    EXPECT_EQ(chosen.GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(seen.initial, RGB(200, 100, 50));
    EXPECT_EQ(seen.flags, CC_FULLOPEN | CC_ANYCOLOR);
    EXPECT_EQ(seen.parent, &owner);

    CColorDialog::SetAnswerer([](const CColorDialog::Request&) { return std::optional<COLORREF>(); });
    CColorDialog cancelled(RGB(200, 100, 50));
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetColor(), RGB(200, 100, 50));
    // The answerer is shared by all dialogs, so it is cleared here to let the next test reach the
    // Qt dialog.
    CColorDialog::SetAnswerer({});
}

TEST(ColorDialog, TheOperatorsDialogStartsFromTheInitialColour)
{
    qtTestApp();
    QColor shown;
    whenColourDialogOpens([&shown](QColorDialog& dialog) {
        shown = dialog.currentColor();
        dialog.setCurrentColor(QColor(10, 20, 30));
        dialog.accept();
    });
    CColorDialog picked(RGB(200, 100, 50), CC_FULLOPEN);
    EXPECT_EQ(picked.DoModal(), IDOK);
    EXPECT_EQ(shown, QColor(200, 100, 50));
    EXPECT_EQ(picked.GetColor(), RGB(10, 20, 30));

    whenColourDialogOpens([](QColorDialog& dialog) {
        // A new colour is picked before the rejection, so keeping the old one is proved and not
        // just left untouched.
        dialog.setCurrentColor(QColor(10, 20, 30));
        dialog.reject();
    });
    CColorDialog cancelled(RGB(200, 100, 50));
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetColor(), RGB(200, 100, 50));
}
