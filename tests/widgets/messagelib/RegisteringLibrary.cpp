#include "RegisteringLibrary.h"

#include "platform/RegisteredMessages.h"

namespace {

const UINT g_ownMessage = RegisterWindowMessage(L"RegisteringLibrary own message");
const UINT g_escapeMessage = RegisterWindowMessage(L"WM_XEDIT_VK_ESCAPE");

} // namespace

UINT RegisteringLibraryOwnMessage()
{
    return g_ownMessage;
}

UINT RegisteringLibraryEscapeMessage()
{
    return g_escapeMessage;
}
