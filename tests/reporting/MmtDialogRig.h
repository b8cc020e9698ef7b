/*
 * Opens the custom measurement dialog under Qt and works it from inside its own modal loop. A test
 * calls whenOpen() before DoModal(), because DoModal() does not return until the dialog ends. The
 * act then runs from a timer, drives the controls through press(), choose() and type(), and has to
 * end the dialog itself. The constructor prepares the application, the age tables and the strings,
 * so the rig must exist before any dialog.
 */
#pragma once

#include "ObstetricTables.h"
#include "ReportRig.h"

#include "Reporting/CMmtDlg.h"
#include "foundation/KvzTString.h"
#include "platform/gui/BalloonTipWindow.h"
#include "platform/gui/CButton.h"
#include "platform/gui/GuiMessages.h"
#include "platform/gui/ComboBoxMessages.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

// The age tables name "Hadlock" measurements, some that no field can be
// bound to; the string table names the tools and the dialog's texts.
inline constexpr const char* kDialogHadlockAges = R"x(<tables author="Hadlock">
  <table type="age" name="BPD" unit="mm"><data/></table>
  <table type="age" name="AC" unit="mm"><data/></table>
  <table type="age" name="HC" unit="mm"><data/></table>
  <table type="age" name="FL" unit="mm"><data/></table>
  <table type="age" name="CRL" unit="mm"><data/></table>
  <table type="age" name="EFW" unit="g"><data/></table>
  <table type="age" name="HC/AC" unit="ratio"><data/></table>
  <table type="age" name="BPD (outer)" unit="mm"><data/></table>
  <table type="age" name="A\B" unit="mm"><data/></table>
</tables>)x";
// Each line is a key, an equals sign and a text. The tests compare against the texts on the right,
// so a change here needs the same change there.
inline constexpr const char* kDialogStrings = "mmtdlg.title=Custom Measurement\n"
                                              "mmtdlg.incomplete=Incomplete\n"
                                              "mmtdlg.missing.precision=Choose a precision\n"
                                              "mmtdlg.missing.unit=Choose a unit\n"
                                              "mmtdlg.missing.item=Choose an item\n"
                                              "mmtdlg.missing.tool=Choose a tool\n"
                                              "mmtdlg.missing.name=Type a name\n"
                                              "mmt.name.bdistance=B Distance\n"
                                              "mmt.name.curvedistance=Curved Distance\n"
                                              "mmt.name.mdistance=M Distance\n"
                                              "mmt.name.ellipse=Ellipse\n"
                                              "mmt.name.pointbypoint=Point by Point\n"
                                              "mmt.name.continual=Continual\n";

struct MmtDialogRig {
    MmtDialogRig()
    {
        qtTestApp();
        useObTableFolders(scratch);
        scratch.folder.write("ObTables/hadlock.xml", kDialogHadlockAges);
        KvzTString::loadStringTable(scratch.folder.write("strings.txt", kDialogStrings));
    }
    // The string table is loaded and unloaded through static calls, so without this it would stay
    // loaded after the rig is gone.
    ~MmtDialogRig() { KvzTString::unloadStringTable(); }

    // Acts on the dialog once it is on screen; the act ends it.
    static void whenOpen(std::function<void(CMmtDlg&)> act)
    {
        // The timer keeps its own copy of act, but whatever act captured by reference has to live
        // until DoModal() returns.
        QTimer::singleShot(10, [act] {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* dialog = dynamic_cast<CMmtDlg*>(CWnd::FromWidget(widget)); dialog && widget->isVisible()) {
                    // The act may end the dialog, so the loop stops right after it instead of
                    // going on over widget pointers that may no longer be valid.
                    act(*dialog);
                    return;
                }
            // No visible dialog yet, so the search is armed again for another 10 ms.
            whenOpen(act);
        });
    }
    // The command goes straight to the dialog, so it arrives even while the button is disabled, as
    // OK is without a name.
    static void press(CMmtDlg& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)); }
    static void choose(CMmtDlg& dialog, CComboBox& box, const std::wstring& text)
    {
        // In Win32 a selection made from code sends no CBN_SELCHANGE, so the notification that a
        // user's choice would cause is sent by hand afterwards.
        box.SelectString(-1, text.c_str());
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(box.GetDlgCtrlID(), CBN_SELCHANGE),
                           reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
    }
    static void type(CMmtDlg& dialog, const std::wstring& text)
    {
        dialog.m_nameBox.SetWindowText(text);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CMmtDlg::kNameBoxId, CBN_EDITCHANGE),
                           reinterpret_cast<LPARAM>(dialog.m_nameBox.GetSafeHwnd()));
    }
    static std::vector<std::wstring> entries(const CComboBox& box)
    {
        std::vector<std::wstring> all;
        for (int i = 0; i < box.GetCount(); ++i)
            all.push_back(box.GetLBText(i));
        return all;
    }
    static std::wstring selected(const CComboBox& box)
    {
        return box.GetCurSel() < 0 ? std::wstring() : box.GetLBText(box.GetCurSel());
    }
    static std::wstring tip(const CMmtDlg& dialog)
    {
        // A missing tip window and an inactive one both read as an empty string.
        const BalloonTipWindow* window = dialog.GetToolTipWindow();
        return window && window->isActive() ? window->text() : std::wstring();
    }

    MeasurementScratch scratch;
};
