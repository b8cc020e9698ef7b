/*
 * Builds a QFont from a platform font description and measures text with it. CreatePointFont and
 * CreateFont only prepare their arguments; CreateFontIndirect does the work and keeps the
 * description beside the QFont for GetLogFont.
 */
#include "platform/gui/CFont.h"

#include <algorithm>

#include <QFontMetrics>

#include <cstdlib>

BOOL CFont::CreateFont(int height, int weight, const wchar_t* faceName, bool italic)
{
    LOGFONTW description;
    description.lfHeight = height;
    description.lfWeight = weight;
    description.lfItalic = italic;
    const std::wstring face = faceName ? faceName : L"Arial";
    // Copies at most LF_FACESIZE - 1 characters, leaving the last place for the terminator.
    face.copy(description.lfFaceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&description);
}

BOOL CFont::CreateFontIndirect(const LOGFONTW* description)
{
    if (!description)
        return false;
    m_log = *description;
    m_log.lfFaceName[LF_FACESIZE - 1] = 0;
    const int height = m_log.lfHeight;
    m_font = QFont(QString::fromWCharArray(m_log.lfFaceName[0] ? m_log.lfFaceName : L"Arial"));
    m_font.setItalic(m_log.lfItalic != 0);
    m_font.setUnderline(m_log.lfUnderline != 0);
    m_font.setStrikeOut(m_log.lfStrikeOut != 0);
    // Only two weights come out: anything below FW_BOLD is drawn as normal.
    m_font.setWeight(m_log.lfWeight >= FW_BOLD ? QFont::Bold : QFont::Normal);
    // A height of 0 asks for the default, 13 pixels.
    const int pixels = std::abs(height) > 0 ? std::abs(height) : 13;
    m_font.setPixelSize(pixels);
    if (height > 0) {
        // A cell height: take off the font's internal leading.
        const QFontMetrics metrics(m_font);
        // With height 16 and metrics 19 high, 3 pixels come off and the size becomes 13. A
        // negative height is already the character size and skips this.
        const int internal = metrics.height() - pixels;
        if (internal > 0 && pixels - internal > 0)
            m_font.setPixelSize(pixels - internal);
    }
    m_created = true;
    return true;
}

BOOL CFont::GetLogFont(LOGFONTW* description) const
{
    // Answers the description as it was asked for, not the pixel size worked out from it.
    if (!description || !m_created)
        return false;
    *description = m_log;
    return true;
}

const CFont& CFont::defaultFont()
{
    // Never deleted, so the reference stays valid even while static objects are destroyed at exit.
    static CFont* font = [] {
        auto* f = new CFont;
        f->CreateFont(-13, FW_NORMAL, L"Arial");
        return f;
    }();
    return *font;
}

TEXTMETRIC CFont::metrics() const
{
    const QFontMetrics fm(m_font);
    TEXTMETRIC tm;
    tm.tmAscent = fm.ascent();
    tm.tmDescent = fm.descent();
    tm.tmHeight = fm.ascent() + fm.descent();
    tm.tmInternalLeading = tm.tmHeight - m_font.pixelSize();
    tm.tmExternalLeading = std::max(fm.leading(), 0);
    tm.tmAveCharWidth = fm.averageCharWidth();
    tm.tmMaxCharWidth = fm.maxWidth();
    return tm;
}

CSize CFont::textExtent(const std::wstring& text) const
{
    const QFontMetrics fm(m_font);
    return {fm.horizontalAdvance(QString::fromStdWString(text)), fm.ascent() + fm.descent()};
}

BOOL CFont::CreatePointFont(int pointSize, const wchar_t* faceName)
{
    // pointSize is in tenths of a point at 96 pixels per inch; adding 360, half of 720, rounds to
    // nearest. 90 gives 9000 / 720, so 12 pixels, passed on as -12 to mean character height.
    const int pixels = (pointSize * 96 + 360) / 720;
    return CreateFont(-std::max(pixels, 1), FW_NORMAL, faceName);
}
