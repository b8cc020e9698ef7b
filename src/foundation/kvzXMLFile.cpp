/*
 * Opens, checks, edits, searches and saves XML documents held as Xerces DOM trees. A file is read
 * whole into bytes, measured by refused for what its entities would expand to, and only then
 * parsed under a memory budget; open keeps the resulting tree, while checkDocument parses with a
 * parser of its own and keeps nothing. The open document, its builder, the parse memory and the
 * last error live in m_impl, and the searches and edits need a document there first. Opening and
 * saving take the lock that CSyncedFileAdmin gives for the path, so the two don't overlap on one
 * file.
 */
#include "foundation/kvzXMLFile.h"

#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/XmlLayoutWriter.h"
#include "foundation/kvzString.h"
#include "foundation/kvzXMLExpansion.h"
#include "foundation/kvzXMLFileTarget.h"
#include "foundation/kvzXMLImpl.h"
#include "foundation/kvzXMLSearch.h"
#include "foundation/kvzXMLText.h"
#include "foundation/kvzXMLWideNames.h"
#include "platform/PathString.h"
#include "platform/Utf8.h"
#include "platform/WideFormat.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/parsers/DOMLSParserImpl.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

using namespace xercesc;
using namespace kvzxml;

namespace {

// Stops the parse at the first error: a file that is not well-formed must
// not yield a partial tree.
class ParseErrors : public DOMErrorHandler {
public:
    // A warning lets the parse go on and leaves m_failed alone, so a document that only draws
    // warnings is still accepted. Any graver error records its line and message and returns false
    // to end the parse. Without a location the line is given as 0.
    bool handleError(const DOMError& error) override
    {
        if (error.getSeverity() == DOMError::DOM_SEVERITY_WARNING)
            return true;
        m_failed = true;
        const DOMLocator* where = error.getLocation();
        m_text = platform::wformat(L"not XML: line %lld: %s",
                                   static_cast<long long>(where ? where->getLineNumber() : 0),
                                   fromXml(error.getMessage()).c_str());
        return false;
    }
    bool failed() const { return m_failed; }
    // The first error, with its line.
    const std::wstring& text() const { return m_text; }

private:
    // Tested by parseBytes beside the returned pointer, since a document pointer alone doesn't
    // show that the parse ran clean to its end.
    bool m_failed = false;
    std::wstring m_text;
};

// Binary mode keeps the bytes as they stand in the file, so the parser sees the encoding and line
// ends unchanged and bytes.size() is the figure the memory budget starts from. An empty file reads
// as true with no bytes and is left for the expansion check to judge.
bool readWholeFile(const std::wstring& path, std::string& bytes)
{
    std::ifstream in(std::filesystem::path(platform::toUtf8(path)), std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The URI a parsed local file is known by: "file://" and its absolute path.
std::wstring fileUri(const std::wstring& path)
{
    // With a working directory of /srv/data, a path of a/b.xml becomes /srv/data/a/b.xml before it
    // is canonicalized and prefixed. The error_code form of current_path doesn't throw; if it
    // fails, cwd is empty and the path is taken from the root.
    std::wstring absolute = path;
    if (platform::isRelativePath(path)) {
        std::error_code error;
        std::string cwd = std::filesystem::current_path(error).string();
        absolute = platform::fromUtf8(cwd) + L"/" + path;
    }
    return kFileUriPrefix + platform::canonicalizePath(absolute);
}

// Shared by open and checkDocument, so both parsers stop at the same number of entity expansions.
void limitExpansion(SecurityManager& security)
{
    security.setEntityExpansionLimit(kEntityExpansionLimit);
}

// The parser of open: no validation, namespaces taken literally, and no
// external DTD, entity or schema is ever fetched; its document pools names
// in a table sized by the file.
void configureBuilder(DOMLSParser* builder, SecurityManager* security)
{
    // The builder is given a pointer to this manager, so the manager has to live as long as the
    // builder does; open passes the one in m_impl.
    limitExpansion(*security);
    // Set before the parse, because the parser creates its document through the implementation
    // chosen here. The cast is needed as the DOMLSParser interface has no such setting.
    if (auto* parser = dynamic_cast<AbstractDOMParser*>(builder))
        parser->useImplementation(WideNameImplementation::features());
    DOMConfiguration* config = builder->getDomConfig();
    config->setParameter(XMLUni::fgDOMNamespaces, false);
    config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
    config->setParameter(XMLUni::fgXercesLoadSchema, false);
    config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    config->setParameter(XMLUni::fgXercesEntityResolver, refusingResolver());
    config->setParameter(XMLUni::fgXercesSecurityManager, security);
}

// A file whose entities would expand past the limit is refused before the
// parse proper builds any of its text; one line says which and why. A file
// the check cannot read is not read at all: the parse proper, the same
// parser, would stop at the same place, having built what it found there.
bool refused(const std::string& bytes, const std::wstring& path, std::wstring& error)
{
    // An admitted file leaves error as the caller set it. The two failing verdicts are told apart
    // by how error starts, "not XML: " or "refused: ", and checkDocument relies on the first of
    // these, so the wording can't change in one place alone. Only the second prints a line here.
    const ExpansionCheck check = checkExpansion(bytes, XStr(fileUri(path)).get());
    switch (check.verdict) {
    case ExpansionVerdict::Admitted:
        return false;
    case ExpansionVerdict::NotXml:
        error = L"not XML: " + check.why;
        return true;
    case ExpansionVerdict::Refused:
        break;
    }
    error = L"refused: " + check.why;
    platform::wprint(L"File %s is refused: %s\n", path.c_str(), check.why.c_str());
    return true;
}

DOMDocument* parseBytes(DOMLSParser* builder, const std::string& bytes, const std::wstring& uri,
                        std::wstring& error)
{
    XStr systemId(uri);
    // The source reads from bytes without taking them over, so bytes must stay unchanged until the
    // parse returns. The false given to the wrapper keeps it from deleting source, which is on the
    // stack.
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), systemId.get());
    Wrapper4InputSource input(&source, false);
    ParseErrors errors;
    DOMConfiguration* config = builder->getDomConfig();
    config->setParameter(XMLUni::fgDOMErrorHandler, &errors);
    DOMDocument* document = nullptr;
    try {
        document = builder->parse(&input);
    } catch (...) {
        // The handler is a local of this function while the builder outlives it, so it is unhooked
        // on both ways out. Left in place, the builder would hold a pointer to a dead object.
        config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(nullptr));
        throw;
    }
    config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<DOMErrorHandler*>(nullptr));
    // Either sign is enough to fail. A recorded error gives its own text with the line; a parse
    // that yields nothing and reports nothing gets the bare "not XML".
    if (!document || errors.failed()) {
        error = errors.failed() ? errors.text() : L"not XML";
        return nullptr;
    }
    // This URI is what getDocumentPath later returns.
    document->setDocumentURI(systemId.get());
    return document;
}

std::string narrowMessage(const XMLCh* message)
{
    // The result is copied into a std::string before the temporary kvzString is destroyed, so no
    // pointer into it escapes.
    return static_cast<const char*>(kvzString(fromXml(message)));
}

bool equalsIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    // Strings of different length never match, which also keeps the index within b. Letters are
    // folded one at a time with towlower, so the outcome for letters beyond ASCII follows the C
    // locale in force.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    }
    return true;
}

// Applies the edits to one element; false when the element was removed.
bool applyEdits(kvzXMLNode& node, int type, const std::vector<kvzXMLFile::EditRecord>& edits)
{
    // Read once, as every edit is matched against this name, ignoring case. The edits run in list
    // order on the same element, so a later one sees what an earlier one did.
    const std::wstring tag = node.getName();
    auto named = [&](const std::wstring& name) { return equalsIgnoringCase(tag, name); };
    auto setNamed = [](kvzXMLNode& target, const kvzXMLFile::EditRecord& edit) {
        if (!edit.attributeName.empty())
            target.setAttribute(edit.attributeName, edit.attributeValue);
    };
    auto textOrNull = [](const kvzXMLFile::EditRecord& edit) {
        // Null stands for no text. The pointer leads into the edit record, which outlives the
        // createElement call it is used in.
        return edit.text.empty() ? nullptr : edit.text.c_str();
    };
    for (const kvzXMLFile::EditRecord& edit : edits) {
        // Type 0 sets an attribute. With elementName "b", parentName "a" and x=1, a node b gets
        // x=1 directly, while a node a is asked for a child b, which is created if absent, and
        // that child gets x=1. The element test comes first, so a node matching both names is
        // treated as the element itself. The text is used only for a newly created child; an
        // existing one keeps its own.
        if (type == 0 && named(edit.elementName)) {
            setNamed(node, edit);
        } else if (type == 0 && named(edit.parentName)) {
            kvzXMLNode child = node.getChildByName(edit.elementName.c_str(), false);
            if (!child.isValid() || child.getName().empty())
                child = node.createElement(edit.elementName.c_str(), textOrNull(edit));
            // Type 1 removes. An attribute name drops that attribute, a non-empty text drops the
            // node's value whatever the text says, and both may happen in one edit. Only when both
            // are empty does the element itself go; the remaining edits are then skipped, since
            // the node is no longer there to take them.
            setNamed(child, edit);
        } else if (type == 1 && named(edit.elementName)) {
            if (!edit.attributeName.empty())
                node.removeAttribute(edit.attributeName.c_str());
            if (!edit.text.empty())
                node.removeValue();
            if (edit.attributeName.empty() && edit.text.empty()) {
                node.removeElement();
                return false;
            }
        } else if (type == 2 && named(edit.parentName)) {
            // The new child is named by elementName, the record's name for the
            // element an edit acts on.
            kvzXMLNode child = node.createElement(edit.elementName.c_str(), textOrNull(edit));
            setNamed(child, edit);
        }
    }
    return true;
}

} // namespace

kvzXMLFile::kvzXMLFile() : m_impl(std::make_unique<kvz_xml_impl>()) {}

// Destruction and moves are defined here, where kvz_xml_impl is a complete type, as the unique_ptr
// needs it to be when it deletes. A moved-from file has a null m_impl, which is why the public
// methods test it before following it.
kvzXMLFile::~kvzXMLFile() = default;
kvzXMLFile::kvzXMLFile(kvzXMLFile&& other) noexcept = default;
kvzXMLFile& kvzXMLFile::operator=(kvzXMLFile&& other) noexcept = default;

kvzXMLNode kvzXMLFile::at(void* node) const
{
    return kvzXMLNode(m_impl.get(), node);
}

// Passes when no document is open. With one open, refuseIfOpen fails and leaves it untouched;
// otherwise it is closed and the outcome of that close is the answer. The caller must already know
// that m_impl isn't null.
bool kvzXMLFile::passesOpenRule(bool refuseIfOpen)
{
    if (!m_impl->document)
        return true;
    return !refuseIfOpen && m_impl->close();
}

bool kvzXMLFile::open(const std::wstring& path, bool refuseIfOpen)
{
    // passesOpenRule comes last because it may close the current document: an empty path or a
    // missing implementation is turned down while that document is still open.
    if (!m_impl || !m_impl->implementation || path.empty() || !passesOpenRule(refuseIfOpen))
        return false;
    m_impl->close();
    // Set once the memory is armed, so that the budget is asked about only when this call got as
    // far as its own parse.
    bool measured = false;
    try {
        auto* ls = dynamic_cast<DOMImplementationLS*>(m_impl->implementation);
        m_impl->builder =
            ls ? ls->createLSParser(DOMImplementationLS::MODE_SYNCHRONOUS, nullptr, &m_impl->memory) : nullptr;
        if (!m_impl->builder)
            return false;
        configureBuilder(m_impl->builder, &m_impl->security);
        // Held through reading, checking and parsing. access is declared before lock, so the
        // critical section is still alive when lock releases it.
        std::shared_ptr<CriticalSection> access = CSyncedFileAdmin::GetAccess(path);
        CriticalSectionLock lock(*access);
        std::string bytes;
        // Stands as the reason if readWholeFile fails; refused and parseBytes replace it with
        // theirs when they reject the file.
        std::wstring error = L"cannot be read";
        if (readWholeFile(path, bytes) && !refused(bytes, path, error)) {
            // Armed for the parse alone, after the check, and disarmed even when the parse throws,
            // so later work on the document isn't held to the budget.
            m_impl->memory.arm(bytes.size());
            measured = true;
            try {
                m_impl->document = parseBytes(m_impl->builder, bytes, fileUri(path), error);
            } catch (...) {
                m_impl->memory.disarm();
                throw;
            }
            m_impl->memory.disarm();
        }
        m_impl->loadTime = platform::GetLocalTime();
        m_impl->openError = m_impl->document ? L"" : error;
    } catch (...) {
        m_impl->document = nullptr;
        m_impl->openError = L"not XML";
    }
    // Past its budget the parse stopped where it was; what it built goes
    // with the builder.
    if (measured && m_impl->memory.exceeded()) {
        const std::wstring why = parseMemoryRefusal(m_impl->memory.budget());
        m_impl->document = nullptr;
        m_impl->openError = L"refused: " + why;
        platform::wprint(L"File %s is refused: %s\n", path.c_str(), why.c_str());
    }
    if (m_impl->document)
        return true;
    m_impl->close();
    return false;
}

std::wstring kvzXMLFile::openError() const
{
    return m_impl ? m_impl->openError : L"";
}

bool kvzXMLFile::open(const wchar_t* path, bool refuseIfOpen)
{
    return open(std::wstring(path ? path : L""), refuseIfOpen);
}

bool kvzXMLFile::newDocument(const wchar_t* rootName, bool refuseIfOpen)
{
    if (!m_impl || !m_impl->implementation || !passesOpenRule(refuseIfOpen))
        return false;
    // Closing comes before the test of rootName, so a null name returns false with the former
    // document already closed.
    m_impl->close();
    if (!rootName)
        return false;
    try {
        // The document takes its memory from the Xerces default manager, not from the budgeted one
        // that open uses. A root name that isn't a valid XML name makes this throw, and the call
        // then reports false.
        m_impl->document = m_impl->implementation->createDocument(nullptr, XStr(rootName).get(), nullptr,
                                                                  XMLPlatformUtils::fgMemoryManager);
    } catch (...) {
        m_impl->document = nullptr;
    }
    return m_impl->document != nullptr;
}

bool kvzXMLFile::close()
{
    return m_impl ? m_impl->close() : true;
}

bool kvzXMLFile::save(const wchar_t* path)
{
    if (!m_impl || !m_impl->document || !path)
        return false;
    try {
        std::shared_ptr<CriticalSection> access = CSyncedFileAdmin::GetAccess(path);
        CriticalSectionLock lock(*access);
        // Tidying comes before the layout is written, so its changes are in the saved bytes. The
        // text is built in memory first, and the file is replaced only if that succeeded, so a
        // failure in the writer leaves the file on disk as it was.
        m_impl->tidy();
        std::string bytes;
        if (XmlLayoutWriter::write(*m_impl, bytes)
            && replaceFileContents(platform::toUtf8(path), bytes.data(), bytes.size())) {
            // Reached only after the contents were replaced; the load time is then renewed to
            // match the file just written.
            CSyncedFileAdmin::SetModified(path);
            m_impl->loadTime = platform::GetLocalTime();
            return true;
        }
    } catch (...) {
    }
    // A failed write, a failed replacement and an exception all end here, after the lock is
    // released. A null path or no open document returned earlier without a message.
    platform::wprint(L"\nFailed to save file %s\n", path);
    return false;
}

bool kvzXMLFile::isDocumentOpen() const
{
    return m_impl && m_impl->document;
}

bool kvzXMLFile::checkDocument(const std::wstring& path)
{
    // The parser's exceptions are made in its memory, and caught below.
    ParseMemory memory;
    try {
        std::string bytes;
        // Whether the platform has started is asked first, before any parser is made. Both
        // failures go to the last handler below, as runtime_error is neither an XMLException nor a
        // DOMException.
        if (!platformStarted() || !readWholeFile(path, bytes))
            throw std::runtime_error("unreadable");
        XercesDOMParser parser(nullptr, &memory, nullptr);
        parser.useImplementation(WideNameImplementation::features());
        // Its inherited fatalError throws a SAXParseException, which ends the parse and lands in
        // the catch-all below; its error and warning do nothing.
        HandlerBase handler;
        SecurityManager security;
        limitExpansion(security);
        // Only a fatal error ends the parse, so validity never changes the
        // answer once no external grammar may be read; validating against
        // an external subset also leaks inside this parser version.
        parser.setValidationScheme(XercesDOMParser::Val_Never);
        parser.setDoNamespaces(true);
        parser.setErrorHandler(&handler);
        parser.setLoadExternalDTD(false);
        parser.setDisableDefaultEntityResolution(true);
        parser.setXMLEntityResolver(refusingResolver());
        parser.setSecurityManager(&security);
        XStr systemId(fileUri(path));
        std::wstring error;
        if (refused(bytes, path, error)) {
            // A file that isn't XML is reported by the catch-all, like any other that fails to
            // parse. One refused for its expansion has had its line printed already, so it only
            // returns false.
            if (error.rfind(L"not XML", 0) == 0)
                throw std::runtime_error("not XML");
            return false;
        }
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), systemId.get());
        memory.arm(bytes.size());
        try {
            parser.parse(source);
        } catch (const OutOfMemoryException&) {
            platform::wprint(L"File %s is refused: %s\n", path.c_str(), parseMemoryRefusal(memory.budget()).c_str());
            return false;
        }
        memory.disarm();
        return true;
    } catch (const XMLException& error) {
        platform::wprint(L"ERROR XercesDomParser: Exception message is: %S\n",
                         narrowMessage(error.getMessage()).c_str());
    } catch (const DOMException& error) {
        platform::wprint(L"ERROR XercesDomParser: Exception message is: %S\n",
                         narrowMessage(error.getMessage()).c_str());
    } catch (...) {
        platform::wprint(L"ERROR XercesDomParser: Unexpected Exception (XML document may not be well-formed)\n");
    }
    return false;
}

kvzXMLNode kvzXMLFile::getRootElement() const
{
    if (!m_impl || !m_impl->document)
        return {};
    try {
        return at(m_impl->document->getDocumentElement());
    } catch (...) {
        return {};
    }
}

std::wstring kvzXMLFile::getDocumentPath() const
{
    if (!m_impl || !m_impl->document)
        return {};
    return fromXml(m_impl->document->getDocumentURI());
}

bool kvzXMLFile::getDocumentPath(wchar_t* buffer, unsigned size) const
{
    return isDocumentOpen() && copyOut(getDocumentPath(), buffer, size);
}

bool kvzXMLFile::owns(const kvzXMLNode& node) const
{
    if (!isDocumentOpen() || !node.isValid())
        return false;
    auto* domNode = static_cast<DOMNode*>(reinterpret_cast<void*>(node.toTreeItem()));
    // The document node is compared on its own because DOM gives it no owner document. The node is
    // followed to find its owner, so it must still exist.
    return domNode == m_impl->document || domNode->getOwnerDocument() == m_impl->document;
}

kvzXMLNode kvzXMLFile::fromTreeItem(unsigned long item) const
{
    return at(reinterpret_cast<void*>(item));
}

kvzXMLNode kvzXMLFile::findElementByAttribute(const wchar_t* element, const wchar_t* attribute,
                                              const wchar_t* value)
{
    if (!isDocumentOpen() || !element)
        return {};
    return at(findByAttribute(m_impl->document, element, attribute, value));
}

kvzXMLNode kvzXMLFile::findElementByAttribute(const wchar_t* element, const wchar_t* attribute,
                                              const wchar_t* value, const wchar_t* attribute2,
                                              const wchar_t* value2)
{
    if (!isDocumentOpen() || !element)
        return {};
    return at(findByAttributes(m_impl->document, element, attribute, value, attribute2, value2));
}

kvzXMLNode kvzXMLFile::findElementByAttributeInt(const wchar_t* element, const wchar_t* attribute, int value)
{
    // The number is searched for as text; the temporary string lasts until the search returns.
    return findElementByAttribute(element, attribute, formatInt(value).c_str());
}

kvzXMLNode kvzXMLFile::findElementByValue(const wchar_t* element, const wchar_t* value)
{
    return findElementByAttribute(element, nullptr, value);
}

int kvzXMLFile::findElements(std::vector<kvzXMLNode>& out, const wchar_t* attribute, const wchar_t* value,
                             void* node, const wchar_t* element) const
{
    // Cleared before the test, so a call without a document leaves no results of an earlier one
    // behind.
    out.clear();
    if (!isDocumentOpen())
        return 0;
    // A null node means the whole document. Any other must point to a DOMNode, as the cast from
    // void* can't check it.
    DOMNode* root = node ? static_cast<DOMNode*>(node) : m_impl->document;
    for (DOMNode* found : findAllWithAttribute(root, element, attribute, value))
        out.push_back(at(found));
    return static_cast<int>(out.size());
}

int kvzXMLFile::findElementsInt(std::vector<kvzXMLNode>& out, const wchar_t* attribute, int value, void* node,
                                const wchar_t* element) const
{
    return findElements(out, attribute, formatInt(value).c_str(), node, element);
}

kvzXMLNode kvzXMLFile::findVarElementByAttribute(const std::string& id)
{
    if (!isDocumentOpen())
        return {};
    // The search is given no value, and the comparison is made here because id is a narrow string
    // while attributes are wide. The first match in the order of the search is returned.
    for (DOMNode* found : findAllWithAttribute(m_impl->document, L"variable", L"id", nullptr)) {
        kvzXMLNode node = at(found);
        if (id == static_cast<const char*>(kvzString(node.getAttribute(L"id", nullptr))))
            return node;
    }
    return {};
}

int kvzXMLFile::removeAttributes(const wchar_t* attribute, const wchar_t* value, const wchar_t* element)
{
    if (!isDocumentOpen())
        return 0;
    int removed = 0;
    // The matches are gathered in full before the first removal, so the removals don't disturb the
    // search. Only those that succeed are counted.
    for (DOMNode* found : findAllWithAttribute(m_impl->document, element, attribute, value))
        removed += at(found).removeAttribute(attribute) ? 1 : 0;
    return removed;
}

void kvzXMLFile::batchEdit(int type, const std::vector<kvzXMLNode>& nodes, const std::vector<EditRecord>& edits)
{
    try {
        for (kvzXMLNode node : nodes) {
            // Works upwards: each listed node is edited, then its parent and so on, which lets an
            // edit match an ancestor by elementName or parentName. A node without a valid parent
            // is left unedited and ends the climb.
            while (node.isValid() && !node.getName().empty()) {
                // Fetched before the edits, since a removed node may no longer lead to its parent.
                // A removal also ends the climb for this node, so its ancestors aren't edited on
                // its account.
                kvzXMLNode parent = node.getParent();
                if (!parent.isValid() || !applyEdits(node, type, edits))
                    break;
                node = parent;
            }
        }
    } catch (...) {
        // An edit naming an element or attribute that is not an XML name
        // stops the batch; the edits made before it stay.
    }
}
