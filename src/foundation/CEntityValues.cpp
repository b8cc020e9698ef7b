/*
 * Reads and writes the attributes, text and CDATA sections of the libxml2 node behind a CEntity.
 * The typed readers fetch a text first and then parse it, while the writers turn their value into
 * text and end in setAttributeText or setNodeText. Results start out as the default or 0 and are
 * assigned inside the body passed to guarded, so a body that stops early leaves that starting
 * value. Helpers such as setAttributeText and copyInto can throw, so a new caller has to wrap them
 * the way the public methods do.
 */
#include "foundation/CEntity.h"

#include "foundation/XmlEntityDoc.h"
#include "platform/WideFormat.h"

#include <cerrno>
#include <climits>
#include <cwchar>

using namespace xmlentity;
using platform::wformat;

namespace {

// The C runtime's reading of a decimal integer. A value of 2^31 to 2^32 - 1
// (an unsigned number) reads as the same 32-bit pattern, as it always did;
// beyond that the result saturates.
int readInt(const std::wstring& text)
{
    // wcstoll sets errno on overflow but does not clear it on success, so a stale ERANGE from an
    // earlier call would be mistaken for one from this text.
    errno = 0;
    const long long value = std::wcstoll(text.c_str(), nullptr, 10);
    if (value > static_cast<long long>(UINT32_MAX) || (errno == ERANGE && value > 0))
        return INT_MAX;
    // The negative side saturates as well: "-3000000000" gives INT_MIN.
    if (value < INT_MIN)
        return INT_MIN;
    // Going through uint32_t keeps the low 32 bits, so "4294967295" gives -1 and "-5" stays -5.
    // Text without a leading number arrives here as 0.
    return static_cast<int>(static_cast<uint32_t>(value));
}

// Parses the longest numeric start of the text: "12mm" gives 12, and a text that starts with no
// number gives 0.
double readDouble(const std::wstring& text)
{
    return std::wcstod(text.c_str(), nullptr);
}

// Builds the name as it is written in the document, prefix included. Lookups therefore compare
// prefixes, not namespace addresses: the same namespace bound to another prefix is a different
// name here.
std::wstring attributeName(xmlAttrPtr attr)
{
    std::wstring name = wide(attr->name);
    if (attr->ns && attr->ns->prefix)
        name = wide(attr->ns->prefix) + L":" + name;
    return name;
}

// Linear search with an exact, case-sensitive comparison. libxml2 keeps namespace declarations in
// a separate list, so "xmlns" names in the document are not found here.
xmlAttrPtr findAttribute(xmlNodePtr node, const std::wstring& name)
{
    for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
        if (attributeName(attr) == name)
            return attr;
    }
    return nullptr;
}

std::wstring attributeText(xmlAttrPtr attr)
{
    // xmlNodeGetContent returns a newly allocated string that the caller has to release with
    // xmlFree, which is why it is copied into a wstring first. The cast works because attributes
    // and nodes share their leading fields in libxml2.
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attr));
    std::wstring text = wide(value);
    xmlFree(value);
    return text;
}

std::wstring textContent(xmlNodePtr node)
{
    xmlChar* value = xmlNodeGetContent(node);
    std::wstring text = wide(value);
    xmlFree(value);
    return text;
}

// Sets node's text the way the document model's text property does: an
// element's children all give way to one text node.
void setNodeText(XmlEntityDoc& holder, xmlNodePtr node, const std::wstring& text)
{
    const std::string value = utf8(text);
    // Searches can hand in an attribute as well as an element. Setting it through the parent with
    // the same name and namespace replaces the existing value instead of adding a second
    // attribute.
    if (node->type == XML_ATTRIBUTE_NODE) {
        xmlSetNsProp(node->parent, node->ns, node->name, x(value));
        return;
    }
    // Text, comment and similar nodes hold their content directly. They are emptied first because
    // xmlNodeAddContent appends.
    if (node->type != XML_ELEMENT_NODE) {
        xmlNodeSetContent(node, nullptr);
        xmlNodeAddContent(node, x(value));
        return;
    }
    // detach has to unlink the node it is given, since the loop ends when the element has no first
    // child left.
    while (node->children)
        holder.detach(node->children);
    // xmlNodeAddContent takes raw text, so "a & b" is stored literally; xmlNodeSetContent would
    // read the "&" as the start of an entity reference.
    xmlNodeAddContent(node, x(value));
}

std::wstring doubleText(double value, int decimals)
{
    if (decimals == -1)
        return wformat(L"%f", value);
    if (decimals < -1)
        return std::wstring();
    // The inner call builds the format and the outer one applies it: with decimals 2 it yields
    // "%.2f", which turns 1.256 into "1.26".
    return wformat(wformat(L"%%.%df", decimals).c_str(), value);
}

} // namespace

// The default stands in for a missing node or a missing attribute. An attribute that exists with
// an empty value returns the empty text, not the default.
std::wstring CEntity::GetAttribute(const wchar_t* lpszTag, const wchar_t* lpszDefault) const
{
    std::wstring result = str(lpszDefault);
    if (!m_node)
        return result;
    guarded(wformat(L"CEntity::GetAttribute with lpszTag (%s) and lpszDefault (%s)", shown(lpszTag),
                    shown(lpszDefault)),
            [&] {
                if (xmlAttrPtr attr = findAttribute(m_node, str(lpszTag)))
                    result = attributeText(attr);
            },
            L"  ");
    return result;
}

bool CEntity::HasAttribute(const wchar_t* name) const
{
    return m_node && findAttribute(m_node, str(name));
}

// An attribute that is present but empty counts as unset and gives defaultValue, whereas a
// non-numeric text such as "abc" is parsed and gives 0.
int CEntity::GetAttributeInt(const wchar_t* name, int defaultValue) const
{
    const std::wstring text = GetAttribute(name);
    return text.empty() ? defaultValue : readInt(text);
}

double CEntity::GetAttributeDouble(const wchar_t* name, double defaultValue) const
{
    const std::wstring text = GetAttribute(name);
    return text.empty() ? defaultValue : readDouble(text);
}

// Works in two modes. With all false the map's keys are the request: their values are filled in
// and no key is added or dropped. With all true the map is emptied and refilled from the element.
// The return value is the map's size, also when there is no node and the map is left as it came.
int CEntity::GetAttributes(AttributeMap& map, bool all) const
{
    if (!m_node)
        return static_cast<int>(map.size());
    guarded(L"CEntity::GetAttributes", [&] {
        if (!all) {
            // A name the element lacks reads as the empty text.
            for (auto& entry : map) {
                xmlAttrPtr attr = findAttribute(m_node, entry.first);
                entry.second = attr ? attributeText(attr) : std::wstring();
            }
            return;
        }
        map.clear();
        // Declarations live in nsDef rather than among the properties, so they are added by hand
        // under the names they have in the document: "xmlns" for the default one, "xmlns:p" for
        // prefix p.
        for (xmlNsPtr ns = m_node->nsDef; ns; ns = ns->next)
            map[ns->prefix ? L"xmlns:" + wide(ns->prefix) : L"xmlns"] = wide(ns->href);
        for (xmlAttrPtr attr = m_node->properties; attr; attr = attr->next)
            map[attributeName(attr)] = attributeText(attr);
    });
    return static_cast<int>(map.size());
}

// Common end point of the attribute writers. The name is checked before the tree is touched, and a
// rejected name leaves as an XmlEntityError, so callers must be ready to catch it. Returns 1 when
// the attribute was updated or created, 0 when libxml2 could not create it.
int CEntity::setAttributeText(const wchar_t* name, const std::wstring& text) const
{
    xmlNodePtr node = element();
    checkName(str(name));
    // An existing attribute is found by its prefixed name and rewritten through its own namespace,
    // which avoids a second attribute of the same name.
    if (xmlAttrPtr attr = findAttribute(node, str(name))) {
        setNodeText(*m_doc, reinterpret_cast<xmlNodePtr>(attr), text);
        return 1;
    }
    // For a name with a prefix that is in scope, xmlSetProp binds the new attribute to that
    // namespace. The UTF-8 temporaries live until the call returns, and libxml2 copies both
    // strings.
    return xmlSetProp(node, x(utf8(name)), x(utf8(text))) ? 1 : 0;
}

int CEntity::SetAttribute(const wchar_t* name, const CEntityValue& value) const
{
    int result = 0;
    guarded(wformat(L"CEntity::SetAttribute with tag (%s)", shown(name)),
            [&] { result = setAttributeText(name, value.toText()); });
    return result;
}

int CEntity::SetAttribute(const wchar_t* name, const wchar_t* value) const
{
    return SetAttribute(name, CEntityValue(str(value)));
}

int CEntity::SetAttribute(const wchar_t* name, const std::wstring& value) const
{
    return SetAttribute(name, CEntityValue(value));
}

int CEntity::SetAttribute(const wchar_t* name, int value) const
{
    return SetAttribute(name, CEntityValue(value));
}

// Large values stay positive in the document: 4000000000 is stored as "4000000000", though
// GetAttributeInt reads it back as -294967296.
int CEntity::SetAttribute(const wchar_t* name, unsigned int value) const
{
    return SetAttribute(name, CEntityValue(value));
}

int CEntity::SetAttribute(const wchar_t* name, unsigned long value) const
{
    return SetAttribute(name, CEntityValue(value));
}

// Uses the 15-significant-digit form, so 2.5 is stored as "2.5". SetAttributeDouble writes a fixed
// number of decimals instead.
int CEntity::SetAttribute(const wchar_t* name, double value) const
{
    return SetAttribute(name, CEntityValue(value));
}

// With decimals -1, 2.5 is stored as "2.500000"; below -1 the attribute is set to an empty text.
// Failures of type XmlEntityError are printed here and reported as 0.
int CEntity::SetAttributeDouble(const wchar_t* name, double value, int decimals) const
{
    try {
        return setAttributeText(name, doubleText(value, decimals));
    } catch (const XmlEntityError& e) {
        platform::wprint(L"A _com_error occured in CEntity::SetAttributeDouble with tag (%s).  Error Code: %d\n",
                         shown(name), static_cast<int>(e.code));
    }
    return 0;
}

// Entries are written in key order. If one name is rejected the loop ends there: earlier entries
// stay written and later ones are not tried.
void CEntity::SetAttributes(const AttributeMap& map) const
{
    if (!m_node)
        return;
    guarded(L"CEntity::SetAttributes", [&] {
        for (const auto& entry : map) {
            // A map filled by GetAttributes with all set can contain the default namespace
            // declaration. libxml2 does not treat that as an attribute, so it must not be written
            // back as one.
            if (entry.first != L"xmlns")
                setAttributeText(entry.first.c_str(), entry.second);
        }
    });
}

int CEntity::RemoveAttribute(const wchar_t* name) const
{
    if (!m_node)
        return 0;
    int result = 0;
    guarded(wformat(L"CEntity::RemoveAttribute with tag (%s)", shown(name)), [&] {
        xmlAttrPtr attr = findAttribute(m_node, str(name));
        if (!attr) {
            result = 1; // nothing to remove
            return;
        }
        // xmlRemoveProp unlinks the attribute and frees it, so attr must not be used after this
        // call.
        xmlRemoveProp(attr);
    });
    return result;
}

// Just the keys matter; the values are ignored. Each name is looked up afresh because a removal
// frees the attribute node and changes the list.
void CEntity::RemoveAttributes(const AttributeMap& map) const
{
    if (!m_node)
        return;
    guarded(L"CEntity::RemoveAttributes", [&] {
        for (const auto& entry : map) {
            if (xmlAttrPtr attr = findAttribute(m_node, entry.first))
                xmlRemoveProp(attr);
        }
    });
}

// Sets the attribute on the children and, by recursion, on their descendants, but not on this
// element. With a plain tag name as childTag the descent passes through matching children alone,
// so a match below a non-matching element is not reached. The return value counts the elements
// visited: two children, one of which has a child of its own, give 3.
int CEntity::setChildrenAttributeText(const wchar_t* name, const std::wstring& text, const wchar_t* childTag) const
{
    if (!m_node)
        return 0;
    // The children are collected before the first write, so the loop does not walk the tree while
    // changing it.
    std::vector<CEntity> children;
    if (childTag)
        Query(children, L"./%s", childTag);
    else
        GetChildElements(children);
    int count = 0;
    for (const CEntity& child : children) {
        if (!child.m_node)
            continue;
        guarded(wformat(L"CEntity::SetAttribute with tag (%s)", shown(name)),
                [&] { child.setAttributeText(name, text); });
        count += 1 + child.setChildrenAttributeText(name, text, childTag);
    }
    return count;
}

// The value is turned into text once, so every element visited receives the same string.
int CEntity::SetChildrenAttribute(const wchar_t* name, const CEntityValue& value, const wchar_t* childTag) const
{
    return setChildrenAttributeText(name, value.toText(), childTag);
}

int CEntity::SetChildrenAttribute(const wchar_t* name, const wchar_t* value, const wchar_t* childTag) const
{
    return setChildrenAttributeText(name, str(value), childTag);
}

int CEntity::SetChildrenAttribute(const wchar_t* name, const std::wstring& value, const wchar_t* childTag) const
{
    return setChildrenAttributeText(name, value, childTag);
}

int CEntity::SetChildrenAttribute(const wchar_t* name, int value, const wchar_t* childTag) const
{
    return SetChildrenAttribute(name, CEntityValue(value), childTag);
}

int CEntity::SetChildrenAttribute(const wchar_t* name, unsigned int value, const wchar_t* childTag) const
{
    return SetChildrenAttribute(name, CEntityValue(value), childTag);
}

int CEntity::SetChildrenAttribute(const wchar_t* name, unsigned long value, const wchar_t* childTag) const
{
    return SetChildrenAttribute(name, CEntityValue(value), childTag);
}

int CEntity::SetChildrenAttribute(const wchar_t* name, double value, const wchar_t* childTag) const
{
    return SetChildrenAttribute(name, CEntityValue(value), childTag);
}

int CEntity::SetChildrenAttributeDouble(const wchar_t* name, double value, const wchar_t* childTag,
                                        int decimals) const
{
    try {
        // Checking the name once up front gives a single message and a result of 0 for a bad name,
        // before any child is touched. Otherwise the failure would come up again for each child.
        checkName(str(name));
    } catch (const XmlEntityError& e) {
        platform::wprint(
            L"A _com_error occured in CEntity::SetChildrenAttributeDouble with attrName (%s).  Error Code: %d\n",
            shown(name), static_cast<int>(e.code));
        return 0;
    }
    return setChildrenAttributeText(name, doubleText(value, decimals), childTag);
}

// Joins the text of the node and all its descendants: <a>x<b>y</b></a> gives "xy". The default is
// for a handle without a node; an element without text returns the empty string.
std::wstring CEntity::GetText(const wchar_t* lpszDefault) const
{
    if (!m_node)
        return str(lpszDefault);
    return textContent(m_node);
}

int CEntity::SetText(const wchar_t* lpszValue)
{
    // An element with child elements is refused because setNodeText would remove them. Comments
    // and CDATA sections do not block the call and are replaced along with the old text.
    if (!m_node || HasChildElements())
        return 0;
    setNodeText(*m_doc, m_node, str(lpszValue));
    return 1;
}

// Looks at direct children and returns the first CDATA section alone, ignoring plain text around
// it. An empty section gives the empty text, not the default.
std::wstring CEntity::GetCDATAValue(const wchar_t* lpszDefault) const
{
    if (!m_node)
        return str(lpszDefault);
    for (xmlNodePtr child = m_node->children; child; child = child->next) {
        if (child->type == XML_CDATA_SECTION_NODE)
            return textContent(child);
    }
    return str(lpszDefault);
}

// With a tag, the matching nodes are deleted and a new child takes the section. Without one, the
// section is appended to this element and the content already there stays.
int CEntity::SetCDATAValue(const wchar_t* tag, const wchar_t* value)
{
    int result = 0;
    const std::wstring name = str(tag);
    guarded(
        wformat(L"CEntity::SetCDATAValue with tag (%s) and value (%s)", shown(tag), shown(value)),
        [&] {
            xmlNodePtr node = element();
            if (!name.empty()) {
                // The name is checked before anything is deleted, so a rejected name does not cost
                // the old value.
                checkName(name);
                deleteMatches(unescapePercent(name));
            }
            const std::string text = utf8(str(value));
            // The length is in UTF-8 bytes, not wide characters: a text holding just "é" has
            // length 2. The block has no parent yet, so this code owns it until xmlAddChild.
            xmlNodePtr section = xmlNewCDataBlock(node->doc, x(text), static_cast<int>(text.size()));
            if (!section)
                fail(kFail, L"Out of memory.");
            xmlNodePtr parent = node;
            // Declared outside the if so that the handle to the new child still exists when the
            // section is added.
            CEntity holder;
            if (!name.empty()) {
                holder = CEntity(name.c_str(), *this);
                parent = holder.m_node;
            }
            if (!parent) {
                // The section was not attached to the tree, so nothing else would free it.
                xmlFreeNode(section);
                return;
            }
            xmlAddChild(parent, section);
            result = 1;
        },
        L"  ");
    return result;
}

// Returns the first match. If there is none and create is set, the search text itself becomes the
// tag of a new child, so it then has to work as an element name. Otherwise the handle comes back
// empty.
CEntity CEntity::GetValueEntity(const wchar_t* lpszSearch, bool create) const
{
    CEntity result;
    if (!m_node)
        return result;
    guarded(wformat(L"CEntity::GetValueEntity with lpszSearch (%s)", shown(lpszSearch)), [&] {
        result = queryFirst(str(lpszSearch));
        if (!result.m_node && create)
            result = CEntity(lpszSearch, *this);
    });
    return result;
}

// A match that holds no text returns the empty string; the default covers a missing node or no
// match. The numeric readers below treat that empty string as missing and return their own
// default.
std::wstring CEntity::GetValueString(const wchar_t* lpszTag, const wchar_t* lpszDefault) const
{
    std::wstring result = str(lpszDefault);
    if (!m_node)
        return result;
    guarded(wformat(L"CEntity::GetValueString with lpszTag (%s) and lpszDefault (%s)", shown(lpszTag),
                    shown(lpszDefault)),
            [&] {
                const CEntity found = queryFirst(str(lpszTag));
                if (found.m_node)
                    result = textContent(found.m_node);
            },
            L"  ");
    return result;
}

int CEntity::GetValueInt(const wchar_t* tag, int defaultValue) const
{
    const std::wstring text = GetValueString(tag);
    return text.empty() ? defaultValue : readInt(text);
}

double CEntity::GetValueDouble(const wchar_t* tag, double defaultValue) const
{
    const std::wstring text = GetValueString(tag);
    return text.empty() ? defaultValue : readDouble(text);
}

int CEntity::SetValue(const wchar_t* tag, const CEntityValue& value)
{
    const std::wstring text = value.toText();
    // Storing nothing means removing: an empty value or empty text deletes the matches and reports
    // 1, even if none existed. Numbers are not affected, since 0 has the text "0".
    if (text.empty()) {
        deleteMatches(unescapePercent(str(tag)));
        return 1;
    }
    int result = 0;
    guarded(wformat(L"CEntity::SetValue with tag (%s)", shown(tag)), [&] {
        xmlNodePtr node = element();
        const std::vector<xmlNodePtr> found = str(tag).empty() ? std::vector<xmlNodePtr>() : select(node, str(tag));
        // When several nodes match, the first is rewritten and the others are left alone. An empty
        // tag skips the search and goes straight to creating a child.
        if (!found.empty()) {
            setNodeText(*m_doc, found.front(), text);
        } else {
            const CEntity child(tag, *this);
            if (!child.m_node)
                fail(kFail, L"The child element cannot be created.");
            setNodeText(*m_doc, child.m_node, text);
        }
        result = 1;
    });
    return result;
}

int CEntity::SetValue(const wchar_t* tag, int value)
{
    return SetValue(tag, CEntityValue(value));
}

// Places child's node under this element. A node of the same document is moved, while one of
// another document is copied, so the returned handle, not child, refers to what is now in this
// tree. Any exception is turned into an empty handle.
CEntity CEntity::SetValue(CEntity& child)
{
    if (!m_node || !child.m_node)
        return CEntity();
    try {
        const CEntity moved = copyInto(child);
        m_doc->attach(m_node, moved.m_node, nullptr);
        return moved;
    } catch (...) {
        return CEntity();
    }
}

// Both handles must have a node, as the documents are compared without a check; SetValue tests
// this first.
CEntity CEntity::copyInto(const CEntity& node) const
{
    if (node.m_node->doc == m_node->doc)
        return node;
    // Nodes never change documents here: one of another document arrives as
    // a deep copy and its own document stays as it was.
    xmlNodePtr copy = xmlDocCopyNode(node.m_node, m_node->doc, 1);
    if (!copy)
        fail(kFail, L"Out of memory.");
    CEntity result(m_doc, copy);
    // The copy has no parent yet, so it is handed to the document holder as a detached node until
    // it is attached.
    m_doc->adoptDetached(copy);
    return result;
}
