#pragma once

#include "platform/CSize.h"
#include "platform/gui/GdiTypes.h"

#include <QFont>

#include <cstdint>
#include <string>

struct TEXTMETRIC {
    std::int32_t tmHeight = 0; // ascent plus descent
    std::int32_t tmAscent = 0;
    std::int32_t tmDescent = 0;
    std::int32_t tmInternalLeading = 0;
    std::int32_t tmExternalLeading = 0;
    std::int32_t tmAveCharWidth = 0;
    std::int32_t tmMaxCharWidth = 0;
};

inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_BOLD = 700;

inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr int LF_FACESIZE = 32;

// A font description. Escapement is the angle of the text's baseline in
// tenths of a degree, counter-clockwise; the width and the precision and
// pitch fields are kept but not used in drawing.
struct LOGFONTW {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;
    std::int32_t lfEscapement = 0;
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = 0;
    std::uint8_t lfItalic = 0;
    std::uint8_t lfUnderline = 0;
    std::uint8_t lfStrikeOut = 0;
    std::uint8_t lfCharSet = DEFAULT_CHARSET;
    std::uint8_t lfOutPrecision = 0;
    std::uint8_t lfClipPrecision = 0;
    std::uint8_t lfQuality = 0;
    std::uint8_t lfPitchAndFamily = 0;
    wchar_t lfFaceName[LF_FACESIZE] = {};
};

// A font by face name, height and weight. A negative height is the
// character height in pixels, a positive one the cell height; fontconfig
// picks the face ("Arial" is Liberation Sans here).
class CFont {
public:
    CFont() = default;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    BOOL CreateFont(int height, int weight, const wchar_t* faceName, bool italic = false);
    // A font of a size in tenths of a point, at 96 dots per inch.
    BOOL CreatePointFont(int pointSize, const wchar_t* faceName);
    BOOL CreateFontIndirect(const LOGFONTW* description);
    // The description the font was made from; false for a font not created.
    BOOL GetLogFont(LOGFONTW* description) const;
    bool IsCreated() const { return m_created; }
    // Back to the state before any Create call.
    void DeleteObject()
    {
        m_font = QFont();
        m_log = LOGFONTW();
        m_created = false;
    }
    const QFont& font() const { return m_font; }
    // Tenths of a degree, counter-clockwise.
    int escapement() const { return m_log.lfEscapement; }

    // The font a context or window uses while none is chosen.
    static const CFont& defaultFont();

    TEXTMETRIC metrics() const;
    // The one-line extent of a text.
    CSize textExtent(const std::wstring& text) const;

private:
    QFont m_font;
    LOGFONTW m_log;
    bool m_created = false;
};
