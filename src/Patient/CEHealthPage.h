#pragma once

#include "platform/CString.h"
#include "widgets/CCustomTabPageDialog.h"

#include <functional>

// The settings of the FTP exam upload as a page of the archive systems
// dialog: the switch, the server and its login, and whether an operator
// with an e-mail address must be chosen. It tests the connection and opens
// the operators dialog, which holds the addresses.
class CEHealthPage : public CCustomTabPageDialog {
public:
    static constexpr UINT kTemplateId = 23;
    static constexpr UINT kUserNameId = 1051;
    static constexpr UINT kPasswordId = 1052;
    static constexpr UINT kPortId = 1053;
    static constexpr UINT kTestConnectionId = 1165;
    static constexpr UINT kEnableId = 1245;
    static constexpr UINT kServerId = 1249;
    static constexpr UINT kOperatorsId = 1262;
    static constexpr UINT kOperatorsGroupId = 1263;
    static constexpr UINT kConnectionGroupId = 1264;
    static constexpr UINT kForceOperatorId = 1266;

    // Reads the values from the profile.
    explicit CEHealthPage(CWnd* parent = nullptr);

    // What the "Operators..." button runs in place of the operators dialog
    // (modal, without parent); null gives the dialog back.
    static void SetOperatorsDialog(std::function<void(CWnd* parent)> run);

    void UpdateControls();
    void TestConnection();
    void ShowOperators();
    // Stores the values shown; nothing when the port is not a number.
    void Save() override;

    CString m_userName;
    CString m_server;
    CString m_password;
    int m_port = 21;
    int m_enabled = 0;
    int m_forceOperator = 0;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
