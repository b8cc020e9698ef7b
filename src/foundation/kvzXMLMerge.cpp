// The schema-steered comparison, merge and difference-file members of
// kvzXMLNode and kvzXMLFile.
//
// A schema document has the data files' element names and nesting: an
// element without child elements marks a leaf (the unit copied whole), and
// the attributes a schema element carries name the attributes that identify
// an element among its siblings.

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLImpl.h"
#include "foundation/kvzXMLMerge.h"
#include "foundation/kvzXMLNode.h"
#include "foundation/kvzXMLText.h"

#include <algorithm>

using namespace kvzxml;

namespace {

// The loops that climb with getParent rely on this test to end at a cursor that is invalid or has
// no name.
bool isElementNode(const kvzXMLNode& node)
{
    return node.isValid() && !node.getName().empty();
}

// Names and values are compared whole: two long identifying values that
// differ must never stand for one element.
std::wstring nameOf(const kvzXMLNode& node)
{
    return node.getName();
}

std::wstring mergedAttribute(const kvzXMLNode& node, const std::wstring& name)
{
    return node.getAttribute(name.c_str(), L"");
}

// A record without attribute names matches whatever attributes the node has. A name with no value
// at its index is compared with empty text.
bool matchesAttributes(const kvzXMLNode& node, const QueryRecord& record)
{
    for (std::size_t i = 0; i < record.attributeNames.size(); ++i) {
        const std::wstring wanted = i < record.attributeValues.size() ? record.attributeValues[i] : std::wstring();
        if (mergedAttribute(node, record.attributeNames[i]) != wanted)
            return false;
    }
    return true;
}

kvzXMLNode createFromRecord(kvzXMLNode parent, const QueryRecord& record)
{
    kvzXMLNode created = parent.createElement(record.name.c_str(), nullptr);
    created.setAttributes(record.attributeNames, record.attributeValues);
    return created;
}

bool hasChildElements(const kvzXMLNode& node)
{
    return node.getFirstChild().isValid();
}

bool hasChildNamed(const kvzXMLNode& node, const std::wstring& name)
{
    for (kvzXMLNode child = node.getFirstChild(); child.isValid(); ++child) {
        if (nameOf(child) == name)
            return true;
    }
    return false;
}

void copyAllAttributes(kvzXMLNode target, const kvzXMLNode& source)
{
    if (!isElementNode(source) || !isElementNode(target))
        return;
    std::vector<std::wstring> names;
    std::vector<std::wstring> values;
    source.getAttributes(names, values, false);
    target.setAttributes(names, values);
}

void removeAttributesOf(const kvzXMLNode& target, const kvzXMLNode& source)
{
    if (!isElementNode(source) || !isElementNode(target))
        return;
    std::vector<std::wstring> names;
    std::vector<std::wstring> values;
    source.getAttributes(names, values, false);
    target.removeAttributes(names);
}

// The ancestor attributes of one applied leaf, from the level of (u, m, o)
// upward until u reaches x.
void mergeChainAttributes(kvzXMLNode u, kvzXMLNode m, kvzXMLNode o, const kvzXMLNode& x, bool mergeMode)
{
    while (isElementNode(o)) {
        if (mergeMode) {
            // The attributes of u go in first so that those of m win where both carry the same
            // name. When u is o they are already in place.
            if (u != o)
                copyAllAttributes(o, u);
            copyAllAttributes(o, m);
        } else {
            // Going back, the names that m carries are taken off before u's attributes are
            // restored. With a=2 b=3 on m and a=1 on u, b goes and a returns to 1.
            removeAttributesOf(o, m);
            copyAllAttributes(o, u);
        }
        // Tested after the copying, so the level at which u is x is still handled. With an invalid
        // u or m, the climb ends after this one level.
        if (!isElementNode(u) || !isElementNode(m) || u == x)
            return;
        // The three climb in step, so they must start at matching depths.
        u = u.getParent();
        m = m.getParent();
        o = o.getParent();
    }
}

// Picks one of several matches by shape. For a node with children, the first of its child names
// that some candidate also has decides, ahead of candidate order: with node children p, q and
// candidates c1 holding q and c2 holding p, the answer is c2. A childless node prefers a childless
// candidate. Failing both, the first candidate is taken; with no candidates the result is an
// invalid cursor.
kvzXMLNode bestEqual(const std::vector<kvzXMLNode>& candidates, const kvzXMLNode& node)
{
    if (candidates.empty())
        return {};
    if (hasChildElements(node)) {
        for (kvzXMLNode child = node.getFirstChild(); child.isValid(); ++child) {
            for (const kvzXMLNode& candidate : candidates) {
                if (hasChildNamed(candidate, nameOf(child)))
                    return candidate;
            }
        }
    } else {
        for (const kvzXMLNode& candidate : candidates) {
            if (!hasChildElements(candidate))
                return candidate;
        }
    }
    return candidates.front();
}

bool sameDocument(const kvzXMLNode& a, const kvzXMLNode& b)
{
    // Two cursors that have no holder do not count as sharing a document.
    return a.getImplementation() && a.getImplementation() == b.getImplementation();
}

// Node's chain from root (or, when that is no ancestor, from the document
// element) down to node.
std::vector<kvzXMLNode> chainOf(const kvzXMLNode& node, const kvzXMLNode& root)
{
    std::vector<kvzXMLNode> chain;
    for (kvzXMLNode up = node; isElementNode(up); up = up.getParent()) {
        chain.push_back(up);
        if (up == root)
            break;
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// A chain as one name-only record per level.
std::vector<QueryRecord> namePath(const std::vector<kvzXMLNode>& chain)
{
    // The records carry no attribute names, so a search with them accepts elements whatever their
    // attributes.
    std::vector<QueryRecord> path;
    for (const kvzXMLNode& element : chain)
        path.emplace_back(nameOf(element));
    return path;
}

// One level of the path search: the matches of record at every element of
// level, in order (direct children, no creation).
std::vector<kvzXMLNode> nextLevel(const std::vector<kvzXMLNode>& level, const QueryRecord& record)
{
    std::vector<kvzXMLNode> next;
    for (const kvzXMLNode& element : level)
        element.findNodes(record, next, false, true);
    return next;
}

// Appends the leaves below parent, whose path reaches schemaLevel in the
// schema: a child whose best schema counterpart has no child elements is a
// leaf, one without a counterpart is skipped with its subtree.
void appendLeaves(const kvzXMLNode& parent, const std::vector<kvzXMLNode>& schemaLevel, std::vector<kvzXMLNode>& out)
{
    for (kvzXMLNode child = parent.getFirstChild(); child.isValid(); ++child) {
        // The level keeps the schema matches from the different branches together; the best one
        // only decides whether child is a leaf, while the descent goes on with the full set.
        const std::vector<kvzXMLNode> childLevel = nextLevel(schemaLevel, QueryRecord(nameOf(child)));
        const kvzXMLNode counterpart = bestEqual(childLevel, child);
        if (!counterpart.isValid())
            continue;
        // The schema decides, not the data: an element that the schema shows without children is
        // taken as one unit, even if it has child elements here.
        if (!hasChildElements(counterpart))
            out.push_back(child);
        else
            appendLeaves(child, childLevel, out);
    }
}

} // namespace

// ---- kvzXMLNode ----

void kvzXMLNode::findNodes(const QueryRecord& record, std::vector<kvzXMLNode>& out, bool create,
                           bool directChildren) const
{
    if (!isElementNode(*this))
        return;
    // A record with this element's own name is answered by this element, and its children are not
    // searched. That lets a path begin with its start: from element a, the path a, b gives a first
    // and then the b children of a.
    if (nameOf(*this) == record.name) {
        // On a mismatch the new element becomes a sibling of this one. The document element has no
        // element as parent, so none is created beside it.
        const kvzXMLNode parent = getParent();
        if (matchesAttributes(*this, record))
            out.push_back(*this);
        else if (create && isElementNode(parent))
            out.push_back(createFromRecord(parent, record));
        return;
    }
    std::vector<kvzXMLNode> candidates;
    getChildrenByName(candidates, record.name.c_str(), !directChildren);
    bool found = false;
    for (const kvzXMLNode& candidate : candidates) {
        if (isElementNode(candidate) && matchesAttributes(candidate, record)) {
            out.push_back(candidate);
            found = true;
        }
    }
    if (!found && create)
        out.push_back(createFromRecord(*this, record));
}

int kvzXMLNode::findLeafElements(std::vector<kvzXMLNode>& out, const std::vector<QueryRecord>& path,
                                 const kvzXMLNode& start, bool create, bool directChildren) const
{
    // Searches breadth first, with one record per level: each round replaces the level by the
    // matches found at its elements. Once a level is empty it stays empty, and an empty path gives
    // back the start itself.
    std::vector<kvzXMLNode> level{start.isValid() ? start : getRootElement()};
    for (const QueryRecord& record : path) {
        std::vector<kvzXMLNode> next;
        for (const kvzXMLNode& element : level)
            element.findNodes(record, next, create, directChildren);
        level.swap(next);
    }
    // The earlier contents of out are replaced here, while the schema-based overload below appends
    // to them.
    out.swap(level);
    return static_cast<int>(out.size());
}

int kvzXMLNode::findLeafElements(std::vector<kvzXMLNode>& out, const kvzXMLNode& schemaRoot,
                                 const kvzXMLNode& start) const
{
    // The count returned covers the whole of out, including entries the caller had in it before.
    if (!isValid() || !sameDocument(*this, start))
        return static_cast<int>(out.size());
    // This element's schema matches are searched once; each child's follow
    // from its parent's with one more level, so a deep walk never rebuilds
    // the chain above it.
    std::vector<kvzXMLNode> schemaLevel{schemaRoot};
    // Called on start itself, the chain has one name. If the schema root bears that name it
    // answers for itself, so the level remains the schema root.
    for (const QueryRecord& record : namePath(chainOf(*this, start)))
        schemaLevel = nextLevel(schemaLevel, record);
    appendLeaves(*this, schemaLevel, out);
    return static_cast<int>(out.size());
}

// Works in three steps: the names from nodeRoot down to node are looked up in the schema, the
// schema elements on that path say which attributes identify each level, and the values for them
// are read from node's own chain. The filled records are then searched from this element. If the
// schema's item carries only id, a node item with id=7 and name=x looks for an item with id 7,
// whatever its name attribute says.
int kvzXMLNode::findEqualNodes(std::vector<kvzXMLNode>& out, const kvzXMLNode& schemaRoot,
                               const kvzXMLNode& nodeRoot, const kvzXMLNode& node, bool create) const
{
    out.clear();
    const std::vector<kvzXMLNode> chain = chainOf(node, nodeRoot);
    std::vector<QueryRecord> path = namePath(chain);
    std::vector<kvzXMLNode> schemaMatches;
    schemaRoot.findLeafElements(schemaMatches, path, schemaRoot, false, true);
    // In a schema the attributes name keys and do not hold data to compare, so the matches by name
    // are already the answer when the schema itself is searched.
    if (sameDocument(*this, schemaRoot)) {
        out.swap(schemaMatches);
        return static_cast<int>(out.size());
    }
    if (schemaMatches.empty())
        return 0;

    // When several schema elements share the path, the first one supplies the identifying
    // attributes for the levels.
    kvzXMLNode schemaLevel = schemaMatches.front();
    // Path and schema climb together from the deepest level. The test takes k before lowering it,
    // so a path of three gives 2, 1, 0 and the unsigned index does not wrap.
    for (std::size_t k = path.size(); k-- > 0 && isElementNode(schemaLevel);) {
        std::vector<std::wstring> values;
        schemaLevel.getAttributes(path[k].attributeNames, values, false);
        // Only the attribute names come from the schema; the values read along with them are
        // dropped. The list is sized to the names so that both can be indexed alike.
        path[k].attributeValues.assign(path[k].attributeNames.size(), std::wstring());
        for (std::size_t i = 0; i < path[k].attributeNames.size(); ++i)
            path[k].attributeValues[i] = mergedAttribute(chain[k], path[k].attributeNames[i]);
        if (schemaLevel == schemaRoot)
            break;
        schemaLevel = schemaLevel.getParent();
    }

    if (create) {
        kvzXMLNode current = *this;
        // Level 0 stands for this element, which is expected to exist, so creation starts one
        // below it. Each step follows the first match, and a created element becomes the parent
        // for the next level.
        for (std::size_t k = 1; k < path.size(); ++k) {
            std::vector<kvzXMLNode> matches;
            // Searched without creation because a record holds only the identifying attributes,
            // whereas a new element here is to get the full set from node's chain.
            current.findNodes(path[k], matches, false, true);
            if (!matches.empty()) {
                current = matches.front();
                continue;
            }
            current = current.createElement(path[k].name.c_str(), nullptr);
            copyAllAttributes(current, chain[k]);
        }
    }
    // The search starts over at level 0, which this element answers only if its name and
    // identifying attributes match too.
    return findLeafElements(out, path, *this, false, true);
}

kvzXMLNode kvzXMLNode::findEqualNode(const kvzXMLNode& schemaRoot, const kvzXMLNode& nodeRoot,
                                     const kvzXMLNode& node, bool create)
{
    std::vector<kvzXMLNode> found;
    findEqualNodes(found, schemaRoot, nodeRoot, node, create);
    // Several matches are narrowed to one by child structure; without a match the cursor is
    // invalid.
    return bestEqual(found, node);
}

// Takes the leaves of y one by one and applies them to this tree, which may be x itself. In merge
// mode y's leaf wins and one that x lacks is added; otherwise x's version is put back and a leaf
// that x lacks is skipped. Leaves found only in x are not visited.
void kvzXMLNode::saveDiff(const kvzXMLNode& schemaRoot, const kvzXMLNode& x, const kvzXMLNode& y, bool mergeMode,
                          bool whole)
{
    if (!schemaRoot.isValid() || !x.isValid() || !y.isValid())
        return;
    const bool xIsTarget = x == *this;
    std::vector<kvzXMLNode> leaves;
    y.findLeafElements(leaves, schemaRoot, y);
    for (const kvzXMLNode& leaf : leaves) {
        kvzXMLNode data = x;
        kvzXMLNode f = data.findEqualNode(schemaRoot, y, leaf, false);
        if (!f.isValid() && !mergeMode)
            continue;
        // A leaf without a counterpart in x has nothing to update in place, so it is imported
        // complete even when whole is false.
        if (whole || !f.isValid()) {
            const kvzXMLNode m = leaf.getParent();
            // Finds the parent in this tree that is to receive the leaf, creating the missing
            // levels above it.
            kvzXMLNode o = findEqualNode(schemaRoot, y, m, true);
            if (!o.isValid())
                continue;
            // The source of the older ancestor attributes. When x is the target that is o itself,
            // which the attribute merge then knows not to copy onto itself; otherwise it may be
            // invalid if x lacks the parent.
            const kvzXMLNode u = xIsTarget ? o : (f.isValid() ? f.getParent() : data.findEqualNode(schemaRoot, y, m, false));
            // The old leaf has to go before the import, or the target would hold both versions.
            if (xIsTarget && f.isValid())
                kvzXMLNode(f).removeElement();
            // Outside merge mode f is valid here, because a leaf without a counterpart was skipped
            // above.
            o.importNode(mergeMode ? leaf : f);
            mergeChainAttributes(u, m, o, x, mergeMode);
            continue;
        }
        kvzXMLNode d = xIsTarget ? f : findEqualNode(schemaRoot, y, leaf, true);
        if (!d.isValid())
            continue;
        std::wstring text;
        // In merge mode y's text is used if its leaf has no child elements; in the remaining cases
        // x's text is used if x's leaf has none.
        if (mergeMode && !hasChildElements(leaf))
            text = leaf.getValue();
        else if (!hasChildElements(f))
            text = f.getValue();
        // Empty text is not written. Merging an empty leaf into a target that is x and holds 5
        // leaves the 5.
        if (!text.empty())
            d.setValue(text.c_str());
        // Starts at the leaf, unlike the call above, which starts at its parent because the import
        // deals with the leaf.
        mergeChainAttributes(f, leaf, d, x, mergeMode);
    }
}

void kvzXMLNode::merge(const kvzXMLNode& schemaRoot, const kvzXMLNode& y, bool whole)
{
    // This tree is both the older side and the target, so leaves are replaced or updated in place.
    saveDiff(schemaRoot, *this, y, true, whole);
}

void kvzXMLNode::mergeDiff(const kvzXMLNode& schemaRoot, const kvzXMLNode& x, const kvzXMLNode& y)
{
    saveDiff(schemaRoot, x, y, true, true);
}

// ---- kvzXMLFile ----

kvzXMLNode kvzXMLFile::findEqualNode(const kvzXMLFile& schema, kvzXMLFile& target, const kvzXMLNode& node,
                                     bool create)
{
    // The search runs in target; this object's own document takes no part. The chain is measured
    // from the root of node's own document, which may belong to another file.
    kvzXMLNode root = target.getRootElement();
    return root.findEqualNode(schema.getRootElement(), node.getRootElement(), node, create);
}

int kvzXMLFile::findEqualNodes(std::vector<kvzXMLNode>& out, const kvzXMLFile& schema, kvzXMLFile& target,
                               const kvzXMLNode& node, bool create)
{
    return target.getRootElement().findEqualNodes(out, schema.getRootElement(), node.getRootElement(), node,
                                                  create);
}

int kvzXMLFile::findLeafElements(std::vector<kvzXMLNode>& out, const kvzXMLFile& schema, const kvzXMLNode& start)
{
    // An invalid start leaves out as it was, and the count is that of its existing entries.
    if (start.isValid())
        start.findLeafElements(out, schema.getRootElement(), start);
    return static_cast<int>(out.size());
}

int kvzXMLFile::findLeafElements(std::vector<kvzXMLNode>& out, const std::vector<QueryRecord>& path,
                                 const kvzXMLNode& start, bool create, bool directChildren) const
{
    const kvzXMLNode root = getRootElement();
    if (!start.isValid() && !root.isValid()) {
        out.clear();
        return 0;
    }
    const kvzXMLNode from = start.isValid() ? start : root;
    return from.findLeafElements(out, path, from, create, directChildren);
}

void kvzXMLFile::applyFiles(const kvzXMLFile& schema, const kvzXMLFile& x, const kvzXMLFile& y, bool mergeMode,
                            bool whole, const kvzXMLFile& rootAttributes, const kvzXMLFile& uri)
{
    // An empty file gets a root named after x's, so that the leaves have a tree to go into.
    if (!isDocumentOpen())
        newDocument(x.getRootElement().getName().c_str(), true);
    kvzXMLNode root = getRootElement();
    if (!root.isValid())
        return;
    copyAllAttributes(root, rootAttributes.getRootElement());
    // saveDiff recognises x as the target by comparing cursors, so the root cursor itself is
    // passed when x is this file.
    const kvzXMLNode data = &x == this ? root : x.getRootElement();
    root.saveDiff(schema.getRootElement(), data, y.getRootElement(), mergeMode, whole);
    // Needs both documents loaded: a valid root vouches for this one, and the callers pass a file
    // they have just opened.
    m_impl->document->setDocumentURI(uri.m_impl->document->getDocumentURI());
}

void kvzXMLFile::merge(const kvzXMLFile& schema, const std::wstring& path, bool whole)
{
    kvzXMLFile y;
    if (!y.open(path, false))
        return;
    // Has to happen before applyFiles, which would name the new root after x. Here x is this file,
    // which has no root yet while it is empty.
    if (!isDocumentOpen())
        newDocument(y.getRootElement().getName().c_str(), true);
    applyFiles(schema, *this, y, true, whole, y, y);
}

void kvzXMLFile::mergeDiff(const kvzXMLFile& schema, const std::wstring& xPath, const std::wstring& yPath)
{
    kvzXMLFile x;
    kvzXMLFile y;
    // Both files must open before anything changes, so a failure of either leaves this document as
    // it is.
    if (!x.open(xPath, false) || !y.open(yPath, false))
        return;
    applyFiles(schema, x, y, true, true, y, y);
}

void kvzXMLFile::revertDiff(const kvzXMLFile& schema, const std::wstring& xPath, const std::wstring& yPath)
{
    kvzXMLFile x;
    kvzXMLFile y;
    if (!x.open(xPath, false) || !y.open(yPath, false))
        return;
    // The reverse direction: x supplies the leaves, the root attributes and the document URI,
    // while y only tells which leaves to visit.
    applyFiles(schema, x, y, false, true, x, x);
}
