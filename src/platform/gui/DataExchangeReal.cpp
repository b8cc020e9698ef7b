/*
 * Carries floating-point numbers between a dialog's controls and variables, in the direction
 * m_bSaveAndValidate gives. The float and double entry points share one template for the exchange
 * and one for the range check. A range check belongs after the exchange of its value, and stays
 * quiet once m_failed is set.
 */
#include "platform/gui/DataExchangeReal.h"

#include "platform/gui/CDialog.h"

#include <cerrno>
#include <cwchar>
#include <sstream>
#include <type_traits>

namespace {

template <typename Real>
void exchangeReal(CDataExchange* exchange, int id, Real& value)
{
    CWnd* control = exchange->m_pDlgWnd->GetDlgItem(id);
    if (!control)
        return;
    if (!exchange->m_bSaveAndValidate) {
        std::wostringstream text;
        text.precision(std::is_same_v<Real, float> ? 6 : 15);
        text << value;
        control->SetWindowText(text.str());
        return;
    }
    const std::wstring text = control->GetWindowText();
    const wchar_t* begin = text.c_str();
    while (*begin == L' ')
        ++begin;
    wchar_t* end = nullptr;
    // wcstod reports overflow through errno but never clears it, so a stale ERANGE would reject a
    // good number.
    errno = 0;
    const double number = std::wcstod(begin, &end);
    while (end && *end == L' ')
        ++end;
    // Blank text leaves end at begin; "12 " passes because the loop stepped over the trailing
    // space, while "12a" stops at the a and fails.
    if (end == begin || !end || *end != 0 || errno == ERANGE) {
        exchange->Fail(L"Please enter a number.");
        return;
    }
    value = static_cast<Real>(number);
}

template <typename Real>
void validateReal(CDataExchange* exchange, Real value, Real minimum, Real maximum)
{
    // A NaN fails both comparisons, so it is reported as out of range.
    if (!exchange->m_bSaveAndValidate || exchange->m_failed || (value >= minimum && value <= maximum))
        return;
    std::wostringstream message;
    message << L"Please enter a number between " << minimum << L" and " << maximum << L".";
    exchange->Fail(message.str());
}

} // namespace

void DDX_Text(CDataExchange* exchange, int id, float& value)
{
    exchangeReal(exchange, id, value);
}

void DDX_Text(CDataExchange* exchange, int id, double& value)
{
    exchangeReal(exchange, id, value);
}

void DDV_MinMaxFloat(CDataExchange* exchange, float value, float minimum, float maximum)
{
    validateReal(exchange, value, minimum, maximum);
}

void DDV_MinMaxDouble(CDataExchange* exchange, double value, double minimum, double maximum)
{
    validateReal(exchange, value, minimum, maximum);
}
