#include "console/TouchButton.h"

#include "commonui/utilsOrvena.h"
#include "platform/gui/CClientDC.h"
#include "platform/gui/CDC.h"

#include <cwctype>
#include <string>
#include <vector>

namespace {

// The caption keeps clear of the button's rounded border on each side.
constexpr int kCaptionMargin = 9;

struct LineSize {
    int width = 0;
    int height = 0;
};

LineSize measureLine(CDC& dc, const std::wstring& line, int width)
{
    CRect rect(0, 0, width, 0);
    dc.DrawText(line, &rect, DT_CALCRECT | DT_CENTER);
    return {rect.Width(), rect.Height()};
}

std::wstring joinLines(const std::vector<std::wstring>& lines)
{
    std::wstring text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += L'\n';
        text += lines[i];
    }
    return text;
}

// Text ending in a lower-case letter and an upper-case one keeps the
// upper-case letter visible behind two dots.
std::wstring ellipsisFor(const std::wstring& text)
{
    const std::size_t n = text.size();
    if (n > 2 && std::iswupper(static_cast<wint_t>(text[n - 1])) && std::iswlower(static_cast<wint_t>(text[n - 2])))
        return std::wstring(L"..") + text[n - 1];
    return L"...";
}

// Puts the ellipsis behind the last line, shortened until both fit.
void endWithEllipsis(CDC& dc, std::vector<std::wstring>& lines, int width)
{
    const std::wstring ellipsis = ellipsisFor(joinLines(lines));
    std::wstring& last = lines.back();
    while (!last.empty() && measureLine(dc, last + ellipsis, width).width >= width)
        last.pop_back();
    last += ellipsis;
}

} // namespace

bool CTouchButton::SetButtonCaption(const CString& text, bool truncate)
{
    if (!GetSafeHwnd())
        return false;
    CRect client;
    GetClientRect(&client);
    const int width = client.Width() - kCaptionMargin;
    const int height = client.Height();

    CClientDC dc(this);
    CFont* previousFont = m_font ? dc.SelectObject(m_font) : nullptr;
    const std::vector<CString> wrapped = utilsOrvena::WrapStr(&dc, text, width);

    std::vector<std::wstring> result;
    if (!wrapped.empty())
        result.push_back(wrapped.front().str());
    bool failed = false;
    int total = 0;
    for (std::size_t i = 0; i < wrapped.size(); ++i) {
        const std::wstring& line = wrapped[i].str();
        const LineSize size = measureLine(dc, line, width);
        total += size.height;
        const bool heightFits = total < height;
        if (heightFits && size.width < width) {
            if (i > 0)
                result.push_back(line);
            continue;
        }
        if (!truncate) {
            failed = true;
            break;
        }
        if (i > 0 && heightFits)
            result.push_back(line);
        endWithEllipsis(dc, result, width);
        if (!heightFits)
            break;
    }
    if (m_font)
        dc.SelectObject(previousFont);
    if (failed)
        return false;
    SetWindowText(joinLines(result));
    return true;
}
