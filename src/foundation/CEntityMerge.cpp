/*
 * Compares, copies and finds elements and merges one tree into another under the guidance of a
 * schema tree. SaveDiff collects the leaves of one tree with FindLeafElements, looks up each
 * leaf's counterpart with FindEqualNode and writes the outcome into this entity; Merge and
 * MergeDiff are its two callers here. Counterparts are found by their path of element names plus
 * the attributes that the schema element on the same level carries.
 */
#include "foundation/CEntity.h"

#include "foundation/XmlEntityDoc.h"
#include "platform/WideFormat.h"

using namespace xmlentity;
using platform::wformat;

namespace {

bool hasChildNamed(const CEntity& element, const std::wstring& name)
{
    for (CEntity child = element.GetFirstChildEntity(); child.IsValid(); ++child) {
        if (child.GetNodeName() == name)
            return true;
    }
    return false;
}

// The ancestor attributes of one applied leaf: from the level of (u, m, o)
// upward until u reaches x.
void mergeChainAttributes(CEntity u, CEntity m, CEntity o, const CEntity& x, bool mergeMode)
{
    while (o.IsValid()) {
        CEntity::AttributeMap fromU;
        CEntity::AttributeMap fromM;
        u.GetAttributes(fromU, true);
        m.GetAttributes(fromM, true);
        // In merge mode m's attributes are set last, so they prevail over u's of the same name.
        // Otherwise m's are taken off o before u's are set. When u and o are the same element,
        // setting its own attributes again is skipped.
        if (mergeMode) {
            if (u != o)
                o.SetAttributes(fromU);
            o.SetAttributes(fromM);
        } else {
            o.RemoveAttributes(fromM);
            o.SetAttributes(fromU);
        }
        // Tested after the level has been applied, so the level of x itself is still included.
        if (!u.IsValid() || !m.IsValid() || u.IsSame(x))
            return;
        u = u.GetParent();
        m = m.GetParent();
        o = o.GetParent();
    }
}

// An absent attribute reads as the empty value, as the cursor-level merge
// reads it: a difference element that lacks its identifying attribute then
// finds the element an earlier merge created from it instead of adding
// another copy every time.
std::wstring identifyingTerm(const std::wstring& name, const std::wstring& value)
{
    // For the name id, an empty value gives not(@id != ''), which holds both for an absent and for
    // an empty attribute; @id = '' would fail on an absent one. The value A gives @id = 'A'.
    if (value.empty())
        return L"not(@" + name + L" != '')";
    return L"@" + name + L" = " + CEntity::QuoteStr(value);
}

} // namespace

bool CEntity::operator==(const CEntity& other) const
{
    return IsSame(other);
}

bool CEntity::operator!=(const CEntity& other) const
{
    // Two empty entities do not differ; an empty one differs from any that has a node.
    if (!m_node || !other.m_node)
        return (m_node == nullptr) != (other.m_node == nullptr);
    return m_node != other.m_node;
}

bool CEntity::IsEqual(const CEntity& other) const
{
    if (!m_node || !other.m_node)
        return !m_node && !other.m_node;
    if (IsSame(other))
        return true;
    if (GetNodeName() != other.GetNodeName() || GetNodeType() != other.GetNodeType())
        return false;
    std::vector<CEntity> mine;
    std::vector<CEntity> theirs;
    // Children are compared by position, so the same children in another order are not equal.
    // Equal counts are also what makes theirs[i] valid in the last loop.
    if (GetChildElements(mine) != other.GetChildElements(theirs))
        return false;
    AttributeMap myAttributes;
    AttributeMap theirAttributes;
    if (GetAttributes(myAttributes, true) != other.GetAttributes(theirAttributes, true))
        return false;
    for (const auto& entry : myAttributes) {
        auto it = theirAttributes.find(entry.first);
        if ((it == theirAttributes.end() ? std::wstring() : it->second) != entry.second)
            return false;
    }
    for (size_t i = 0; i < mine.size(); ++i) {
        if (!mine[i].IsEqual(theirs[i]))
            return false;
    }
    return true;
}

CEntity CEntity::FindEntity(const wchar_t* tag, const wchar_t* attribute, const wchar_t* value, bool local) const
{
    // The local form looks at direct children, the other one through the whole document and not
    // just below this element. QuoteStr doubles percent signs, so 50% arrives as '50%%';
    // unescapePercent undoes that, and passing the text through "%s" keeps it from being read as a
    // format again.
    const std::wstring query = wformat(local ? L"./%s[@%s = %s]" : L"//%s[@%s = %s]", shown(tag), shown(attribute),
                                       QuoteStr(str(value)).c_str());
    return Query(L"%s", unescapePercent(query).c_str());
}

CEntity CEntity::Clone(bool makeRoot) const
{
    CEntity result;
    if (!m_node)
        return result;
    guarded(L"CEntity::Clone", [&] {
        xmlNodePtr copy = xmlDocCopyNode(m_node, m_node->doc, 1);
        if (!copy)
            fail(kFail, L"Out of memory.");
        result = CEntity(m_doc, copy);
        // The copy has no parent whose tree would free it, so the document is told to take charge
        // of it.
        m_doc->adoptDetached(copy);
        if (!makeRoot)
            return;
        xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
        if (!doc)
            fail(kFail, L"Out of memory.");
        // The holder takes the new document before the second copy is made, so a failure there
        // does not leak it. That copy is made for the new document, which then owns it as its
        // root.
        auto holder = std::make_shared<XmlEntityDoc>(doc);
        xmlNodePtr root = xmlDocCopyNode(m_node, doc, 1);
        if (!root)
            fail(kFail, L"Out of memory.");
        xmlDocSetRootElement(doc, root);
        result = CEntity(holder, root);
    });
    return result;
}

CEntity CEntity::AppendClone() const
{
    CEntity result;
    if (!m_node)
        return result;
    const bool ok = guarded(L"CEntity::AppendClone", [&] {
        const CEntity parent = GetParent();
        result = Clone(false);
        // A null last argument places the copy after the parent's last child. An element without a
        // parent gives a copy that stays unattached.
        if (parent.m_node && result.m_node)
            m_doc->attach(parent.m_node, result.m_node, nullptr);
    });
    return ok ? result : CEntity();
}

CEntity CEntity::InsertCloneAfter() const
{
    return InsertAfter(Clone(false));
}

CEntity CEntity::InsertCloneBefore() const
{
    return InsertBefore(Clone(false));
}

int CEntity::FindLeafElements(std::vector<CEntity>& out, const CEntity& schemaRoot, const CEntity& start) const
{
    if (!IsInSameDoc(start))
        return 0;
    // The schema decides what a leaf is: a child whose schema element has no child elements is
    // one, even if the child itself has some. A child unknown to the schema is skipped with its
    // whole subtree. The list is not cleared, as the recursion keeps adding to it, so the result
    // counts earlier entries too.
    for (CEntity child = GetFirstChildEntity(); child.IsValid(); ++child) {
        const CEntity counterpart = schemaRoot.FindEqualNode(schemaRoot, start, child, false);
        if (!counterpart.IsValid())
            continue;
        if (!counterpart.HasChildElements())
            out.push_back(child);
        else
            child.FindLeafElements(out, schemaRoot, start);
    }
    return static_cast<int>(out.size());
}

int CEntity::FindEqualNodes(std::vector<CEntity>& out, const CEntity& schemaRoot, const CEntity& nodeRoot,
                            const CEntity& node, bool create) const
{
    out.clear();
    // The node's chain of elements up to (not including) nodeRoot, node first.
    std::vector<CEntity> chain;
    std::wstring path;
    bool relative = false;
    // For a node b inside a inside nodeRoot, the chain is b, a and the path becomes ./a/b. If
    // nodeRoot is not met on the way up, the path stays absolute.
    for (CEntity up = node; up.IsValid(); up = up.GetParent()) {
        if (up.IsSame(nodeRoot)) {
            relative = true;
            break;
        }
        chain.push_back(up);
        path = L"/" + up.GetNodeName() + path;
    }
    if (relative)
        path = L"." + path;
    schemaRoot.Query(out, L"%s", path.c_str());
    // Inside the schema's own document the names alone decide, and create has no effect.
    // FindLeafElements relies on this when it calls on schemaRoot.
    if (IsInSameDoc(schemaRoot))
        return static_cast<int>(out.size());
    if (out.empty())
        return 0;

    // One level per chain element, node first: its name and, in brackets,
    // the attributes its schema element names, with the node's values.
    std::vector<std::wstring> levels;
    // Climbs in step with the chain, from the node's own schema element upward, so each level is
    // read against its own schema element.
    CEntity schemaLevel = out.front();
    for (const CEntity& element : chain) {
        AttributeMap identifying;
        schemaLevel.GetAttributes(identifying, true);
        element.GetAttributes(identifying, false);
        std::wstring level = element.GetNodeName();
        if (!identifying.empty()) {
            std::wstring terms;
            for (const auto& entry : identifying)
                terms += (terms.empty() ? L"" : L" and ") + identifyingTerm(entry.first, entry.second);
            level += L"[" + terms + L"]";
        }
        levels.push_back(level);
        schemaLevel = schemaLevel.GetParent();
    }
    const std::wstring lead = schemaLevel.IsValid() ? L"." : L"";
    std::wstring predicatePath;
    for (const std::wstring& level : levels)
        predicatePath = L"/" + level + predicatePath;
    // Built here, so not bound by the length limit of callers' formats.
    guarded(wformat(L"CEntity::Query_List with query (%s)", (lead + predicatePath).c_str()),
            [&] { queryList(out, unescapePercent(lead + predicatePath)); });
    if (!out.empty() || !create)
        return static_cast<int>(out.size());

    CEntity current = *this;
    CEntity created;
    std::wstring prefix = lead;
    // Goes from the outermost level down to the node. Levels that exist are stepped into; from the
    // first absent one on, each level is created below the last without further queries. If a
    // exists and b does not, only b is created, under a. New elements get the attributes of their
    // counterparts but not their text.
    for (size_t k = chain.size(); k-- > 0;) {
        const CEntity& element = chain[k];
        prefix += L"/" + levels[k];
        if (!created.IsValid()) {
            CEntity found;
            guarded(wformat(L"CEntity::Query with query (%s)", prefix.c_str()),
                    [&] { found = queryFirst(unescapePercent(prefix)); });
            if (found.IsValid()) {
                current = found;
                continue;
            }
        }
        const CEntity& under = created.IsValid() ? created : current;
        CEntity child(element.GetNodeName().c_str(), under);
        AttributeMap all;
        element.GetAttributes(all, true);
        child.SetAttributes(all);
        created = child;
    }
    if (created.IsValid())
        out.push_back(created);
    return static_cast<int>(out.size());
}

CEntity CEntity::bestEqual(const std::vector<CEntity>& candidates, const CEntity& node) const
{
    if (candidates.empty())
        return CEntity();
    // Prefers a candidate that shares a child name with the node, trying the node's children in
    // order, or a childless candidate for a childless node. Failing that, the first one is taken.
    if (node.HasChildElements()) {
        for (CEntity child = node.GetFirstChildEntity(); child.IsValid(); ++child) {
            for (const CEntity& candidate : candidates) {
                if (hasChildNamed(candidate, child.GetNodeName()))
                    return candidate;
            }
        }
    } else {
        for (const CEntity& candidate : candidates) {
            if (!candidate.HasChildElements())
                return candidate;
        }
    }
    return candidates.front();
}

CEntity CEntity::FindEqualNode(const CEntity& schemaRoot, const CEntity& nodeRoot, const CEntity& node,
                               bool create) const
{
    std::vector<CEntity> found;
    if (FindEqualNodes(found, schemaRoot, nodeRoot, node, create) == 1)
        return found.front();
    // With no match at all this gives an empty entity; with several, the best fitting one.
    return bestEqual(found, node);
}

void CEntity::SaveDiff(const CEntity& schemaRoot, const CEntity& x, const CEntity& y, bool mergeMode, bool whole)
{
    if (!schemaRoot.IsValid() || !x.IsValid() || !y.IsValid())
        return;
    // Compares addresses, not elements: Merge passes this very object as x, and counterparts found
    // in x are then edited in place.
    const bool xIsTarget = &x == this;
    std::vector<CEntity> leaves;
    y.FindLeafElements(leaves, schemaRoot, y);
    for (const CEntity& leaf : leaves) {
        CEntity f = x.FindEqualNode(schemaRoot, y, leaf, false);
        // Outside merge mode, a leaf that x does not have contributes nothing.
        if (!f.IsValid() && !mergeMode)
            continue;
        if (whole || !f.IsValid()) {
            const CEntity m = leaf.GetParent();
            // The leaf's parent is found or created in this entity first, so the leaf has a place
            // to go.
            const CEntity o = FindEqualNode(schemaRoot, y, m, true);
            if (!o.IsValid())
                continue;
            const CEntity u = xIsTarget ? o : (f.IsValid() ? f.GetParent() : x.FindEqualNode(schemaRoot, y, m, false));
            // The old leaf goes before the new one is set, so the two do not stand side by side.
            // f's parent is read above, while f is still in the tree.
            if (xIsTarget && f.IsValid())
                f.Delete();
            CEntity moved = mergeMode ? leaf : f;
            CEntity(o).SetValue(moved);
            mergeChainAttributes(u, m, o, x, mergeMode);
            continue;
        }
        CEntity d = xIsTarget ? f : FindEqualNode(schemaRoot, y, leaf, true);
        if (!d.IsValid())
            continue;
        std::wstring text;
        if (mergeMode && !leaf.HasChildElements())
            text = leaf.GetText();
        else if (!f.HasChildElements())
            text = f.GetText();
        // An empty text does not overwrite what the target holds.
        if (!text.empty())
            d.SetText(text.c_str());
        mergeChainAttributes(f, leaf, d, x, mergeMode);
    }
}

void CEntity::Merge(const CEntity& schemaRoot, const CEntity& y, bool whole)
{
    // This entity is both the base and the target, and the leaves of y win. With whole set, leaves
    // are replaced as units; otherwise an existing leaf just takes text and attributes.
    SaveDiff(schemaRoot, *this, y, true, whole);
}

void CEntity::MergeDiff(const CEntity& schemaRoot, const CEntity& x, const CEntity& y)
{
    SaveDiff(schemaRoot, x, y, true, true);
}
