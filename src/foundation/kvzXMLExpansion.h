#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <cstddef>
#include <string>

namespace kvzxml {

// Each expansion of a declared entity makes the parser set up a reader of
// its own (some 170 KB of buffers), so xerces' default cap of 50,000 lets
// nested entities of a few hundred bytes keep a load busy for seconds. Our
// files declare few entities, if any.
inline constexpr std::size_t kEntityExpansionLimit = 1000;

// The most characters a file's text may come to once the parser has
// expanded its entities and filled in its attribute defaults: the larger of
// kExpandedTextFloor and kExpandedTextFactor times the file's size in bytes.
// A count of expansions alone does not bound this: one entity of 64k
// characters referenced 999 times is 65 million characters.
inline constexpr std::size_t kExpandedTextFloor = std::size_t{1} << 20;
inline constexpr std::size_t kExpandedTextFactor = 4;
std::size_t expandedTextLimit(std::size_t fileBytes);

// The most entities (general and parameter) a document may declare, and the
// most attributes it may declare of one element. The parse proper keeps its
// declarations in tables whose cost grows faster than their number, and
// copies every default of an element at the end of each of its attribute
// lists; our files declare a handful, if any.
inline constexpr std::size_t kMaxEntityDeclarations = 2048;
inline constexpr std::size_t kMaxAttributeDefinitions = 256;

// The most notations a document may declare, and the most elements it may
// give attribute lists: the parse proper keeps both in tables of a fixed
// number of chains, so their cost grows with the square of their number.
inline constexpr std::size_t kMaxDeclaredNames = 2048;

// The most distinct names of elements and attributes a document may use.
// libxml2's table of names stops growing at 16,384 chains, so past some
// ten thousand names each new one costs more, and xerces keeps a
// declaration of some hundred bytes for each name of element however its
// document pools them; our files use some hundreds.
inline constexpr std::size_t kMaxDistinctNames = 100000;

// The most attributes one element may be written with: libxml2 looks for a
// repeated one among all before it.
inline constexpr std::size_t kMaxAttributesOfElement = 1024;

// What one node made of an attribute default (the attribute, or its text)
// costs, in characters of text: a node takes some hundred bytes beside its
// text, and the defaults of an element are made again, node by node, at the
// end of each of its attribute lists and for every element taking them.
inline constexpr std::size_t kDefaultNodeCharacters = 32;

// The longest text (a literal, a value, a comment) the check reads whole:
// libxml2's own cap on one text. The check's parser holds such a text in a
// buffer it grows by doubling, so no one block of the check may take more
// than kMaxTextBlockBytes.
inline constexpr std::size_t kMaxTextCharacters = 10000000;
inline constexpr std::size_t kMaxTextBlockBytes = 4 * kMaxTextCharacters;

// What the check of a document found. Refused: past the bound, why says
// why. NotXml: the check's parser, the XML file classes' own, cannot read
// the document; why gives the line and the parser's message.
enum class ExpansionVerdict { Admitted, Refused, NotXml };
struct ExpansionCheck {
    ExpansionVerdict verdict = ExpansionVerdict::Admitted;
    std::wstring why;
};

// Whether the document in bytes stays within expandedTextLimit, the caps
// above and the parse proper's kEntityExpansionLimit, which references to
// parameter entities count against as well. Decided by a parse that stands every
// declared entity in for one character and adds up what that entity would
// expand to, so the long text is never built.
ExpansionCheck checkExpansion(const std::string& bytes, const XMLCh* systemId);

// Why the document in bytes is refused, or empty when it is admitted: for
// readers whose own parser is another, a document the check cannot read
// (an encoding that parser reads and this one does not, say) is refused
// too, since it was never measured.
std::wstring expansionRefusal(const std::string& bytes, const XMLCh* systemId = nullptr);

} // namespace kvzxml
