#pragma once

#include "foundation/kvzXMLParseMemory.h"
#include "platform/SystemTime.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLEntityResolver.hpp>

#include <functional>
#include <string>

// The document holder behind one kvzXMLFile. Cursors keep a plain pointer to
// it, so it stays at one address for the whole life of its file object.
class kvz_xml_impl {
public:
    kvz_xml_impl();
    ~kvz_xml_impl();
    kvz_xml_impl(const kvz_xml_impl&) = delete;
    kvz_xml_impl& operator=(const kvz_xml_impl&) = delete;

    // Releases the builder (and the document it parsed) or the document
    // made by newDocument; false when the release raised an error.
    bool close();

    // Removes every whitespace-only text node below the document node and
    // normalises the document, so that the pretty printer lays it out anew.
    void tidy();

    // A writer set up for the system's file layout; the caller releases it.
    // Null when the implementation gives none.
    xercesc::DOMLSSerializer* makeWriter() const;

    // The memory of the builder and of the document it parsed, which outlive
    // neither: held to the file's budget while it is parsed.
    kvzxml::ParseMemory memory;
    xercesc::DOMDocument* document = nullptr;
    xercesc::DOMImplementation* implementation = nullptr;
    xercesc::DOMLSParser* builder = nullptr;
    SYSTEMTIME loadTime{};
    // Why the last open failed; empty after one that succeeded.
    std::wstring openError;

    // Limits entity expansion for every parse of this holder's files.
    xercesc::SecurityManager security;
};

namespace kvzxml {

// Whether the parser's platform started when the library was loaded.
bool platformStarted();

// Answers every request for an external DTD, entity or schema with empty
// content, so that no parse ever reads another file or the network.
xercesc::XMLEntityResolver* refusingResolver();

// The scheme prefix of the document URIs of parsed local files.
inline constexpr wchar_t kFileUriPrefix[] = L"file://";

bool isElement(const xercesc::DOMNode* node);
bool isText(const xercesc::DOMNode* node);

// The node's name and value as wide text ("" for a null node).
std::wstring nodeName(const xercesc::DOMNode* node);
std::wstring nodeValue(const xercesc::DOMNode* node);

// The nearest element at or after / before node among its siblings.
xercesc::DOMNode* elementAtOrAfter(xercesc::DOMNode* node);
xercesc::DOMNode* elementAtOrBefore(xercesc::DOMNode* node);

// The text of node's first child when that child is a text node.
bool firstChildText(const xercesc::DOMNode* node, std::wstring& text);

// The element's attribute; false when it has none of that name.
bool attributeOf(const xercesc::DOMNode* node, const wchar_t* name, std::wstring& value);

// Visits the elements below node (an element or a document) with the tag
// name, in document order, until the visitor returns false; a null name or
// "*" stands for every element. One walk of the tree: xerces' live list of
// elements by name walks the whole tree again for its length, and again
// from the start whenever the document changed. The visitor may change
// attributes, not the tree.
void forEachElementBelow(xercesc::DOMNode* node, const wchar_t* name,
                         const std::function<bool(xercesc::DOMNode*)>& visit);

} // namespace kvzxml
