/*
 * An edit control for a date and time laid out by a mask such as DD.MM.YYYY: a run of one field
 * letter is a number, any other character a literal. SetDateTime writes a value through the mask
 * and GetDateTime reads the text back through it, both by way of vDateTimeWalk. The key handlers
 * take the value from the text each time, change one digit or step one field, and keep the change
 * only when it gives a valid date.
 */
#include "widgets/VDateTimeEdit.h"

#include "platform/WideFormat.h"
#include "platform/gui/InputMessages.h"
#include "widgets/WidgetsMessages.h"

#include <QLineEdit>

#include <array>
#include <cwctype>
#include <optional>

namespace {

constexpr UINT kDateTimeContextMenu = 0x007B;

// The components in this order: day, month, year, hour, minute, second.
enum VDateTimePart { kVDay, kVMonth, kVYear, kVHour, kVMinute, kVSecond };
using VDateTimeParts = std::array<int, 6>;

struct VDateTimeLimits {
    int low;
    int high;
};

// The field of a mask letter; nothing for a literal.
std::optional<VDateTimePart> vDateTimeField(wchar_t letter)
{
    switch (letter) {
    case L'D': return kVDay;
    case L'M': return kVMonth;
    case L'Y': return kVYear;
    case L'h': return kVHour;
    case L'm': return kVMinute;
    case L's': return kVSecond;
    default: return std::nullopt;
    }
}

// Writing lets day 0 through (an invalid value shows as the lower limits);
// reading does not.
VDateTimeLimits vDateTimeLimits(VDateTimePart part, bool writing)
{
    switch (part) {
    case kVDay: return {writing ? 0 : 1, 31};
    case kVMonth: return {1, 12};
    case kVYear: return {1900, 9990};
    case kVHour: return {0, 23};
    default: return {0, 59};
    }
}

int vDateTimeClamp(int value, VDateTimeLimits limits)
{
    return value < limits.low ? limits.low : value > limits.high ? limits.high : value;
}

VDateTimeParts vDateTimePartsOf(const COleDateTime& value)
{
    return {value.GetDay(), value.GetMonth(), value.GetYear(), value.GetHour(), value.GetMinute(), value.GetSecond()};
}

COleDateTime vDateTimeInvalid()
{
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    return invalid;
}

// Calls field(part, start, width) for each run of one field letter and
// literal(index) for every other character.
template <class Field, class Literal>
bool vDateTimeWalk(const std::wstring& mask, Field field, Literal literal)
{
    for (std::size_t i = 0; i < mask.size();) {
        const auto part = vDateTimeField(mask[i]);
        if (!part) {
            if (!literal(i))
                return false;
            ++i;
            continue;
        }
        std::size_t end = i;
        // A field ends where the letter changes, so DDMM is two fields of width 2 without a
        // literal between them.
        while (end < mask.size() && mask[end] == mask[i])
            ++end;
        if (!field(*part, i, end - i))
            return false;
        i = end;
    }
    return true;
}

// A field's characters without blanks as a number: digits with at most a
// leading sign, not empty.
std::optional<int> vDateTimeNumber(const std::wstring& characters)
{
    std::wstring kept;
    for (const wchar_t c : characters)
        if (c != L' ')
            kept += c;
    std::size_t i = 0;
    bool negative = false;
    if (!kept.empty() && (kept[0] == L'-' || kept[0] == L'+')) {
        negative = kept[0] == L'-';
        i = 1;
    }
    if (i == kept.size())
        return std::nullopt;
    long value = 0;
    for (; i < kept.size(); ++i) {
        if (kept[i] < L'0' || kept[i] > L'9')
            return std::nullopt;
        // Only values up to 99999999 still grow, so the result is at most 999999999 and fits an
        // int. Later characters are still checked to be digits.
        if (value < 100000000)
            value = value * 10 + (kept[i] - L'0');
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace

VDateTimeEdit::VDateTimeEdit() = default;

VDateTimeEdit::~VDateTimeEdit() = default;

void VDateTimeEdit::takeOver()
{
    TakeKeysAsMessages();
    // Turns off the menu that Qt would open; WindowProc stops the message for the other one.
    if (widget())
        widget()->setContextMenuPolicy(Qt::NoContextMenu);
}

void VDateTimeEdit::PreSubclassWindow()
{
    takeOver();
    SetDateTime(COleDateTime::GetCurrentTime());
    CEdit::PreSubclassWindow();
}

int VDateTimeEdit::OnCreate()
{
    const int result = CEdit::OnCreate();
    takeOver();
    SetDateTime(COleDateTime::GetCurrentTime());
    return result;
}

void VDateTimeEdit::SetDateTime(COleDateTime value)
{
    const bool valid = value.GetStatus() == COleDateTime::valid;
    // Each -1 is below its lower limit and is clamped up to it, so an invalid value shows as
    // 00.01.1900 under DD.MM.YYYY.
    const VDateTimeParts parts = valid ? vDateTimePartsOf(value) : VDateTimeParts{-1, -1, -1, -1, -1, -1};
    std::wstring text;
    vDateTimeWalk(
        m_mask,
        [&](VDateTimePart part, std::size_t, std::size_t width) {
            // A width of 2 gives the format %02d, and day 5 prints as 05. Text and mask line up
            // place by place as long as each field is wide enough for its value, which for the
            // year means YYYY.
            const std::wstring format = platform::wformat(L"%%0%dd", static_cast<int>(width));
            text += platform::wformat(format.c_str(), vDateTimeClamp(parts[part], vDateTimeLimits(part, true)));
            return true;
        },
        [&](std::size_t i) {
            text += m_mask[i];
            return true;
        });
    // Replacing the text must not lose the user's place, so the caret is read before and set again
    // after.
    const int position = caret();
    SetWindowText(text);
    moveCaret(position);
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_DATETIME_EDIT, 1, 0);
}

COleDateTime VDateTimeEdit::GetDateTime()
{
    return GetDateTime(CString(GetWindowText()));
}

COleDateTime VDateTimeEdit::GetDateTime(CString text)
{
    // Fields that the mask lacks keep the current time's values: under hh:mm the text reads as
    // today, with the present second.
    VDateTimeParts parts = vDateTimePartsOf(COleDateTime::GetCurrentTime());
    const std::wstring& given = text.str();
    std::size_t next = 0;
    const bool fits = vDateTimeWalk(
        m_mask,
        [&](VDateTimePart part, std::size_t, std::size_t width) {
            // Text that ends early gives a short or empty field; an empty one is no number and
            // makes the whole text invalid.
            const std::wstring characters = given.substr(std::min(next, given.size()), width);
            next += characters.size();
            const auto number = vDateTimeNumber(characters);
            if (!number)
                return false;
            // A number out of range is moved to the nearest limit, month 13 to 12 and day 00 to 1.
            // A day its month does not have, such as 31 February, passes here and is left to
            // SetDateTime below.
            parts[part] = vDateTimeClamp(*number, vDateTimeLimits(part, false));
            return true;
        },
        [&](std::size_t i) {
            if (next >= given.size() || given[next] != m_mask[i])
                return false;
            ++next;
            return true;
        });
    if (!fits)
        return vDateTimeInvalid();
    COleDateTime value;
    if (value.SetDateTime(parts[kVYear], parts[kVMonth], parts[kVDay], parts[kVHour], parts[kVMinute],
                          parts[kVSecond]) != 0)
        return vDateTimeInvalid();
    return value;
}

void VDateTimeEdit::SetMask(CString mask)
{
    // Read before the mask changes, since the text is still laid out by the old one.
    const COleDateTime value = GetDateTime();
    m_mask = mask.str();
    SetDateTime(value);
}

int VDateTimeEdit::caret() const
{
    int start = 0;
    int end = 0;
    GetSel(start, end);
    return start;
}

void VDateTimeEdit::moveCaret(int position)
{
    // Equal start and end set a caret without a selection.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(position), position);
    SendMessage(EM_SCROLLCARET);
}

void VDateTimeEdit::stepRight(int position)
{
    const int length = static_cast<int>(m_mask.size());
    int next = position + 1;
    // Skips literals: under DD.MM.YYYY the caret goes from 1 to 3, past the dot at 2. After the
    // last field it stops at the mask's end.
    while (next < length && !vDateTimeField(m_mask[static_cast<std::size_t>(next)]))
        ++next;
    moveCaret(next);
}

LRESULT VDateTimeEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kDateTimeContextMenu)
        return 0;
    return CEdit::WindowProc(message, wParam, lParam);
}

void VDateTimeEdit::OnChar(UINT character, UINT, UINT)
{
    const int position = caret();
    // Moves the caret one place left and deletes nothing, so the text keeps the mask's form.
    if (character == VK_BACK || character == 0x26) {
        moveCaret(position > 0 ? position - 1 : 0);
        return;
    }
    const std::wstring text = GetWindowText();
    const int length = static_cast<int>(text.size());
    const int maskLength = static_cast<int>(m_mask.size());
    if (character >= L'0' && character <= L'9') {
        const auto at = static_cast<std::size_t>(position);
        const auto digit = static_cast<wchar_t>(character);
        // The digit replaces one character in a copy, which is stored only if it reads as a valid
        // date. Typing 4 at the start of 15.03.2024 gives day 45, read as 31, and the text becomes
        // 31.03.2024; with 15.02.2024 the result is no date and the text stays.
        if (position < length && position < maskLength && text[at] != digit && vDateTimeField(m_mask[at])) {
            std::wstring changed = text;
            changed[at] = digit;
            const COleDateTime value = GetDateTime(CString(changed));
            if (value.GetStatus() == COleDateTime::valid)
                SetDateTime(value);
        }
    }
    // Reached for a refused digit and for any other character too, so each of them moves the caret
    // on.
    stepRight(position);
}

void VDateTimeEdit::OnKeyDown(UINT key, UINT, UINT)
{
    // Removing a character would shift the text against the mask.
    if (key == VK_INSERT || key == VK_DELETE)
        return;
    if (key != VK_UP && key != VK_DOWN) {
        EditDefault(WM_KEYDOWN, key, 1);
        return;
    }
    const int position = caret();
    // Behind the mask there is no letter to look up.
    if (position >= static_cast<int>(m_mask.size())) {
        EditDefault(WM_KEYDOWN, key, 1);
        return;
    }
    auto part = vDateTimeField(m_mask[static_cast<std::size_t>(position)]);
    // On a literal the field just before it is stepped: under DD.MM.YYYY a caret at 2 changes the
    // day.
    if (!part && position > 0)
        part = vDateTimeField(m_mask[static_cast<std::size_t>(position - 1)]);
    const COleDateTime current = GetDateTime();
    if (!part) {
        EditDefault(WM_KEYDOWN, key, 1);
        // Writes back the value read before the default handling, so the text is laid out by the
        // mask again.
        SetDateTime(current);
        return;
    }
    VDateTimeParts parts = vDateTimePartsOf(current);
    // There is no carry into the next field: a step that SetDateTime refuses, such as month 12 to
    // 13, leaves the text as it is.
    parts[*part] += key == VK_UP ? 1 : -1;
    COleDateTime stepped;
    if (current.GetStatus() == COleDateTime::valid &&
        stepped.SetDateTime(parts[kVYear], parts[kVMonth], parts[kVDay], parts[kVHour], parts[kVMinute],
                            parts[kVSecond]) == 0)
        SetDateTime(stepped);
}
