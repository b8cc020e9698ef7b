/*
 * Moves through the element tree and changes its structure, skipping text, comments and other
 * nodes that are not elements. The stepping methods share nextElement and wrap what it finds in a
 * new entity, except for the sibling methods, which move the entity they are called on. Insertions
 * and moves go through the document's attach, where a null position means the end.
 */
#include "foundation/CEntity.h"

#include "foundation/XmlEntityDoc.h"
#include "platform/WideFormat.h"

using namespace xmlentity;
using platform::wformat;

namespace {

xmlNodePtr nextElement(xmlNodePtr node, bool forward)
{
    // The given node is tested too, so callers pass the first candidate and not the node they
    // stand on.
    while (node && !isElement(node))
        node = forward ? node->next : node->prev;
    return node;
}

} // namespace

CEntity CEntity::GetFirstChildEntity() const
{
    return m_node ? at(nextElement(m_node->children, true)) : CEntity();
}

CEntity CEntity::GetLastChildEntity() const
{
    return m_node ? at(nextElement(m_node->last, false)) : CEntity();
}

int CEntity::moveSibling(bool next)
{
    if (!m_node)
        return 0;
    xmlNodePtr sibling = nextElement(next ? m_node->next : m_node->prev, next);
    // Path and load time stay: only the element changes.
    std::shared_ptr<XmlEntityDoc> doc = m_doc;
    // The new element is retained before drop lets go of the old one, and the local pointer keeps
    // the document alive in between. Without a sibling the entity ends up empty and the result is
    // 0.
    if (sibling)
        doc->retain(sibling);
    drop();
    if (sibling) {
        m_doc = doc;
        m_node = sibling;
    }
    return m_node ? 1 : 0;
}

int CEntity::GetNextSiblingEntity()
{
    return moveSibling(true);
}

int CEntity::GetPreviousSiblingEntity()
{
    return moveSibling(false);
}

CEntity CEntity::GetParent() const
{
    return m_node ? at(m_node->parent) : CEntity();
}

std::wstring CEntity::GetNodeName() const
{
    if (!m_node)
        return std::wstring();
    std::wstring name = wide(m_node->name);
    // A namespace prefix is part of the name, as in x:item, so comparisons by name see it.
    if (m_node->ns && m_node->ns->prefix)
        name = wide(m_node->ns->prefix) + L":" + name;
    return name;
}

int CEntity::GetNodeType() const
{
    return m_node ? static_cast<int>(m_node->type) : 0;
}

int CEntity::GetChildElements(std::vector<CEntity>& out) const
{
    out.clear();
    if (!m_node)
        return 0;
    for (xmlNodePtr child = m_node->children; child; child = child->next) {
        if (isElement(child))
            out.push_back(at(child));
    }
    return static_cast<int>(out.size());
}

int CEntity::GetChildrenByName(std::vector<CEntity>& out, const wchar_t* name, bool recursive) const
{
    out.clear();
    if (!m_node || !name)
        return 0;
    // Matches direct children. The recursion goes down through matches alone, so a wanted element
    // below one of another name is not found.
    const int count = Query(out, L"./%s", name);
    if (recursive) {
        // The count is fixed before the list grows: appended elements have already been searched
        // by the inner call. The separate list is needed because that call clears its output.
        for (int i = 0; i < count; ++i) {
            std::vector<CEntity> below;
            out[static_cast<size_t>(i)].GetChildrenByName(below, name, true);
            out.insert(out.end(), below.begin(), below.end());
        }
    }
    return static_cast<int>(out.size());
}

int CEntity::CountChildElements() const
{
    int count = 0;
    for (xmlNodePtr child = m_node ? m_node->children : nullptr; child; child = child->next)
        count += isElement(child) ? 1 : 0;
    return count;
}

bool CEntity::HasChildElements() const
{
    return m_node && nextElement(m_node->children, true);
}

CEntity CEntity::CreateChild(const wchar_t* tag, const wchar_t* attributeName, const CEntityValue& value)
{
    CEntity child(tag, *this);
    if (child.m_node && attributeName && *attributeName)
        child.SetAttribute(attributeName, value);
    return child;
}

int CEntity::DeleteChildren()
{
    if (!m_node)
        return 0;
    xmlNodePtr child = m_node->children;
    while (child) {
        // Read before detach takes the child out of the sibling chain.
        xmlNodePtr next = child->next;
        m_doc->detach(child);
        child = next;
    }
    return 1;
}

CEntity CEntity::insertNode(CEntity node, bool after) const
{
    CEntity result;
    if (!m_node)
        return result;
    guarded(after ? L"CEntity::InsertAfter" : L"CEntity::InsertBefore", [&] {
        const CEntity parent = GetParent();
        // Without a parent to insert under, the given node comes back unplaced.
        if (!node.m_node || !parent.m_node) {
            result = node;
            return;
        }
        const CEntity placed = copyInto(node);
        xmlNodePtr before = m_node;
        // Inserting after means inserting before the next sibling; without one, before is null and
        // the node goes to the end. A copy is stepped forward, so this entity stays where it is.
        if (after) {
            CEntity next = *this;
            next.GetNextSiblingEntity();
            before = next.m_node;
        }
        // The node already stands in the wanted place when it is its own insertion point.
        if (before != placed.m_node)
            m_doc->attach(parent.m_node, placed.m_node, before);
        result = placed;
    });
    return result;
}

CEntity CEntity::InsertAfter(CEntity node) const
{
    return insertNode(std::move(node), true);
}

CEntity CEntity::InsertBefore(CEntity node) const
{
    return insertNode(std::move(node), false);
}

void CEntity::MoveToEnd() const
{
    const CEntity parent = GetParent();
    if (parent.m_node)
        m_doc->attach(parent.m_node, m_node, nullptr);
}
