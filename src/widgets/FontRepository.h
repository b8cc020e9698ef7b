#pragma once

#include "widgets/FontDescriptor.h"

#include <map>
#include <memory>

class CFont;

// One font object per distinct caption font description, for the life of
// the process (or until Destroy). GUI thread only.
class FontRepository {
public:
    FontRepository& operator=(const FontRepository&) { return *this; }

    // Made on first request: height = size, weight 700 when bold else 100,
    // anti-aliased, the face name cut to 31 characters. A font the platform
    // cannot make is cached and returned all the same. Valid until Destroy.
    static CFont* GetFont(const FontDescriptor& font);
    static void Destroy();

    static std::map<FontDescriptor, std::unique_ptr<CFont>> m_fonts;
};
