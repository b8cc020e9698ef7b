#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Internal to the element handle: one libxml2 document shared by every
// CEntity on one of its nodes. It counts the handles per node so that an
// element removed from the tree is freed as soon as no handle can reach it
// any more (and otherwise when the document goes), exactly once.
class XmlEntityDoc {
public:
    explicit XmlEntityDoc(xmlDocPtr doc) : m_doc(doc) {}
    ~XmlEntityDoc();
    XmlEntityDoc(const XmlEntityDoc&) = delete;
    XmlEntityDoc& operator=(const XmlEntityDoc&) = delete;

    xmlDocPtr doc() const { return m_doc; }

    void retain(xmlNodePtr node);
    void release(xmlNodePtr node);

    // Takes node out of the tree (or out of a detached subtree); it is freed
    // here when no handle reaches it, else kept until then.
    void detach(xmlNodePtr node);
    // Takes a new node without a parent (a copy) into the document's care.
    void adoptDetached(xmlNodePtr node);
    // Appends or inserts node (of this document): as parent's last child
    // (before == null) or before `before`. Throws XmlEntityError when node is
    // the parent itself or one of its ancestors.
    void attach(xmlNodePtr parent, xmlNodePtr node, xmlNodePtr before);

    // A file that exists but could not be read: saves must not replace it.
    std::wstring unreadablePath;

private:
    bool referenced(xmlNodePtr root) const;
    void freeIfUnreachable(xmlNodePtr node);

    xmlDocPtr m_doc;
    std::unordered_map<xmlNodePtr, int> m_handles;
    std::unordered_set<xmlNodePtr> m_detached;
};

// The element handle's failure: a code in the platform's error-code form and
// the text for it.
struct XmlEntityError {
    uint32_t code;
    std::wstring reason;
};

namespace xmlentity {

constexpr uint32_t kPointer = 0x80004003; // an empty handle where an element is needed
constexpr uint32_t kFail = 0x80004005;
constexpr uint32_t kInvalidArg = 0x80070057;

[[noreturn]] void fail(uint32_t code, const std::wstring& reason);

std::string utf8(const std::wstring& text);
std::wstring wide(const xmlChar* text);
const xmlChar* x(const std::string& text);
// A null text argument counts as the empty text.
inline std::wstring str(const wchar_t* text) { return text ? text : L""; }
// How a text argument is printed in the failure lines.
inline const wchar_t* shown(const wchar_t* text) { return text ? text : L"<NULL>"; }

// Parser options of every parse: no entity substitution, no DTD loading,
// no network, no messages on the console.
int parseOptions();
// Turns off network and external-entity loading for the whole library once.
void secureLibxml();

// Parses the file's bytes; null when it is missing, unreadable or not well
// formed (error then holds the parser's text).
xmlDocPtr parseFile(const std::wstring& path, std::wstring* error, int options = parseOptions());
xmlDocPtr parseText(const std::string& text, std::wstring* error);

// The local path a file URL or path names, unescaped.
std::string localPath(const char* url);

bool fileExists(const std::wstring& path);

// Prints the two failure lines of the handle: context is the text after
// "occured in", e.g. "CEntity::GetText with lpszDefault (x)"; gap is what
// stands between its full stop and "Error Code".
void reportError(const XmlEntityError& error, const std::wstring& context, const wchar_t* gap = L" ");
void reportUnknown(const std::wstring& context);

// Runs body and reports any failure with context; true when it went through.
template <typename F>
bool guarded(const std::wstring& context, F&& body, const wchar_t* gap = L" ")
{
    try {
        body();
        return true;
    } catch (const XmlEntityError& e) {
        reportError(e, context, gap);
    } catch (...) {
        reportUnknown(context);
    }
    return false;
}

bool isElement(xmlNodePtr node);

// The nodes an XPath 1.0 query selects with node as the context, in
// document order. Throws XmlEntityError for a query that is not a node-set
// expression.
std::vector<xmlNodePtr> select(xmlNodePtr node, const std::wstring& query);

// A query text read as a format without arguments: "%%" becomes "%", every
// other character stays.
std::wstring unescapePercent(const std::wstring& text);

// The longest query text that is run.
constexpr size_t kMaxQuery = 2046;
// Checks name is an XML name; throws XmlEntityError otherwise.
void checkName(const std::wstring& name);

} // namespace xmlentity
