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

// What the check of a document found. Refused: past the bound, why says
// why. NotXml: the check's parser, the XML file classes' own, cannot read
// the document; why gives the line and the parser's message.
enum class ExpansionVerdict { Admitted, Refused, NotXml };
struct ExpansionCheck {
    ExpansionVerdict verdict = ExpansionVerdict::Admitted;
    std::wstring why;
};

// Whether the document in bytes stays within expandedTextLimit and the
// parse proper's kEntityExpansionLimit. Decided by a parse that stands every
// declared entity in for one character and adds up what that entity would
// expand to, so the long text is never built.
ExpansionCheck checkExpansion(const std::string& bytes, const XMLCh* systemId);

// Why the document in bytes is refused, or empty when it is admitted: for
// readers whose own parser is another, a document the check cannot read
// (an encoding that parser reads and this one does not, say) is refused
// too, since it was never measured.
std::wstring expansionRefusal(const std::string& bytes, const XMLCh* systemId = nullptr);

} // namespace kvzxml
