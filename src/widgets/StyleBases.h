#pragma once

#include "foundation/kvzXMLNode.h"
#include "widgets/tButtonStyle.h"

#include <memory>
#include <string>
#include <unordered_map>

class kvzXMLFile;

// The bases of the styles of one style file, each resolved once: a style's
// basename names the first "style" element of that name in the file, whose
// own base is applied before it, and so on. What a chain gives is kept by
// name, so a file of long chains loads in time linear in its styles.
class StyleBases {
public:
    explicit StyleBases(kvzXMLFile& file);
    StyleBases(const StyleBases&) = delete;
    StyleBases& operator=(const StyleBases&) = delete;

    // The style of the element with its bases applied first. False, and the
    // style left out, when a base is missing or the chain of bases comes
    // back to a name it passed, which is logged.
    bool Load(tButtonStyle& style, const kvzXMLNode& element);

private:
    enum class State { Unresolved, Walking, Resolved, Failed };
    struct Entry {
        kvzXMLNode element;
        std::wstring name;
        State state = State::Unresolved;
        std::unique_ptr<tButtonStyle> style;
        // For a chain that loops: the base at which it comes back.
        std::wstring loopsAt;
    };

    Entry* find(const std::wstring& name);
    // Resolves the entry and every entry its chain passes.
    void resolve(Entry& top);
    // The chain of an element that is not the first of its name is walked
    // on its own: the names it meets are its own, not those of the first.
    bool loadAlone(tButtonStyle& style, const kvzXMLNode& element, std::wstring& loopsAt);

    std::unordered_map<std::wstring, Entry> m_byName;
};
