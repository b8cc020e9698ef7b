#pragma once

#include <xercesc/parsers/SAXParser.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kvzxml {

// A SAX read of a document in which every declared general entity stands for
// one private-use character (or for nothing, when the read only looks for
// the document's own private-use characters), adding up what the parse
// proper would build: text, attribute values, attribute defaults where
// declared, cloned at the end of each ATTLIST and taken by every element
// (those written inside entities included) and counted by the nodes they
// make, declarations, comments, and every expansion of every entity
// (parameter entities' too); and the names the parse proper keeps in tables:
// distinct names (of elements and attributes, declared or written,
// processing instructions' targets, entities, notations and namespaces, and
// the short texts and values libxml2 keeps among them), notations, elements
// given attribute lists, the attributes of one start tag (those written
// inside entities too); and the namespace declarations in scope that the
// parse proper searches for each prefix of every element and attribute,
// innermost first, and for a prefix declared nowhere through all of them. A
// reference to an entity from its own text, or to one never declared, is
// refused at once, as the parse proper refuses it. Past a bound it throws
// ExpansionRefused.
class ExpansionCounter : public xercesc::SAXParser {
public:
    // Private-use characters of the document's own, per attribute value or
    // default (numbered in document order): they are no stand-ins.
    struct Literal {
        std::size_t value;
        std::uint16_t slot;
        std::uint32_t count;
    };
    using Literals = std::vector<Literal>;

    // Counts against limit; literals, when given, names the document's own
    // private-use characters. The parser takes its memory from memory.
    ExpansionCounter(std::size_t limit, const Literals* literals, xercesc::MemoryManager* memory);
    // Only finds the document's own private-use characters in attribute
    // values and defaults, up to and with value number last.
    ExpansionCounter(Literals& found, std::size_t last, xercesc::MemoryManager* memory);

    // Whether an attribute value or default held a character that is a
    // stand-in or the document's own: counted as a stand-in, so a refusal
    // may be too strict.
    bool ambiguous() const { return m_ambiguous; }
    // Whether the content has begun with no entity or default declared: a
    // document failing past here has nothing left to measure.
    bool nothingExpands() const { return m_content && m_values.empty() && !m_defaults; }
    // The number of attribute values and defaults read so far.
    std::size_t values() const { return m_value; }

    void entityDecl(const xercesc::DTDEntityDecl& decl, const bool isPEDecl, const bool isIgnored) override;
    void attDef(const xercesc::DTDElementDecl& element, const xercesc::DTDAttDef& def, const bool) override;
    void endAttList(const xercesc::DTDElementDecl& element) override;
    void elementDecl(const xercesc::DTDElementDecl& decl, const bool) override;
    // A parameter entity's text ends in a comment of its own, so that every
    // expansion of it is told here and counted against the expansions.
    void doctypeComment(const XMLCh* const comment) override;
    void doctypePI(const XMLCh* const target, const XMLCh* const data) override;
    void doctypeWhitespace(const XMLCh* const, const XMLSize_t size) override;
    void notationDecl(const xercesc::XMLNotationDecl&, const bool) override;
    void startElement(const xercesc::XMLElementDecl& decl, const unsigned int, const XMLCh* const,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes, const XMLSize_t count,
                      const bool isEmpty, const bool) override;
    void endElement(const xercesc::XMLElementDecl&, const unsigned int, const bool, const XMLCh* const) override;
    void startEntityReference(const xercesc::XMLEntityDecl& decl) override;
    void endEntityReference(const xercesc::XMLEntityDecl& decl) override;
    void docCharacters(const XMLCh* const chars, const XMLSize_t size, const bool) override;
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t size, const bool) override;
    void docComment(const XMLCh* const comment) override;
    void docPI(const XMLCh* const target, const XMLCh* const data) override;
    void error(const unsigned int code, const XMLCh* const domain, const xercesc::XMLErrorReporter::ErrTypes type,
               const XMLCh* const text, const XMLCh* const systemId, const XMLCh* const publicId,
               const XMLFileLoc line, const XMLFileLoc column) override;

private:
    // What an element takes from its attribute defaults.
    struct Defaults {
        std::size_t definitions = 0;
        std::size_t total = 0;
        std::size_t namespaces = 0; // of the defaults, those declaring one
        std::unordered_map<std::u16string, std::size_t> byName;
    };
    struct Expansion {
        std::size_t characters = 0;
        std::size_t expansions = 0; // the entities it expands in turn
        // The element and attribute names its start tags hold, each looked
        // up among the namespace declarations in scope; and the
        // declarations they make, which all count as in scope for each.
        std::size_t lookups = 0;
        std::size_t declarations = 0;
    };
    static constexpr std::size_t kUnknown = SIZE_MAX;

    static void fold(Expansion& outer, const Expansion& inner);
    void add(std::size_t characters);
    void addWork(std::size_t characters);
    void addExpansions(std::size_t expansions);
    std::size_t measureValue(const XMLCh* text, std::size_t size, bool expands);
    Expansion expansion(std::size_t entity);
    std::size_t tagInEntity(std::u16string_view text, std::size_t tag, Expansion& total);
    enum class NameOf { Element, Attribute, Other };
    void addName(std::u16string_view name, NameOf kind);
    void addContentNames(const xercesc::DTDElementDecl& decl);
    void addText(std::u16string_view text, bool spaceToo);
    void addLookups(std::size_t names, std::size_t inScope);
    void contentStarts();
    std::size_t entityNamed(const XMLCh* name) const;
    [[noreturn]] void refuseReference(std::u16string_view name, bool itself) const;

    const std::size_t m_limit;
    const Literals* m_literals = nullptr;
    Literals* m_found = nullptr;
    const std::size_t m_last = SIZE_MAX;
    std::size_t m_literalAt = 0;
    std::size_t m_text = 0;
    std::size_t m_work = 0;
    std::size_t m_expansions = 0;
    std::size_t m_declarations = 0;
    std::size_t m_value = 0;
    std::size_t m_depth = 0;
    bool m_defaults = false;
    bool m_content = false;
    bool m_ambiguous = false;
    std::size_t m_notations = 0;
    std::size_t m_lookups = 0;
    // The namespace declarations of each open element, and their sum.
    std::vector<std::size_t> m_declared;
    std::size_t m_inScope = 0;
    // Looked up by views of the parser's text, copied only when new.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>{}(name); }
    };
    using Names = std::unordered_set<std::u16string, NameHash, std::equal_to<>>;
    // Kept apart: xerces keeps a declaration for each name of an element,
    // whatever else shares its spelling.
    Names m_elementNames;
    Names m_attributeNames;
    Names m_otherNames;
    std::unordered_map<std::u16string, std::size_t> m_index;
    // General entities whose text is not measured: external or unparsed.
    std::unordered_map<std::u16string, bool> m_unmeasured;
    std::vector<std::u16string> m_values;
    std::vector<bool> m_onWalk;
    std::vector<Expansion> m_totals;
    std::unordered_map<std::u16string, Defaults> m_elements;
};

// Thrown past the bound, with why.
struct ExpansionRefused {
    std::wstring why;
};

// Thrown where nothing is left to count: the last value a search for
// literals needs.
struct NothingToExpand {};

} // namespace kvzxml
