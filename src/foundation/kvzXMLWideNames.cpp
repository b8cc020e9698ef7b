#include "foundation/kvzXMLWideNames.h"

#include "foundation/kvzXMLExpansion.h"
#include "foundation/kvzXMLParseMemory.h"

#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>

using namespace xercesc;

namespace kvzxml {

namespace {

constexpr XMLSize_t kFewestChains = 257;
// A distinct name takes at least a few bytes of the file ("<a/>"); a chain
// for every sixteen keeps them a handful long.
constexpr std::size_t kBytesPerChain = 16;

} // namespace

WideNameDocument::WideNameDocument(DOMImplementation* implementation, MemoryManager* manager, XMLSize_t chains)
    : DOMDocumentImpl(implementation, manager)
{
    // The base pools nothing before this: its own table is left unused in
    // the document's heap.
    if (chains <= fNameTableSize)
        return;
    auto** table = static_cast<DOMStringPoolEntry**>(allocate(sizeof(DOMStringPoolEntry*) * chains));
    std::fill(table, table + chains, nullptr);
    fNameTable = table;
    fNameTableSize = chains;
}

WideNameImplementation& WideNameImplementation::instance()
{
    static WideNameImplementation implementation;
    return implementation;
}

const XMLCh* WideNameImplementation::features()
{
    static const XMLCh kFeatures[] = u"KvzWideNames";
    return kFeatures;
}

DOMDocument* WideNameImplementation::createDocument(MemoryManager* const manager)
{
    const auto* memory = dynamic_cast<const ParseMemory*>(manager);
    const std::size_t bytes = memory ? memory->fileBytes() : 0;
    // No file admitted holds more distinct names than the check allows: a
    // file long in text gets no longer table.
    const XMLSize_t chains =
        std::max<XMLSize_t>(kFewestChains, std::min<XMLSize_t>(bytes / kBytesPerChain, kvzxml::kMaxDistinctNames) | 1);
    return new (manager) WideNameDocument(this, manager, chains);
}

DOMImplementation* WideNameImplementation::getDOMImplementation(const XMLCh* features) const
{
    return XMLString::equals(features, WideNameImplementation::features())
        ? const_cast<WideNameImplementation*>(this)
        : nullptr;
}

void registerWideNames()
{
    // The registry puts xerces' own implementation in only while it holds
    // none, so it is asked for first.
    static const XMLCh kCore[] = u"Core";
    DOMImplementationRegistry::getDOMImplementation(kCore);
    DOMImplementationRegistry::addSource(&WideNameImplementation::instance());
}

} // namespace kvzxml
