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

// Why the document in bytes would expand past expandedTextLimit, or empty
// when it stays within it or is no XML (the parse proper then says why).
// Decided by a parse that stands every declared entity in for one
// character and adds up what that entity would expand to, so the long text
// is never built.
std::wstring expansionRefusal(const std::string& bytes, const XMLCh* systemId);

} // namespace kvzxml
