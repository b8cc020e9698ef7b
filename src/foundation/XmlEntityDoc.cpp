/*
 * Keeps one libxml2 tree alive under counted node handles and supplies the parsing, query and
 * error helpers that go with it. Nodes cut from the tree wait in m_detached while a handle reaches
 * into their subtree; release and detach both decide on freeing through referenced. Parsing runs
 * from parseFile or parseText into parseBytes, which checks entity expansion, installs the loader,
 * opens a memory budget and only then parses. Helpers signal failure by throwing XmlEntityError
 * through fail, while the parse functions return null and fill an optional text.
 */
#include "foundation/XmlEntityDoc.h"

#include "foundation/XmlParseMemory.h"
#include "foundation/kvzXMLExpansion.h"
#include "foundation/kvzXMLText.h"

#include "platform/Utf8.h"
#include "platform/WideFormat.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/uri.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

// Detached subtrees go before the document, because xmlFreeNode looks at the node's document for
// the dictionary that may own its strings.
XmlEntityDoc::~XmlEntityDoc()
{
    for (xmlNodePtr node : m_detached)
        xmlFreeNode(node);
    xmlFreeDoc(m_doc);
}

void XmlEntityDoc::retain(xmlNodePtr node)
{
    ++m_handles[node];
}

void XmlEntityDoc::release(xmlNodePtr node)
{
    auto it = m_handles.find(node);
    if (it == m_handles.end())
        return;
    if (--it->second > 0)
        return;
    // The entry must be gone before the check: referenced looks only for presence, so a count of
    // zero left in the map would still keep the node.
    m_handles.erase(it);
    freeIfUnreachable(node);
}

// Handles count on root itself and on elements below it; the walk recurses once per nesting level.
bool XmlEntityDoc::referenced(xmlNodePtr root) const
{
    if (m_handles.count(root))
        return true;
    for (xmlNodePtr child = root->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && referenced(child))
            return true;
    }
    return false;
}

// Climbs from node to the top of whatever holds it. In the live tree that is the document node,
// which is not in m_detached, so nothing is freed; in a detached subtree it is the root, freed
// once its last handle has gone.
void XmlEntityDoc::freeIfUnreachable(xmlNodePtr node)
{
    xmlNodePtr top = node;
    while (top->parent)
        top = top->parent;
    auto it = m_detached.find(top);
    if (it == m_detached.end() || referenced(top))
        return;
    m_detached.erase(it);
    xmlFreeNode(top);
}

void XmlEntityDoc::detach(xmlNodePtr node)
{
    // A node without a parent is already detached, so a second call must neither free it nor
    // record it again.
    if (!node->parent)
        return;
    xmlUnlinkNode(node);
    if (node->type == XML_ELEMENT_NODE && referenced(node)) {
        m_detached.insert(node);
        return;
    }
    xmlFreeNode(node);
}

void XmlEntityDoc::adoptDetached(xmlNodePtr node)
{
    m_detached.insert(node);
}

void XmlEntityDoc::attach(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before)
{
    // Checked before anything is changed, so a refused move leaves both trees as they were.
    for (xmlNodePtr up = parent; up; up = up->parent) {
        if (up == node)
            xmlentity::fail(0x80004005, L"The new child node cannot be an ancestor of its parent.");
    }
    // Inserting a node before itself leaves it in place; unlinking it first would lose the
    // position it is to be inserted at.
    if (before == node)
        return;
    // Once linked, the node is freed with its new parent. Left in m_detached, it would be freed a
    // second time.
    m_detached.erase(node);
    xmlUnlinkNode(node);
    if (before)
        xmlAddPrevSibling(before, node);
    else
        xmlAddChild(parent, node);
}

namespace xmlentity {

void fail(uint32_t code, const std::wstring& reason)
{
    throw XmlEntityError{code, reason};
}

std::string utf8(const std::wstring& text)
{
    return platform::toUtf8(text);
}

std::wstring wide(const xmlChar* text)
{
    return text ? platform::fromUtf8(reinterpret_cast<const char*>(text)) : std::wstring();
}

// The result points into text, so it must not be used after that string changes or goes.
const xmlChar* x(const std::string& text)
{
    return reinterpret_cast<const xmlChar*>(text.c_str());
}

// XML_PARSE_NOBLANKS also drops whitespace-only nodes that the parser takes for layout.
int parseOptions()
{
    return XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
}

std::string localPath(const char* url)
{
    std::string path = std::string(url).rfind("file://", 0) == 0 ? std::string(url + 7) : std::string(url);
    if (char* unescaped = xmlURIUnescapeString(path.c_str(), 0, nullptr)) {
        path = unescaped;
        xmlFree(unescaped);
    }
    return path;
}

namespace {

// Whether the local file libxml2 is about to read of its own (a
// stylesheet's import or document(), a schema's include), named by a path
// or a file URL, stays within the bound every document is held to.
bool admittedToLoad(const char* url)
{
    const std::string path = localPath(url);
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    if (!in)
        return true; // the loader itself says it cannot be read
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return kvzxml::expansionRefusal(bytes, kvzxml::XStr(platform::fromUtf8(path)).get()).empty();
}

// Returning null refuses the load. A relative name contains no "://" and passes the scheme test,
// but its content must still pass admittedToLoad.
xmlParserInputPtr noExternalLoads(const char* url, const char*, xmlParserCtxtPtr ctxt)
{
    // Documents and schemas name their imports by relative file names; a URL
    // with a scheme other than a local file is never fetched.
    if (url && std::string(url).find("://") != std::string::npos && std::string(url).rfind("file://", 0) != 0)
        return nullptr;
    if (url && !admittedToLoad(url))
        return nullptr;
    return xmlNoNetExternalEntityLoader(url, nullptr, ctxt);
}

std::wstring lastErrorText(xmlParserCtxtPtr ctxt)
{
    const xmlError* error = xmlCtxtGetLastError(ctxt);
    std::wstring text = error && error->message ? wide(reinterpret_cast<const xmlChar*>(error->message))
                                                 : L"The document is not well formed.";
    // The library's messages end in a line break, which would split the caller's line.
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
        text.pop_back();
    return text;
}

xmlDocPtr parseBytes(const std::string& bytes, const std::string& url, std::wstring* error, int options)
{
    // The document's entities would expand when its texts are read, past
    // what any file may come to.
    const std::wstring refused = kvzxml::expansionRefusal(bytes, kvzxml::XStr(platform::fromUtf8(url)).get());
    if (!refused.empty()) {
        if (error)
            *error = L"The file is refused: " + refused + L".";
        return nullptr;
    }
    // Runs before the memory scope opens, so the library's one-time setup is not charged to this
    // document's budget.
    secureLibxml();
    XmlParseMemory memory(bytes.size());
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return nullptr;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()),
                                      url.empty() ? nullptr : url.c_str(), nullptr, options);
    // With XML_PARSE_RECOVER among the caller's options a tree can come back from malformed input,
    // so the flags are checked as well as the pointer.
    if (doc && (!ctxt->wellFormed || memory.exceeded())) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    // The message belongs to the context and has to be copied before the context is freed.
    if (!doc && error)
        *error = memory.exceeded() ? L"The file is refused: " + memory.refusal() + L"." : lastErrorText(ctxt);
    xmlFreeParserCtxt(ctxt);
    return doc;
}

} // namespace

void secureLibxml()
{
    // The loader is one setting for the whole process; threads arriving during the first call wait
    // until it is installed.
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(noExternalLoads);
    });
}

xmlDocPtr parseFile(const std::wstring& path, std::wstring* error, int options)
{
    // An empty path gives null without touching error, unlike a file that cannot be opened.
    if (path.empty())
        return nullptr;
    std::ifstream in(std::filesystem::path(platform::toUtf8(path)), std::ios::binary);
    if (!in) {
        if (error)
            *error = L"The file cannot be opened.";
        return nullptr;
    }
    // Read in one piece, sized by the file: the parse and its check are the
    // only copies held.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    // The parser takes its length as an int, so a larger size could not be passed on.
    if (size > static_cast<std::streamoff>(INT32_MAX)) {
        if (error)
            *error = L"The file is too large.";
        return nullptr;
    }
    std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    // A failed tellg gives -1 and ends here. An empty file reads zero bytes successfully and goes
    // on to the parser.
    if (size < 0 || !in.read(bytes.data(), size)) {
        if (error)
            *error = L"The file cannot be opened.";
        return nullptr;
    }
    xmlDocPtr doc = parseBytes(bytes, platform::toUtf8(path), error, options);
    if (doc) {
        // The document's URL is the path as given, not URL-escaped, so that
        // it names the file again.
        xmlFree(const_cast<xmlChar*>(doc->URL));
        // Allocated by the library's own function, since xmlFreeDoc later frees it with the
        // library's allocator.
        doc->URL = xmlStrdup(x(platform::toUtf8(path)));
    }
    return doc;
}

xmlDocPtr parseText(const std::string& text, std::wstring* error)
{
    return parseBytes(text, std::string(), error, parseOptions());
}

bool fileExists(const std::wstring& path)
{
    // The error_code overload makes a failed lookup count as "not there" instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(std::filesystem::path(platform::toUtf8(path)), ec);
}

void reportError(const XmlEntityError& error, const std::wstring& context, const wchar_t* gap)
{
    platform::wprint(L"A _com_error occured in %s.%sError Code: 0x%x, Reason: %s", context.c_str(), gap,
                     error.code, error.reason.c_str());
}

void reportUnknown(const std::wstring& context)
{
    platform::wprint(L"An Unknown Error occured in %s.", context.c_str());
}

namespace {

void keepFirstError(void* user, xmlErrorPtr error)
{
    auto* text = static_cast<std::wstring*>(user);
    // Only the first message is kept; later ones find the text filled and are ignored.
    if (text->empty() && error && error->message) {
        *text = wide(reinterpret_cast<const xmlChar*>(error->message));
        while (!text->empty() && (text->back() == L'\n' || text->back() == L'\r'))
            text->pop_back();
    }
}

// Frees the result and then the context on every way out of select, including the throws from
// fail.
struct XPathContext {
    xmlXPathContextPtr ctx;
    xmlXPathObjectPtr result = nullptr;
    explicit XPathContext(xmlDocPtr doc) : ctx(xmlXPathNewContext(doc)) {}
    ~XPathContext()
    {
        xmlXPathFreeObject(result);
        xmlXPathFreeContext(ctx);
    }
};

} // namespace

std::vector<xmlNodePtr> select(xmlNodePtr node, const std::wstring& query)
{
    XPathContext xpath(node->doc);
    if (!xpath.ctx)
        fail(kFail, L"Out of memory.");
    std::wstring error;
    // A relative query starts at this node, while one beginning with "/" starts at the root of its
    // document.
    xpath.ctx->node = node;
    xpath.ctx->error = keepFirstError;
    xpath.ctx->userData = &error;
    const std::string text = utf8(query);
    xpath.result = xmlXPathEvalExpression(x(text), xpath.ctx);
    if (!xpath.result)
        fail(kFail, error.empty() ? L"The query cannot be evaluated." : error);
    // An expression such as "count(//a)" evaluates well but gives a number, which is refused here.
    if (xpath.result->type != XPATH_NODESET)
        fail(kFail, L"Expression does not return a DOM node.");
    std::vector<xmlNodePtr> nodes;
    // An empty selection may have no node set at all; the caller then gets an empty vector, not a
    // failure.
    if (xmlNodeSetPtr set = xpath.result->nodesetval) {
        for (int i = 0; i < set->nodeNr; ++i)
            nodes.push_back(set->nodeTab[i]);
    }
    return nodes;
}

std::wstring unescapePercent(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Pairs are taken from the left: "a%%%b" becomes "a%%b", its third "%" having no partner
        // and staying.
        if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] == L'%')
            ++i;
    }
    return out;
}

bool isElement(xmlNodePtr node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

void checkName(const std::wstring& name)
{
    const std::string text = utf8(name);
    // xmlValidateName returns 0 for a valid name, and its second argument 0 forbids surrounding
    // spaces. A colon is allowed, so "a:b" passes.
    if (name.empty() || xmlValidateName(x(text), 0) != 0)
        fail(kFail, L"The name '" + name + L"' is not a valid XML name.");
}

} // namespace xmlentity
