#include "widgets/CAdvComboEdit.h"

#include <QWidget>

namespace {

constexpr std::uintptr_t kForegroundTimer = 1;
constexpr unsigned kForegroundDelayMs = 100;

} // namespace

int CAdvComboEdit::OnCreate()
{
    if (CEdit::OnCreate() == -1)
        return -1;
    SetTimer(kForegroundTimer, kForegroundDelayMs);
    return 0;
}

void CAdvComboEdit::OnTimer(std::uintptr_t id)
{
    KillTimer(id);
    if (widget())
        widget()->window()->activateWindow();
    CEdit::OnTimer(id);
}
