/*
 * Walks and rearranges element trees. Children, siblings and counts take in elements only, so the
 * documents mix in text, comments, CDATA and processing instructions that must be passed over.
 * Stepping changes the handle itself and leaves it empty beyond either end. Inserting and deleting
 * change the shared tree, which ToString then shows whole.
 */
#include "EntityTestSupport.h"
#include "platform/ScratchFolder.h"

#include "foundation/CEntity.h"

#include <gtest/gtest.h>

using namespace entitytest;

namespace {

// Joins each name and its n attribute, as in a1,a2,a3, so one comparison checks both which
// elements came back and their order. Without an n just the name appears.
std::wstring names(const std::vector<CEntity>& list)
{
    std::wstring out;
    for (const CEntity& e : list)
        out += (out.empty() ? L"" : L",") + e.GetNodeName() + e.GetAttribute(L"n");
    return out;
}

} // namespace

TEST(EntityNavigation, WalksElementChildrenOnly)
{
    ScratchFolder dir;
    const CEntity r = parse(dir.wide(L"/d.xml"), "<r>t<!--c--><a n='1'/>x<?pi d?><b n='2'/><![CDATA[z]]>y</r>");
    EXPECT_EQ(r.CountChildElements(), 2);
    std::wstring walked;
    for (CEntity c = r.GetFirstChildEntity(); c.IsValid(); ++c)
        walked += c.GetNodeName();
    EXPECT_EQ(walked, L"ab");
    CEntity last = r.GetLastChildEntity();
    EXPECT_EQ(last.GetNodeName(), L"b");
    // The operator moves the handle itself and answers 1 when there was an element to move to.
    EXPECT_EQ(--last, 1);
    EXPECT_EQ(last.GetNodeName(), L"a");
    // A failed step answers 0 and also empties the handle, so its old position is lost.
    EXPECT_EQ(last.GetPreviousSiblingEntity(), 0);
    EXPECT_EQ(last.IsValid(), 0);
    CEntity b = r.GetLastChildEntity();
    EXPECT_EQ(b.GetNextSiblingEntity(), 0);
    // The handle is already empty after the call above, and a further step still gives 0.
    EXPECT_EQ(b.GetNextSiblingEntity(), 0);
    EXPECT_EQ(r.GetNodeType(), 1);
    EXPECT_EQ(CEntity().GetNodeType(), 0);
    EXPECT_EQ(r.GetParent().IsValid(), 0);
    EXPECT_TRUE(r.GetFirstChildEntity().GetParent().IsSame(r));
}

TEST(EntityNavigation, CountsAndTests)
{
    ScratchFolder dir;
    const CEntity r = parse(dir.wide(L"/d.xml"), "<r><a/>text<!--c--><b/></r>");
    EXPECT_EQ(r.CountChildElements(), 2);
    EXPECT_FALSE(r.Query(L"a").HasChildElements());
    const CEntity t = parse(dir.wide(L"/t.xml"), "<t>text only</t>");
    EXPECT_FALSE(t.HasChildElements());
    // Three empty entries show that the call replaces the list's contents and does not append to
    // them.
    std::vector<CEntity> out(3);
    EXPECT_EQ(r.GetChildElements(out), 2);
    EXPECT_EQ(names(out), L"a,b");
    EXPECT_EQ(CEntity().GetChildElements(out), 0);
    EXPECT_TRUE(out.empty());
}

TEST(EntityNavigation, ChildrenByNameRecursiveOnlyThroughMatches)
{
    ScratchFolder dir;
    const CEntity r = parse(dir.wide(L"/d.xml"), "<r><a n='1'><a n='3'/></a><b><a n='4'/></b><a n='2'/></r>");
    std::vector<CEntity> out;
    // The nested a3 is found because its parent is itself an a; a4 lies inside b and is not
    // reached. Matches of one level come before deeper ones, hence a1,a2,a3 and not a1,a3,a2.
    EXPECT_EQ(r.GetChildrenByName(out, L"a", true), 3);
    EXPECT_EQ(names(out), L"a1,a2,a3");
    EXPECT_EQ(r.GetChildrenByName(out, L"a", false), 2);
}

TEST(EntityNavigation, StructureChanges)
{
    ScratchFolder dir;
    CEntity r = parse(dir.wide(L"/d.xml"), "<r><a/><b/>tail</r>");
    const CEntity a = r.Query(L"a");
    const CEntity b = r.Query(L"b");
    const CEntity made = r.CreateChild(L"c", L"n", 5);
    EXPECT_EQ(made.GetAttribute(L"n"), L"5");
    // Without an attribute name the value 1 is dropped and the element is made bare.
    EXPECT_EQ(r.CreateChild(L"d", nullptr, 1).ToString(false), L"<d/>");
    EXPECT_EQ(r.ToString(false), L"<r><a/><b/>tail<c n=\"5\"/><d/></r>");
    r.Delete(L"c|d");

    // After the last child element the new node goes behind the trailing text.
    const CEntity x = b.InsertAfter(CEntity(L"x", r));
    EXPECT_EQ(r.ToString(false), L"<r><a/><b/>tail<x/></r>");
    // Inserting a node that is already in this document moves it, so x shows up just once.
    a.InsertAfter(x);
    EXPECT_EQ(r.ToString(false), L"<r><a/><x/><b/>tail</r>");
    a.InsertBefore(x);
    EXPECT_EQ(r.ToString(false), L"<r><x/><a/><b/>tail</r>");
    x.MoveToEnd();
    EXPECT_EQ(r.ToString(false), L"<r><a/><b/>tail<x/></r>");
    // The document element has no parent element: nothing is inserted.
    const CEntity loose = r.InsertAfter(CEntity(L"loose"));
    EXPECT_EQ(loose.GetNodeName(), L"loose");
    EXPECT_EQ(loose.GetParent().IsValid(), 0);
    EXPECT_EQ(a.InsertAfter(CEntity()).IsValid(), 0);
    // Inserting an ancestor below itself is refused.
    EXPECT_EQ(a.InsertAfter(r).IsValid(), 0);
    // A node of another document arrives as a copy.
    const CEntity other(L"foreign");
    const CEntity placed = a.InsertBefore(other);
    EXPECT_FALSE(placed.IsSame(other));
    EXPECT_TRUE(placed.GetParent().IsSame(r));

    // By now r holds the foreign copy, a, b, the text and x. All of it goes, and the 1 tells
    // success, not a count.
    EXPECT_EQ(r.DeleteChildren(), 1);
    EXPECT_EQ(r.ToString(false), L"<r/>");
    EXPECT_EQ(a.GetNodeName(), L"a");
    EXPECT_EQ(CEntity().DeleteChildren(), 0);
}
