#include "widgets/FontRepository.h"

#include "platform/gui/CFont.h"

#include <algorithm>

std::map<FontDescriptor, std::unique_ptr<CFont>> FontRepository::m_fonts;

namespace {

constexpr std::uint8_t kAntialiasedQuality = 4;
constexpr int kThinWeight = 100;

} // namespace

CFont* FontRepository::GetFont(const FontDescriptor& font)
{
    if (auto it = m_fonts.find(font); it != m_fonts.end())
        return it->second.get();
    LOGFONTW description;
    description.lfHeight = font.size;
    description.lfWeight = font.bold ? FW_BOLD : kThinWeight;
    description.lfCharSet = DEFAULT_CHARSET;
    description.lfQuality = kAntialiasedQuality;
    const std::size_t length = std::min<std::size_t>(font.name.size(), LF_FACESIZE - 1);
    std::copy_n(font.name.begin(), length, description.lfFaceName);
    description.lfFaceName[length] = L'\0';
    auto created = std::make_unique<CFont>();
    created->CreateFontIndirect(&description);
    CFont* result = created.get();
    m_fonts[font] = std::move(created);
    return result;
}

void FontRepository::Destroy()
{
    m_fonts.clear();
}
