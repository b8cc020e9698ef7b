#pragma once

#include <xercesc/parsers/SAXParser.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kvzxml {

// A SAX read of a document in which every declared general entity stands
// for one private-use character (or for nothing, when the read only looks
// for the document's own private-use characters), adding up what the parse
// proper would build: text, attribute values, attribute defaults where
// declared, cloned at the end of each ATTLIST and taken by every element
// (those written inside entities included) and counted by the nodes they
// make, declarations, comments, and every expansion of every entity
// (parameter entities' too); and the names the parse proper keeps in
// tables: distinct names of elements and attributes, notations, elements
// given attribute lists, the attributes of one start tag. A reference
// to an entity from its own text, or to one never declared, is refused at
// once, as the parse proper refuses it. Past a bound it throws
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
    // private-use characters.
    ExpansionCounter(std::size_t limit, const Literals* literals);
    // Only finds the document's own private-use characters in attribute
    // values and defaults, up to and with value number last.
    ExpansionCounter(Literals& found, std::size_t last);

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
                      const bool, const bool) override;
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
        std::unordered_map<std::u16string, std::size_t> byName;
    };
    struct Expansion {
        std::size_t characters = 0;
        std::size_t expansions = 0; // the entities it expands in turn
    };
    static constexpr std::size_t kUnknown = SIZE_MAX;

    void add(std::size_t characters);
    void addWork(std::size_t characters);
    void addExpansions(std::size_t expansions);
    std::size_t measureValue(const XMLCh* text, std::size_t size, bool expands);
    Expansion expansion(std::size_t entity);
    std::size_t defaultsTaken(std::u16string_view text, std::size_t tag);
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
    std::unordered_set<const xercesc::XMLElementDecl*> m_elementNames;
    std::unordered_set<std::u16string> m_attributeNames;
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
