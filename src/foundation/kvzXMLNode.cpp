/*
 * Wraps a Xerces DOM node in a handle made of m_holder, which leads to the document, and m_node,
 * which may be null. Getters that navigate return a new handle built by at(), and the switchTo
 * methods pass that result to moveTo so that the same handle moves. Writes go straight into the
 * DOM tree, so handles on the same node see each other's changes. The helpers in the unnamed
 * namespace work on raw DOM pointers and do the searching, comparing and number reading, while the
 * methods check validity first and answer with an empty handle, false, 0 or the default.
 */
#include "foundation/kvzXMLNode.h"

#include "foundation/kvzString.h"
#include "foundation/kvzXMLImpl.h"
#include "foundation/kvzXMLSearch.h"
#include "foundation/kvzXMLText.h"

#include <xercesc/util/XMLString.hpp>

#include <cwctype>
#include <memory>

using namespace xercesc;
using namespace kvzxml;

namespace {

// The void pointer must have been stored as a DOMNode*. A cast from void* adjusts no address, so
// storing a derived pointer type would not be guaranteed to come back correctly.
DOMNode* asNode(void* node)
{
    return static_cast<DOMNode*>(node);
}

// Gives null for a node that is not an element, which lets the setters test validity and node kind
// with one pointer. The cast goes through DOMNode* first, the type asNode requires.
DOMElement* asElement(void* node)
{
    return isElement(asNode(node)) ? static_cast<DOMElement*>(asNode(node)) : nullptr;
}

DOMDocument* ownerDocument(DOMNode* node)
{
    // In DOM a document node has no owner document, so it must answer for itself. Without this
    // case appendElement would dereference null when the parent is the document.
    if (node && node->getNodeType() == DOMNode::DOCUMENT_NODE)
        return static_cast<DOMDocument*>(node);
    return node ? node->getOwnerDocument() : nullptr;
}

// The first child node of any kind whose node name equals name.
DOMNode* childByName(DOMNode* parent, const wchar_t* name)
{
    if (!parent || !name)
        return nullptr;
    // Converted once before the loop, so the comparison runs on Xerces strings without converting
    // every child's name.
    XStr wanted(name);
    for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        if (XMLString::equals(child->getNodeName(), wanted.get()))
            return child;
    }
    return nullptr;
}

// The first child element whose tag name equals name.
DOMElement* childElementByName(DOMNode* parent, const wchar_t* name)
{
    // Unlike childByName, this skips nodes that are not elements and does not test its arguments:
    // parent and name must be non-null, which the calling setters check beforehand.
    for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        if (!isElement(child))
            continue;
        std::wstring tag = nodeName(child);
        if (tag == name)
            return static_cast<DOMElement*>(child);
    }
    return nullptr;
}

DOMNode* firstChildOfType(DOMNode* parent, DOMNode::NodeType type)
{
    for (DOMNode* child = parent->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() == type)
            return child;
    }
    return nullptr;
}

// The child node named name and the text of its first child, when there are.
struct ChildText {
    bool exists = false;
    bool hasText = false;
    std::wstring text;
};

// A null parent or name yields exists == false, so callers may pass nullptr for an invalid handle.
// exists and hasText stay separate because childNumber and childNumberOr treat a child without
// text differently.
ChildText childText(DOMNode* parent, const wchar_t* name)
{
    ChildText result;
    DOMNode* child = childByName(parent, name);
    result.exists = child != nullptr;
    result.hasText = result.exists && firstChildText(child, result.text);
    return result;
}

// An existing child gives its number, 0 when it holds no text.
template <typename T>
bool childNumber(const ChildText& child, T& out, T (*parse)(const std::wstring&))
{
    if (!child.exists)
        return false;
    out = child.hasText ? parse(child.text) : T{};
    return true;
}

// A child without text counts as missing here, in contrast to childNumber. For an empty element
// <n/> and a default of 5, getIntChild returns 5, while getInt returns true and writes 0.
template <typename T>
T childNumberOr(const ChildText& child, T defaultValue, T (*parse)(const std::wstring&))
{
    return child.hasText ? parse(child.text) : defaultValue;
}

// An empty name reads as a missing attribute.
template <typename T>
bool attributeNumber(DOMNode* node, const wchar_t* name, T& out, T (*parse)(const std::wstring&))
{
    // out is written only after the attribute has been found, so a caller can preload it with a
    // default and ignore the result.
    std::wstring text;
    if (!name || !*name || !attributeOf(node, name, text))
        return false;
    out = parse(text);
    return true;
}

// Only the first child is considered for overwriting. If it is not text, the new text node goes
// behind all existing children, which are kept.
void setText(DOMElement* element, const wchar_t* text)
{
    DOMNode* first = element->getFirstChild();
    if (isText(first)) {
        first->setNodeValue(XStr(text).get());
        return;
    }
    element->appendChild(element->getOwnerDocument()->createTextNode(XStr(text).get()));
}

// The element must be created by the parent's own document, since DOM refuses to append a node
// that belongs to another one. It becomes the last child.
DOMElement* appendElement(DOMNode* parent, const wchar_t* name)
{
    DOMElement* element = ownerDocument(parent)->createElement(XStr(name).get());
    parent->appendChild(element);
    return element;
}

int childElementCount(const DOMNode* node)
{
    int count = 0;
    for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        count += isElement(child) ? 1 : 0;
    return count;
}

std::wstring ownText(const DOMNode* node)
{
    std::wstring text;
    firstChildText(node, text);
    return text;
}

// Attribute order does not matter: each attribute of a is looked up by name in b. Names are unique
// within an element, so equal counts plus a match for each one of a leave no extra attribute in b.
bool sameAttributes(const DOMNode* a, const DOMNode* b)
{
    const DOMNamedNodeMap* attrsA = a->getAttributes();
    const DOMNamedNodeMap* attrsB = b->getAttributes();
    const XMLSize_t countA = attrsA ? attrsA->getLength() : 0;
    const XMLSize_t countB = attrsB ? attrsB->getLength() : 0;
    if (countA != countB)
        return false;
    for (XMLSize_t i = 0; i < countA; ++i) {
        const DOMNode* attr = attrsA->item(i);
        const DOMNode* other = attrsB->getNamedItem(attr->getNodeName());
        if (!other || !XMLString::equals(attr->getNodeValue(), other->getNodeValue()))
            return false;
    }
    return true;
}

// Equal names, attributes and own texts, and pairwise equal child elements.
bool structurallyEqual(const DOMNode* a, const DOMNode* b)
{
    if (a == b)
        return true;
    if (!XMLString::equals(a->getNodeName(), b->getNodeName()))
        return false;
    // Two distinct nodes that are not both elements are unequal here, even when names and values
    // agree; only the identity test above can make them equal.
    if (!isElement(a) || !isElement(b) || childElementCount(a) != childElementCount(b))
        return false;
    if (!sameAttributes(a, b) || ownText(a) != ownText(b))
        return false;
    // The child element counts are already known to be equal, so both walks end together and no
    // leftover on one side needs checking. Comments between the elements are skipped.
    const DOMNode* childA = elementAtOrAfter(a->getFirstChild());
    const DOMNode* childB = elementAtOrAfter(b->getFirstChild());
    for (; childA && childB; childA = elementAtOrAfter(childA->getNextSibling()),
                             childB = elementAtOrAfter(childB->getNextSibling())) {
        if (!structurallyEqual(childA, childB))
            return false;
    }
    return true;
}

// A drive-letter path keeps no leading separator ("file:///C:/a" -> "C:/a");
// any other local path keeps its root ("file:///a/b" -> "/a/b").
std::wstring pathOfUri(const std::wstring& uri)
{
    // The added slash demands an empty host part. A URI that names a host, or has another scheme,
    // fails the comparison and is returned unchanged.
    const std::wstring prefix = std::wstring(kFileUriPrefix) + L"/";
    if (uri.compare(0, prefix.size(), prefix) != 0)
        return uri;
    std::wstring rest = uri.substr(prefix.size() - 1);
    bool drive = rest.size() >= 3 && std::iswalpha(rest[1]) && rest[2] == L':';
    return drive ? rest.substr(1) : rest;
}

// Xerces objects of this kind are given back through release(), not delete, so unique_ptr needs
// its own deleter.
struct WriterRelease {
    void operator()(DOMLSSerializer* writer) const { writer->release(); }
};

} // namespace

// ---- identity ----

kvzXMLNode kvzXMLNode::getRootElement() const
{
    // Needs only the holder and its document, not a current node, so it still works after
    // removeElement has cleared m_node.
    if (!m_holder || !m_holder->document)
        return {};
    return at(m_holder->document->getDocumentElement());
}

std::wstring kvzXMLNode::getDocPath() const
{
    if (!m_holder || !m_holder->document)
        return {};
    return pathOfUri(fromXml(m_holder->document->getDocumentURI()));
}

// Serializes the current node with its subtree, not the whole document, unless the handle stands
// on the document node.
std::wstring kvzXMLNode::toString() const
{
    if (!isValid() || !m_holder->document)
        return {};
    std::unique_ptr<DOMLSSerializer, WriterRelease> writer(m_holder->makeWriter());
    if (!writer)
        return {};
    // Runs only once a writer exists, so a failed makeWriter returns before tidy is called.
    m_holder->tidy();
    // The caller owns the buffer returned by writeToString. It is copied into result before
    // XMLString::release frees it.
    XMLCh* text = writer->writeToString(asNode(m_node));
    std::wstring result = fromXml(text);
    XMLString::release(&text);
    return result;
}

// ---- navigation ----

bool kvzXMLNode::moveTo(const kvzXMLNode& target)
{
    *this = target;
    // The target has been taken over even if it is empty, so a failed switch leaves this handle
    // invalid instead of on its old node. Keep a copy of the handle when the old position is still
    // needed.
    return isValid();
}

kvzXMLNode kvzXMLNode::getFirstChild() const
{
    if (!isValid())
        return {};
    return at(elementAtOrAfter(asNode(m_node)->getFirstChild()));
}

bool kvzXMLNode::switchToFirstChild()
{
    return moveTo(getFirstChild());
}

kvzXMLNode kvzXMLNode::getLastChild() const
{
    if (!isValid())
        return {};
    return at(elementAtOrBefore(asNode(m_node)->getLastChild()));
}

bool kvzXMLNode::switchToLastChild()
{
    return moveTo(getLastChild());
}

// index counts child nodes of every kind, and the result is the element at that position or the
// next one after it. With the children text, a, text, b, indexes 0 and 1 both give a, and 2 and 3
// give b. -1 asks for the first child element; lower values give an empty handle.
kvzXMLNode kvzXMLNode::getChild(int index) const
{
    if (!isValid() || index < -1)
        return {};
    if (index == -1)
        return getFirstChild();
    DOMNodeList* children = asNode(m_node)->getChildNodes();
    DOMNode* child = children ? children->item(static_cast<XMLSize_t>(index)) : nullptr;
    return at(elementAtOrAfter(child));
}

bool kvzXMLNode::switchToChild(int index)
{
    return moveTo(getChild(index));
}

kvzXMLNode kvzXMLNode::getNextElement() const
{
    if (!isValid())
        return {};
    return at(elementAtOrAfter(asNode(m_node)->getNextSibling()));
}

bool kvzXMLNode::switchToNextElement()
{
    return moveTo(getNextElement());
}

// Stepping past the last sibling element makes the handle invalid, which is the end condition for
// a loop; further steps keep it invalid.
kvzXMLNode& kvzXMLNode::operator++()
{
    switchToNextElement();
    return *this;
}

// Returns nothing, so unlike a usual postfix operator it cannot hand back the old position.
void kvzXMLNode::operator++(int)
{
    switchToNextElement();
}

kvzXMLNode kvzXMLNode::getPreviousElement() const
{
    if (!isValid())
        return {};
    return at(elementAtOrBefore(asNode(m_node)->getPreviousSibling()));
}

bool kvzXMLNode::switchToPreviousElement()
{
    return moveTo(getPreviousElement());
}

kvzXMLNode& kvzXMLNode::operator--()
{
    switchToPreviousElement();
    return *this;
}

void kvzXMLNode::operator--(int)
{
    switchToPreviousElement();
}

kvzXMLNode kvzXMLNode::getParent() const
{
    if (!isValid())
        return {};
    // No element filter is applied: the parent of the root element is the document node, a valid
    // handle for which getName returns an empty string.
    return at(asNode(m_node)->getParentNode());
}

bool kvzXMLNode::switchToParent()
{
    return moveTo(getParent());
}

kvzXMLNode kvzXMLNode::getChildByName(const wchar_t* name, bool create) const
{
    if (!isValid() || !name)
        return {};
    DOMNode* child = childByName(asNode(m_node), name);
    // Creation changes the tree although the method is const, because const protects only the
    // handle's own members and not the node it points to.
    if (!child && create)
        child = appendElement(asNode(m_node), name);
    return at(child);
}

bool kvzXMLNode::switchToChildByName(const wchar_t* name)
{
    return moveTo(getChildByName(name, false));
}

int kvzXMLNode::getChildrenByName(std::vector<kvzXMLNode>& out, const wchar_t* name, bool recursive) const
{
    // Cleared before the checks, so an invalid handle or null name leaves an empty list and no
    // results of an earlier call.
    out.clear();
    if (!isValid() || !name)
        return 0;
    if (recursive) {
        forEachElementBelow(asNode(m_node), name, [&](DOMNode* element) {
            out.push_back(at(element));
            return true;
        });
        return static_cast<int>(out.size());
    }
    XStr wanted(name);
    // Looks at direct children only and compares node names of any kind, whereas the recursive
    // branch delivers elements only.
    for (DOMNode* child = asNode(m_node)->getFirstChild(); child; child = child->getNextSibling()) {
        if (XMLString::equals(child->getNodeName(), wanted.get()))
            out.push_back(at(child));
    }
    return static_cast<int>(out.size());
}

// Counts child elements only, so the result is no limit for the index of getChild, which also
// counts text and comment nodes.
int kvzXMLNode::getChildCount() const
{
    if (!isValid() || !isElement(asNode(m_node)))
        return 0;
    return childElementCount(asNode(m_node));
}

// ---- getters ----

std::wstring kvzXMLNode::getAttribute(const wchar_t* name, const wchar_t* defaultValue) const
{
    std::wstring value;
    if (isValid() && name && *name && attributeOf(asNode(m_node), name, value))
        return value;
    return defaultValue ? std::wstring(defaultValue) : std::wstring();
}

bool kvzXMLNode::getAttribute(wchar_t* buffer, unsigned size, const wchar_t* name) const
{
    std::wstring value;
    return isValid() && attributeOf(asNode(m_node), name, value) && copyOut(value, buffer, size);
}

std::string kvzXMLNode::getAttributeANSI(const wchar_t* name, const char* defaultValue) const
{
    std::wstring value;
    if (isValid() && attributeOf(asNode(m_node), name, value))
        return static_cast<const char*>(kvzString(std::move(value)));
    // The default takes the route through wide text as well, so it passes through the same final
    // conversion to narrow characters as a value that was found.
    kvzString wide{static_cast<const wchar_t*>(kvzString(defaultValue))};
    return static_cast<const char*>(wide);
}

int kvzXMLNode::getAttributeInt(const wchar_t* name, int defaultValue) const
{
    // The overload leaves value untouched when the attribute is missing, so the default survives.
    // An attribute that is present goes through toInt whatever its text is.
    int value = defaultValue;
    getAttributeInt(value, name);
    return value;
}

bool kvzXMLNode::getAttributeInt(int& out, const wchar_t* name) const
{
    return attributeNumber(isValid() ? asNode(m_node) : nullptr, name, out, &toInt);
}

double kvzXMLNode::getAttributeDouble(const wchar_t* name, double defaultValue) const
{
    double value = defaultValue;
    getAttributeDouble(value, name);
    return value;
}

bool kvzXMLNode::getAttributeDouble(double& out, const wchar_t* name) const
{
    return attributeNumber(isValid() ? asNode(m_node) : nullptr, name, out, &toDouble);
}

bool kvzXMLNode::hasAttribute(const wchar_t* name) const
{
    std::wstring ignored;
    return isValid() && attributeOf(asNode(m_node), name, ignored);
}

std::wstring kvzXMLNode::getValue() const
{
    return isValid() ? ownText(asNode(m_node)) : std::wstring();
}

bool kvzXMLNode::getValue(wchar_t* buffer, unsigned size) const
{
    std::wstring text;
    return isValid() && firstChildText(asNode(m_node), text) && copyOut(text, buffer, size);
}

std::wstring kvzXMLNode::getName() const
{
    return isValid() && isElement(asNode(m_node)) ? nodeName(asNode(m_node)) : std::wstring();
}

bool kvzXMLNode::getName(wchar_t* buffer, unsigned size) const
{
    return isValid() && isElement(asNode(m_node)) && copyOut(nodeName(asNode(m_node)), buffer, size);
}

std::wstring kvzXMLNode::getCDATAValue() const
{
    if (!isValid() || !isElement(asNode(m_node)))
        return {};
    // A text holding "]]>" is stored as adjacent sections; they read as one.
    std::wstring value;
    // Reading starts at the first CDATA section and stops at the first sibling of another kind, so
    // a section that follows an element or text after the first run is not included.
    for (DOMNode* section = firstChildOfType(asNode(m_node), DOMNode::CDATA_SECTION_NODE);
         section && section->getNodeType() == DOMNode::CDATA_SECTION_NODE; section = section->getNextSibling())
        value += nodeValue(section);
    return value;
}

std::wstring kvzXMLNode::getValueByName(const std::wstring& name, const std::wstring& defaultValue) const
{
    ChildText child = childText(isValid() ? asNode(m_node) : nullptr, name.c_str());
    // A child that exists but holds no text also gives the default.
    return child.hasText ? child.text : defaultValue;
}

bool kvzXMLNode::getInt(const wchar_t* name, int& out) const
{
    return childNumber(childText(isValid() ? asNode(m_node) : nullptr, name), out, &toInt);
}

int kvzXMLNode::getIntChild(const wchar_t* name, int defaultValue) const
{
    return childNumberOr(childText(isValid() ? asNode(m_node) : nullptr, name), defaultValue, &toInt);
}

bool kvzXMLNode::getDouble(const wchar_t* name, double& out) const
{
    return childNumber(childText(isValid() ? asNode(m_node) : nullptr, name), out, &toDouble);
}

double kvzXMLNode::getDoubleChild(const wchar_t* name, double defaultValue) const
{
    return childNumberOr(childText(isValid() ? asNode(m_node) : nullptr, name), defaultValue, &toDouble);
}

// With valuesOnly, names is input and values[i] receives the attribute called names[i]; a missing
// attribute, or a value that fitsCopy refuses, gives an empty string. Entries of values beyond
// names.size() stay as they were. Otherwise both vectors are refilled so that equal positions
// belong together, and fitsCopy is not consulted.
void kvzXMLNode::getAttributes(std::vector<std::wstring>& names, std::vector<std::wstring>& values,
                               bool valuesOnly) const
{
    DOMElement* element = isValid() ? asElement(m_node) : nullptr;
    if (valuesOnly) {
        // Callers size values to names; a shorter vector is grown, never overrun.
        if (values.size() < names.size())
            values.resize(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::wstring value;
            bool found = attributeOf(element, names[i].c_str(), value) && fitsCopy(value);
            values[i] = found ? value : std::wstring();
        }
        return;
    }
    names.clear();
    values.clear();
    const DOMNamedNodeMap* attributes = element ? element->getAttributes() : nullptr;
    for (XMLSize_t i = 0; attributes && i < attributes->getLength(); ++i) {
        names.push_back(nodeName(attributes->item(i)));
        values.push_back(nodeValue(attributes->item(i)));
    }
}

// ---- setters ----

bool kvzXMLNode::setAttribute(const std::wstring& name, const std::wstring& value)
{
    return setAttribute(name.c_str(), value.c_str());
}

bool kvzXMLNode::setAttribute(const wchar_t* name, const wchar_t* value)
{
    DOMElement* element = isValid() ? asElement(m_node) : nullptr;
    if (!element || !name || !value)
        return false;
    element->setAttribute(XStr(name).get(), XStr(value).get());
    return true;
}

bool kvzXMLNode::setAttribute(const wchar_t* name, const std::string& value)
{
    // The temporary kvzString lives until the end of the full expression, so the pointer stays
    // valid throughout the inner call.
    return setAttribute(name, static_cast<const wchar_t*>(kvzString(value)));
}

bool kvzXMLNode::setAttributeInt(const wchar_t* name, int value)
{
    return setAttribute(name, formatInt(value).c_str());
}

bool kvzXMLNode::setAttributeDouble(const wchar_t* name, double value, int decimals)
{
    return setAttribute(name, formatDouble(value, decimals).c_str());
}

void kvzXMLNode::setAttributes(const std::vector<std::wstring>& names, const std::vector<std::wstring>& values)
{
    // The shorter list sets the limit: three names with two values set two attributes. Failures of
    // single entries are not reported.
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i)
        setAttribute(names[i], values[i]);
}

bool kvzXMLNode::setAttributes(const wchar_t* const* names, const wchar_t* const* values, int count)
{
    if (!names || !values || !isValid() || !asElement(m_node))
        return false;
    bool all = true;
    // setAttribute stands left of && on purpose: with the operands swapped, the first failure
    // would short-circuit and skip all later attributes. A count of 0 returns true.
    for (int i = 0; i < count; ++i)
        all = setAttribute(names[i], values[i]) && all;
    return all;
}

bool kvzXMLNode::setValue(const wchar_t* text)
{
    DOMElement* element = isValid() ? asElement(m_node) : nullptr;
    if (!element || !text)
        return false;
    setText(element, text);
    return true;
}

bool kvzXMLNode::setValueInt(int value)
{
    return setValue(formatInt(value).c_str());
}

bool kvzXMLNode::setValueDouble(double value, int decimals)
{
    return setValue(formatDouble(value, decimals).c_str());
}

bool kvzXMLNode::setElementChild(const wchar_t* name, const wchar_t* text, bool create)
{
    DOMElement* element = isValid() ? asElement(m_node) : nullptr;
    if (!element || !name || !text)
        return false;
    // An existing child is reused, so its attributes and its place among the siblings are kept;
    // only its text changes.
    DOMElement* child = childElementByName(element, name);
    if (!child && !create)
        return false;
    if (!child)
        child = appendElement(element, name);
    setText(child, text);
    return true;
}

bool kvzXMLNode::setElementChild(const wchar_t* name, int value, bool create)
{
    return setElementChild(name, formatInt(value).c_str(), create);
}

bool kvzXMLNode::setCDATAValue(const wchar_t* name, const wchar_t* value)
{
    DOMElement* element = isValid() ? asElement(m_node) : nullptr;
    if (!element || !name || !value)
        return false;
    DOMNode* target = element;
    // With a name, the first child element of that name is replaced by a new one at the end, so
    // its attributes and position are lost. With an empty name, the sections are added to this
    // element behind its existing content.
    if (*name) {
        if (DOMElement* old = childElementByName(element, name))
            element->removeChild(old);
        target = appendElement(element, name);
    }
    // A section cannot hold its own end marker, and the serializer would drop
    // it: split the text between "]]" and ">" into adjacent sections.
    const std::wstring text(value);
    // For "a]]>b" the marker is found at 1, so the first section takes 3 characters, "a]]", start
    // becomes 3 and the rest is ">b". Neither part holds the full marker, and getCDATAValue joins
    // them again. An empty value still creates one empty section.
    size_t start = 0;
    for (size_t end = text.find(L"]]>"); end != std::wstring::npos; end = text.find(L"]]>", start)) {
        const std::wstring part = text.substr(start, end + 2 - start);
        target->appendChild(element->getOwnerDocument()->createCDATASection(XStr(part.c_str()).get()));
        start = end + 2;
    }
    const std::wstring rest = text.substr(start);
    target->appendChild(element->getOwnerDocument()->createCDATASection(XStr(rest.c_str()).get()));
    return true;
}

bool kvzXMLNode::setDateTime(const wchar_t* name, int year, int month, int day, int hour, int minute, int second,
                             bool date, bool time)
{
    DOMElement* element = isValid() ? asElement(m_node) : nullptr;
    if (!element || !name)
        return false;
    DOMElement* child = childElementByName(element, name);
    // The child is created even when date and time are both false.
    if (!child)
        child = appendElement(element, name);
    kvzXMLNode stamp = at(child);
    // Only the requested half is written. With date alone, hour, minute and second attributes from
    // an earlier call remain. The numbers are stored without a range check.
    if (date) {
        stamp.setAttributeInt(L"day", day);
        stamp.setAttributeInt(L"month", month);
        stamp.setAttributeInt(L"year", year);
    }
    if (time) {
        stamp.setAttributeInt(L"hour", hour);
        stamp.setAttributeInt(L"minute", minute);
        stamp.setAttributeInt(L"second", second);
    }
    return true;
}

bool kvzXMLNode::getDateTime(const wchar_t* name, int& year, int& month, int& day, int& hour, int& minute,
                             int& second) const
{
    DOMNode* child = isValid() ? childByName(asNode(m_node), name) : nullptr;
    if (!child)
        return false;
    // Cleared only once the child is found, so a false result leaves the caller's values alone.
    // Parts without an attribute stay 0, which means a stamp written with date only reads as
    // 0:00:00 and cannot be told from midnight.
    year = month = day = hour = minute = second = 0;
    kvzXMLNode stamp = at(child);
    stamp.getAttributeInt(year, L"year");
    stamp.getAttributeInt(month, L"month");
    stamp.getAttributeInt(day, L"day");
    stamp.getAttributeInt(hour, L"hour");
    stamp.getAttributeInt(minute, L"minute");
    stamp.getAttributeInt(second, L"second");
    return true;
}

// ---- removal and structure ----

bool kvzXMLNode::removeAttribute(const wchar_t* name) const
{
    if (!hasAttribute(name))
        return false;
    // hasAttribute has confirmed a valid node that carries the attribute, so asElement cannot give
    // null here.
    asElement(m_node)->removeAttribute(XStr(name).get());
    return true;
}

void kvzXMLNode::removeAttributes(const std::vector<std::wstring>& names) const
{
    for (const std::wstring& name : names)
        removeAttribute(name.c_str());
}

bool kvzXMLNode::removeValue() const
{
    // Removes the first direct text node, wherever it stands among the children. CDATA sections
    // are a different node type and stay.
    DOMNode* text = isValid() ? firstChildOfType(asNode(m_node), DOMNode::TEXT_NODE) : nullptr;
    if (!text)
        return false;
    asNode(m_node)->removeChild(text);
    return true;
}

bool kvzXMLNode::removeChildByName(const wchar_t* name) const
{
    DOMNode* child = isValid() ? childByName(asNode(m_node), name) : nullptr;
    if (!child)
        return false;
    asNode(m_node)->removeChild(child);
    return true;
}

bool kvzXMLNode::removeElement()
{
    DOMElement* element = isValid() ? asElement(m_node) : nullptr;
    DOMNode* parent = element ? element->getParentNode() : nullptr;
    if (!parent)
        return false;
    // removeChild only detaches the element; its memory stays with the document, so other handles
    // on it do not dangle while the document lives. This handle clears m_node but keeps m_holder.
    parent->removeChild(element);
    m_node = nullptr;
    return true;
}

bool kvzXMLNode::removeAndSwitchToNextElement()
{
    // The next element must be fetched before the removal, because a detached node has no
    // siblings. The result tells whether the removal worked, not whether there was a next element;
    // check isValid for that.
    kvzXMLNode current = *this;
    *this = getNextElement();
    return current.removeElement();
}

int kvzXMLNode::removeAllChildren() const
{
    if (!isValid())
        return 0;
    int removed = 0;
    DOMNode* node = asNode(m_node);
    // Fetches the first child anew each time, since a removed node no longer leads to its
    // siblings. Text and comments count too: an element holding "x" and <b/> returns 2.
    while (DOMNode* child = node->getFirstChild()) {
        node->removeChild(child);
        ++removed;
    }
    return removed;
}

// Adds a new element even if one of the same name exists, unlike getChildByName with create. A
// null value adds no text node.
kvzXMLNode kvzXMLNode::createElement(const wchar_t* name, const wchar_t* value)
{
    if (!isValid() || !name)
        return {};
    DOMElement* element = appendElement(asNode(m_node), name);
    if (value)
        element->appendChild(element->getOwnerDocument()->createTextNode(XStr(value).get()));
    return at(element);
}

kvzXMLNode kvzXMLNode::appendChild(const kvzXMLNode& node)
{
    if (!isValid() || !node.isValid())
        return {};
    // DOM moves a node that already has a parent instead of copying it. Both nodes must belong to
    // the same document, otherwise Xerces throws; importNode handles nodes of another document.
    return at(asNode(m_node)->appendChild(asNode(node.m_node)));
}

kvzXMLNode kvzXMLNode::cloneNode(bool deep)
{
    if (!isValid())
        return {};
    // The copy has no parent and is not part of the tree until it is appended or inserted. A
    // shallow copy of an element still carries its attributes.
    return at(asNode(m_node)->cloneNode(deep));
}

kvzXMLNode kvzXMLNode::importNode(const kvzXMLNode& node)
{
    if (!node.isValid() || !m_holder)
        return {};
    // Without a current node the holder's document makes the copy, which then stays detached; with
    // one, the copy becomes its last child. The source node is left unchanged in either case.
    DOMDocument* document = m_node ? ownerDocument(asNode(m_node)) : m_holder->document;
    if (!document)
        return {};
    DOMNode* copy = document->importNode(asNode(node.m_node), true);
    if (m_node)
        asNode(m_node)->appendChild(copy);
    return at(copy);
}

bool kvzXMLNode::insertBefore(const kvzXMLNode& node) const
{
    DOMNode* parent = isValid() && node.isValid() ? asNode(m_node)->getParentNode() : nullptr;
    if (!parent)
        return false;
    // The argument is placed in front of this handle's node, not the other way round, and is moved
    // there if it already had a parent.
    parent->insertBefore(asNode(node.m_node), asNode(m_node));
    return true;
}

bool kvzXMLNode::insertAfter(const kvzXMLNode& node) const
{
    if (!insertBefore(node))
        return false;
    // DOM has no insert-after call, so two moves do it. From A, this, B the first step gives A,
    // node, this, B; moving this before node gives A, this, node, B. It works the same when this
    // is the last sibling.
    asNode(m_node)->getParentNode()->insertBefore(asNode(m_node), asNode(node.m_node));
    return true;
}

bool kvzXMLNode::isEqualNode(const kvzXMLNode& other, bool structural) const
{
    // Without two nodes to compare, only the pointers count: two handles with no node are equal,
    // and one with a node never equals one without.
    if (!m_holder || !m_node || !other.m_node)
        return m_node == other.m_node;
    // The DOM comparison covers child nodes of all kinds. <a><b/></a> and the same element with a
    // comment after <b/> differ here but are equal in the structural comparison.
    if (!structural)
        return asNode(m_node)->isEqualNode(asNode(other.m_node));
    return structurallyEqual(asNode(m_node), asNode(other.m_node));
}

// ---- searches ----

kvzXMLNode kvzXMLNode::findElementByAttribute(const wchar_t* element, const wchar_t* attribute,
                                              const wchar_t* value, bool create)
{
    if (!isValid() || !element || !value)
        return {};
    if (DOMNode* found = findByAttribute(asNode(m_node), element, attribute, value))
        return at(found);
    if (!create)
        return {};
    // Without an attribute name the search compared texts, so the new
    // element carries value as its text.
    kvzXMLNode created = createElement(element, attribute ? nullptr : value);
    if (attribute)
        created.setAttribute(attribute, value);
    return created;
}

kvzXMLNode kvzXMLNode::findElementByAttribute(const wchar_t* element, const wchar_t* attribute,
                                              const wchar_t* value, const wchar_t* attribute2, const wchar_t* value2)
{
    if (!m_holder || !m_holder->document || !element)
        return {};
    // Searches the whole document, not just below the current node, so a handle without a node can
    // be used as well.
    return at(findByAttributes(m_holder->document, element, attribute, value, attribute2, value2));
}

int kvzXMLNode::findElementsByAttribute(std::vector<kvzXMLNode>& out, const wchar_t* element,
                                        const wchar_t* attribute, const wchar_t* value) const
{
    out.clear();
    if (!isValid())
        return 0;
    for (DOMNode* node : findAllWithAttribute(asNode(m_node), element, attribute, value))
        out.push_back(at(node));
    return static_cast<int>(out.size());
}

int kvzXMLNode::setElementsAttribute(const wchar_t* attribute, const wchar_t* value, const wchar_t* element)
{
    if (!isValid() || !attribute || !value)
        return 0;
    // Both strings are converted once and reused for each element found.
    const XStr name(attribute);
    const XStr text(value);
    int count = 0;
    forEachElementBelow(asNode(m_node), element, [&](DOMNode* found) {
        static_cast<DOMElement*>(found)->setAttribute(name.get(), text.get());
        ++count;
        return true;
    });
    // Counts the elements visited, including those that already had this value.
    return count;
}

int kvzXMLNode::setElementsAttributeInt(const wchar_t* attribute, int value, const wchar_t* element)
{
    return setElementsAttribute(attribute, formatInt(value).c_str(), element);
}
