#include "foundation/kvzXMLExpansion.h"

#include "foundation/kvzXMLExpansionCounter.h"
#include "foundation/kvzXMLImpl.h"
#include "foundation/kvzXMLParseMemory.h"
#include "foundation/kvzXMLText.h"
#include "platform/WideFormat.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <algorithm>

using namespace xercesc;

namespace kvzxml {

std::size_t expandedTextLimit(std::size_t fileBytes)
{
    if (fileBytes > (SIZE_MAX / 2) / kExpandedTextFactor)
        return SIZE_MAX / 2;
    return std::max(kExpandedTextFloor, kExpandedTextFactor * fileBytes);
}

namespace {

// The memory of one run of the check: within the budget of the file, and
// no block past kMaxTextBlockBytes.
void armForCheck(ParseMemory& memory, std::size_t fileBytes)
{
    memory.arm(fileBytes);
    memory.limitBlocks(kMaxTextBlockBytes);
}

// Reads the document with counter, whose parser takes its memory from
// memory; the verdict.
ExpansionCheck run(ExpansionCounter& counter, const ParseMemory& memory, const std::string& bytes,
                   const XMLCh* systemId)
{
    try {
        // Without handlers of its own the parser reports neither text nor
        // declarations to the counter.
        HandlerBase handlers;
        SecurityManager security;
        security.setEntityExpansionLimit(kEntityExpansionLimit);
        counter.setValidationScheme(SAXParser::Val_Never);
        counter.setDoNamespaces(false);
        counter.setLoadExternalDTD(false);
        counter.setDisableDefaultEntityResolution(true);
        counter.setXMLEntityResolver(refusingResolver());
        // The parse proper's cap on expansions: each reference costs the
        // parser a reader, here as there.
        counter.setSecurityManager(&security);
        counter.setErrorHandler(&handlers);
        counter.setDocumentHandler(&handlers);
        counter.setDTDHandler(&handlers);
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(),
                                 systemId ? systemId : u"document");
        counter.parse(source);
    } catch (const NothingToExpand&) {
    } catch (const ExpansionRefused& refused) {
        return {ExpansionVerdict::Refused, refused.why};
    } catch (const SAXParseException& error) {
        // The parse proper reads it, and says where it fails, itself.
        if (counter.nothingExpands())
            return {};
        return {ExpansionVerdict::NotXml, platform::wformat(L"line %lld: %s", static_cast<long long>(error.getLineNumber()),
                                                             fromXml(error.getMessage()).c_str())};
    } catch (const XMLException& error) {
        return {ExpansionVerdict::NotXml, fromXml(error.getMessage())};
    } catch (const OutOfMemoryException&) {
        if (memory.blockRefused())
            return {ExpansionVerdict::Refused,
                    platform::wformat(L"one of its texts is longer than some %zu characters", kMaxTextCharacters)};
        return {ExpansionVerdict::Refused, L"it cannot be measured in the memory there is"};
    } catch (...) {
        return {ExpansionVerdict::NotXml, L"it cannot be read"};
    }
    return {};
}

} // namespace

ExpansionCheck checkExpansion(const std::string& bytes, const XMLCh* systemId)
{
    if (!platformStarted())
        return {ExpansionVerdict::NotXml, L"the XML parser is not running"};
    const std::size_t limit = expandedTextLimit(bytes.size());
    ParseMemory memory;
    armForCheck(memory, bytes.size());
    ExpansionCounter counter(limit, nullptr, &memory);
    const ExpansionCheck first = run(counter, memory, bytes, systemId);
    if (first.verdict != ExpansionVerdict::Refused || !counter.ambiguous())
        return first;
    // An attribute value held private-use characters: find which of them
    // are the document's own, up to where it was refused, and count again.
    ExpansionCounter::Literals literals;
    ParseMemory finding;
    armForCheck(finding, bytes.size());
    ExpansionCounter finder(literals, counter.values(), &finding);
    run(finder, finding, bytes, systemId);
    ParseMemory counting;
    armForCheck(counting, bytes.size());
    ExpansionCounter again(limit, &literals, &counting);
    return run(again, counting, bytes, systemId);
}

std::wstring expansionRefusal(const std::string& bytes, const XMLCh* systemId)
{
    const ExpansionCheck check = checkExpansion(bytes, systemId);
    switch (check.verdict) {
    case ExpansionVerdict::Admitted:
        return {};
    case ExpansionVerdict::Refused:
        return check.why;
    case ExpansionVerdict::NotXml:
        break;
    }
    return L"what its entities expand to cannot be measured (" + check.why + L")";
}

} // namespace kvzxml
