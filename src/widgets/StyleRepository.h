#pragma once

#include "widgets/tButtonStyle.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The process-wide store of button styles, read from the protocol file
// "ButtonStyles.xml" on first use, keyed by style number. A style derives
// from the style its basename names: the base's element is applied first.
// GUI thread only.
class StyleRepository {
public:
    struct Deleter {
        void operator()(StyleRepository* repository) const { delete repository; }
    };

    // Never null; with no styles when the file cannot be read.
    static StyleRepository& GetInstance();
    // A later GetInstance reads the file again.
    static void DestroyInstance();

    const tButtonStyle* GetStyle(int number) const;
    // The first in ascending number whose name is exactly this.
    const tButtonStyle* GetStyle(const std::wstring& name) const;
    std::vector<const tButtonStyle*> GetAllStyles() const;
    // A new style gets the smallest free number and, when style 0 exists,
    // its name as base name; the caller's style receives both. A style
    // without a name, or of a name another style holds, is refused with a
    // log line naming it (false): the next load would leave it out.
    bool UpdateStyle(tButtonStyle& style, bool isNew);
    // Every style against its base, into the file; false when a style could
    // not be stored or the file not written.
    bool Save();

private:
    StyleRepository() = default;
    ~StyleRepository() = default;

    bool Load();
    // Stores the style under its number, which no style holds.
    void Add(std::unique_ptr<tButtonStyle> style);
    // A style whose number another holds takes the next number above the
    // highest one held, logged, so that the first of a number keeps it and
    // no style the file holds is lost at the next save.
    void Renumber(std::vector<std::unique_ptr<tButtonStyle>> later);

    std::map<int, std::unique_ptr<tButtonStyle>> m_styles;
    // Name and number of every style, so that a name finds its first style
    // in ascending number without a walk over all.
    std::set<std::pair<std::wstring, int>> m_names;

    static std::unique_ptr<StyleRepository, Deleter> m_instance;
};
