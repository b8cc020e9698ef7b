#pragma once

#include "foundation/kvzXMLNode.h"
#include "widgets/tButtonStyle.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

class kvzXMLFile;

// The bases of the styles of one style file, each resolved once: a style's
// basename names the first "style" element of that name among the root's
// children, whose own base is applied before it, and so on. What a chain
// gives is kept by name, so a file of long chains loads in time linear in
// its styles. Only the root's children are styles: one written inside
// another element is neither loaded nor a base, and is logged by name, so
// that what loads, what bases find and what a save writes are one set.
class StyleBases {
public:
    explicit StyleBases(kvzXMLFile& file);
    StyleBases(const StyleBases&) = delete;
    StyleBases& operator=(const StyleBases&) = delete;

    // The style of the element with its bases applied first, for each
    // child of the root in turn. False, and the style left out with a log
    // line, when a base is missing or the chain of bases comes back to a
    // name it passed, and when the element has no name or its name is taken
    // (the first "style" element of a name, else the first element of it
    // loaded here, is the style of that name).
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
        // For a chain that ends on a name no style holds: that name.
        std::wstring missing;
    };

    Entry* find(const std::wstring& name);
    // Whether the element is the one style of its name: logs it when not.
    bool ownsItsName(const kvzXMLNode& element, const std::wstring& name);
    // Resolves the entry and every entry its chain passes.
    void resolve(Entry& top);
    // An element that no base name finds (of another tag, or of a name too
    // long to be searched for) on its resolved base.
    bool loadOnBase(tButtonStyle& style, const kvzXMLNode& element, const std::wstring& base,
                    std::wstring& loopsAt, std::wstring& missing);
    // Logs every "style" element below the child of the root: none loads.
    static void logNested(const kvzXMLNode& child);

    std::unordered_map<std::wstring, Entry> m_byName;
    // The names of the elements loaded that no base name finds.
    std::unordered_set<std::wstring> m_otherNames;
};
