#pragma once

#include "platform/gui/CDataExchange.h"
#include "platform/gui/CWnd.h"
#include "platform/gui/DialogResults.h"
#include "platform/gui/DialogTemplate.h"

#include <memory>
#include <vector>

class CDC;
class QEventLoop;

// A window made from a dialog template with its controls. Modal runs nest
// in Qt's event loop and register the dialog as its owner's popup; Enter
// and Escape give the OK and Cancel commands, the close box WM_CLOSE,
// which cancels unless a derived dialog says otherwise. The background is
// erased through WM_ERASEBKGND before every WM_PAINT.
class CDialog : public CWnd {
public:
    CDialog() = default;
    // The template is looked up in the resource module current when the
    // dialog is created.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_templateId(templateId), m_parentWnd(parent) {}
    ~CDialog() override;

    // IDOK, IDCANCEL or what EndDialog gave; -1 when there is no such
    // template or the window could not be made.
    virtual int DoModal();
    // Modeless, from the template of that id; WS_CHILD in the template's
    // style makes it a child of parent.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate& dialog, CWnd* parent);
    // Ends a modal run with the result; hides a modeless dialog.
    void EndDialog(int result);
    // Runs DoDataExchange; save takes the controls' values into the members.
    BOOL UpdateData(BOOL save = true);
    // The template's dialog units in this dialog's pixels.
    CRect MapDialogRect(const CRect& units) const;
    CWnd* GetOwner() const { return m_parentWnd; }
    bool IsModal() const { return m_loop != nullptr; }

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

protected:
    // DoModal on a template made by the caller.
    int RunModalIndirect(const DialogTemplate& dialog);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual void DoDataExchange(CDataExchange*) {}
    // True lets the layer centre the dialog on its owner (or the screen).
    virtual BOOL CheckAutoCenter() { return true; }
    // The command of a control (low word of wParam: its id); true when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A control's WM_NOTIFY; true when handled, with the answer in result.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void OnClose() { OnCancel(); }
    // Fills the client with the button face; true when the background is done.
    virtual BOOL OnEraseBkgnd(CDC* dc);
    void CenterWindow();

    UINT m_templateId = 0;
    CWnd* m_parentWnd = nullptr;

private:
    friend void DDX_Control(CDataExchange*, int, CWnd&);
    class KeyFilter;

    void bindControl(int id, CWnd& control);
    void eraseBackground();
    void watchKeys(QWidget* widget);

    DialogTemplate m_template;
    std::vector<std::unique_ptr<CWnd>> m_items;
    QEventLoop* m_loop = nullptr;
    int m_result = IDCANCEL;
    bool m_ended = false;
};
