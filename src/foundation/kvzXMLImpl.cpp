/*
 * Holds the parser objects behind a document and supplies the tree helpers for working on its
 * nodes. The constructor looks up the DOM implementation, from which makeWriter later gets a
 * configured serializer; close releases what was loaded, and the destructor calls it too. tidy
 * strips blank text between elements so that the pretty printer can indent afresh. The node
 * helpers accept a null node and answer with null, false or empty text.
 */
#include "foundation/kvzXMLImpl.h"

#include "foundation/kvzXMLText.h"

#include <xercesc/framework/MemBufInputSource.hpp>

#include <string_view>
#include <vector>

using namespace xercesc;

// When the platform did not start or the lookup throws, implementation stays null and makeWriter
// returns null; construction itself does not fail for it.
kvz_xml_impl::kvz_xml_impl()
{
    static const XMLCh kCore[] = {u'C', u'o', u'r', u'e', 0};
    loadTime = platform::GetLocalTime();
    if (!kvzxml::platformStarted())
        return;
    try {
        implementation = DOMImplementationRegistry::getDOMImplementation(kCore);
    } catch (...) {
        implementation = nullptr;
    }
}

kvz_xml_impl::~kvz_xml_impl()
{
    close();
}

bool kvz_xml_impl::close()
{
    bool released = true;
    try {
        // A parsed document belongs to its builder and goes with it, so releasing both would free
        // the document twice.
        if (builder)
            builder->release();
        else if (document)
            document->release();
    } catch (...) {
        released = false;
    }
    // Cleared even when the release threw, so that a second close, such as the destructor's, finds
    // nothing to release.
    builder = nullptr;
    document = nullptr;
    return released;
}

namespace {

// Null and empty text count as blank. Only XML's four white space characters do; a no-break space
// is content and stays.
bool isBlank(const XMLCh* text)
{
    for (; text && *text; ++text) {
        if (*text != u' ' && *text != u'\t' && *text != u'\n' && *text != u'\r')
            return false;
    }
    return true;
}

void removeBlankTextChildren(DOMNode* parent, std::vector<DOMNode*>& pending)
{
    DOMNode* child = parent->getFirstChild();
    while (child) {
        // Read before the removal, since a removed node loses its link to the next sibling.
        DOMNode* next = child->getNextSibling();
        // A CDATA section has a node type of its own, so it is kept even when it holds only
        // spaces.
        if (child->getNodeType() == DOMNode::TEXT_NODE && isBlank(child->getNodeValue()))
            parent->removeChild(child); // left to the document: a cursor may still name it
        else if (child->getNodeType() == DOMNode::ELEMENT_NODE)
            pending.push_back(child);
        child = next;
    }
}

} // namespace

void kvz_xml_impl::tidy()
{
    if (!document)
        return;
    // An explicit stack: a deeply nested file must not exhaust the call stack.
    std::vector<DOMNode*> pending{document};
    while (!pending.empty()) {
        DOMNode* node = pending.back();
        pending.pop_back();
        removeBlankTextChildren(node, pending);
    }
    // The plain DOM normalisation: the document-level one would also add
    // namespace declarations to elements made without a namespace.
    document->normalize();
}

namespace {

void setIfAccepted(DOMConfiguration* config, const XMLCh* feature, bool value)
{
    // Setting a feature that the serializer does not support would throw, so it is asked first.
    if (config->canSetParameter(feature, value))
        config->setParameter(feature, value);
}

} // namespace

DOMLSSerializer* kvz_xml_impl::makeWriter() const
{
    if (!implementation)
        return nullptr;
    auto* ls = dynamic_cast<DOMImplementationLS*>(implementation);
    if (!ls)
        return nullptr;
    DOMLSSerializer* writer = ls->createLSSerializer();
    if (!writer)
        return nullptr;
    DOMConfiguration* config = writer->getDomConfig();
    setIfAccepted(config, XMLUni::fgDOMWRTSplitCdataSections, true);
    setIfAccepted(config, XMLUni::fgDOMWRTDiscardDefaultContent, true);
    setIfAccepted(config, XMLUni::fgDOMWRTFormatPrettyPrint, true);
    setIfAccepted(config, XMLUni::fgDOMWRTWhitespaceInElementContent, false);
    setIfAccepted(config, XMLUni::fgDOMWRTBOM, false);
    // This parser version adds a blank line between the document element's
    // children when pretty printing; our files are laid out without it.
    setIfAccepted(config, XMLUni::fgDOMWRTXercesPrettyPrint, false);
    return writer;
}

namespace kvzxml {

namespace {

class RefusingResolver : public XMLEntityResolver {
public:
    InputSource* resolveEntity(XMLResourceIdentifier* resource) override
    {
        static const XMLByte kNothing[] = {0};
        const XMLCh* id = resource ? resource->getSystemId() : nullptr;
        // The parser takes ownership of the returned source. Returning null instead would let it
        // open the system id itself. The false leaves the static buffer out of that ownership.
        return new MemBufInputSource(kNothing, 0, id ? id : u"", false);
    }
};

} // namespace

XMLEntityResolver* refusingResolver()
{
    static RefusingResolver resolver;
    return &resolver;
}

bool isElement(const DOMNode* node)
{
    return node && node->getNodeType() == DOMNode::ELEMENT_NODE;
}

bool isText(const DOMNode* node)
{
    return node && node->getNodeType() == DOMNode::TEXT_NODE;
}

std::wstring nodeName(const DOMNode* node)
{
    return node ? fromXml(node->getNodeName()) : std::wstring();
}

std::wstring nodeValue(const DOMNode* node)
{
    return node ? fromXml(node->getNodeValue()) : std::wstring();
}

DOMNode* elementAtOrAfter(DOMNode* node)
{
    while (node && !isElement(node))
        node = node->getNextSibling();
    return node;
}

DOMNode* elementAtOrBefore(DOMNode* node)
{
    while (node && !isElement(node))
        node = node->getPreviousSibling();
    return node;
}

// Looks at the first child only: text that follows a child element is not found, and the output is
// then left unchanged.
bool firstChildText(const DOMNode* node, std::wstring& text)
{
    const DOMNode* child = node ? node->getFirstChild() : nullptr;
    if (!isText(child))
        return false;
    text = nodeValue(child);
    return true;
}

// An attribute that is present but empty gives true and empty text, which sets it apart from a
// missing one.
bool attributeOf(const DOMNode* node, const wchar_t* name, std::wstring& value)
{
    if (!isElement(node) || !name)
        return false;
    const DOMAttr* attr = static_cast<const DOMElement*>(node)->getAttributeNode(XStr(name).get());
    if (!attr)
        return false;
    value = fromXml(attr->getValue());
    return true;
}

void forEachElementBelow(DOMNode* node, const wchar_t* name, const std::function<bool(DOMNode*)>& visit)
{
    if (!isElement(node) && !(node && node->getNodeType() == DOMNode::DOCUMENT_NODE))
        return;
    const bool every = !name || std::wstring_view(name) == L"*";
    const XStr tag(every ? L"" : name);
    // Down to the first child, else on to the next sibling of the nearest
    // node that has one, never above the start.
    DOMNode* at = node->getFirstChild();
    while (at) {
        if (isElement(at) && (every || XMLString::equals(at->getNodeName(), tag.get())) && !visit(at))
            return;
        if (DOMNode* child = at->getFirstChild()) {
            at = child;
            continue;
        }
        // For a start a with children b and d, where b holds c: after c the walk climbs to b and
        // moves on to d; after d it climbs to a, the start, and ends. Testing for the start before
        // its siblings are looked at keeps the walk inside the subtree.
        while (at != node && !at->getNextSibling())
            at = at->getParentNode();
        at = at == node ? nullptr : at->getNextSibling();
    }
}

} // namespace kvzxml
