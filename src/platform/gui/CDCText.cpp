#include "platform/gui/CDC.h"
#include "platform/gui/CFont.h"

#include <utility>

CFont* CDC::SelectObject(CFont* font)
{
    return std::exchange(m_font, font);
}

const CFont& CDC::GetCurrentFont() const
{
    return m_font && m_font->IsCreated() ? *m_font : CFont::defaultFont();
}

BOOL CDC::GetTextMetrics(TEXTMETRIC* metrics) const
{
    if (!metrics)
        return false;
    *metrics = GetCurrentFont().metrics();
    return true;
}

CSize CDC::GetTextExtent(const std::wstring& text) const
{
    return GetCurrentFont().textExtent(text);
}
