/*
 * Compares, merges, clones and matches entity trees. Shared cases send a data file and a
 * difference file through Merge, MergeDiff or SaveDiff under one schema and compare the result in
 * canonical form. The other tests parse small documents in a ScratchFolder and look at the exact
 * tree that is left. Several of them turn on which attributes make two elements count as the same
 * one, including attributes that are missing or hold awkward characters.
 */
#include "EntityTestSupport.h"
#include "XmlMergeCases.h"
#include "platform/ScratchFolder.h"

#include "foundation/CEntity.h"

#include <gtest/gtest.h>

using namespace entitytest;

namespace {

// Runs one case and returns its result as canonical text. Merges work on the data file's own root.
// The other operations fill a new root of the same name, which first gets the attributes of the
// difference file for mergediff, or of the data file when a difference is saved.
std::wstring runCase(const mergecases::Case& c)
{
    const CEntity schema(mergecases::file("schema.xml").c_str(), 0);
    const CEntity x(mergecases::file(c.data).c_str(), 0);
    CEntity::AttributeMap rootAttributes;
    if (c.operation == "merge-partial" || c.operation == "merge-whole") {
        // A second handle on x, not a copy of its tree, so repeated applications add up in one
        // document.
        CEntity target = x;
        for (int n = 0; n < c.applications; ++n) {
            // A whole merge moves the difference file's leaves out of it:
            // each application reads the file afresh.
            const CEntity diff(mergecases::file(c.diff).c_str(), 0);
            // The root's attributes are carried over as a step of their own before the merge, as
            // in both branches below.
            diff.GetAttributes(rootAttributes, true);
            target.SetAttributes(rootAttributes);
            target.Merge(schema, diff, c.operation == "merge-whole");
        }
        return mergecases::canonical(target);
    }
    const CEntity y(mergecases::file(c.diff).c_str(), 0);
    CEntity target(x.GetNodeName().c_str());
    if (c.operation == "mergediff") {
        y.GetAttributes(rootAttributes, true);
        target.SetAttributes(rootAttributes);
        target.MergeDiff(schema, x, y);
    } else {
        x.GetAttributes(rootAttributes, true);
        target.SetAttributes(rootAttributes);
        target.SaveDiff(schema, x, y, false, true);
    }
    return mergecases::canonical(target);
}

} // namespace

TEST(EntityMerge, SharedCasesGiveTheExpectedDocuments)
{
    const std::vector<mergecases::Case> cases = mergecases::all();
    // With an empty list the loop below would pass without having checked anything.
    ASSERT_GE(cases.size(), 4u);
    for (const mergecases::Case& c : cases)
        EXPECT_EQ(runCase(c), mergecases::expectedText(c)) << c.operation << " " << c.diff << " x" << c.applications;
}

TEST(EntityMerge, IdentityOperators)
{
    const CEntity a(L"a");
    const CEntity again = a.GetRoot();
    const CEntity empty;
    // Two empty entities are neither equal nor unequal, so one operator is not the negation of the
    // other. With one empty side, as below, != is true.
    EXPECT_FALSE(empty == CEntity());
    EXPECT_FALSE(empty != CEntity());
    EXPECT_TRUE(a == again);
    EXPECT_FALSE(a != again);
    EXPECT_TRUE(a != empty);
    EXPECT_TRUE(empty != a);
    // Both roots are called a, but they are separate nodes: the operators compare identity, not
    // content.
    EXPECT_TRUE(a != CEntity(L"a"));
}

TEST(EntityMerge, IsEqualComparesNamesAttributesAndChildOrder)
{
    ScratchFolder dir;
    const CEntity base = parse(dir.wide(L"/a.xml"), "<r x='1' y='2'><a/><b>t</b></r>");
    // Attribute order and text do not count. Child order, an attribute's value, an attribute
    // missing on the other side, the element name and deeper children do.
    const struct {
        const char* other;
        bool equal;
    } cases[] = {
        {"<r y='2' x='1'><a/><b>t</b></r>", true},
        {"<r x='1' y='2'><a/><b>other text</b></r>", true},
        {"<r x='1' y='2'><b>t</b><a/></r>", false},
        {"<r x='1' y='3'><a/><b>t</b></r>", false},
        {"<r x='1'><a/><b>t</b></r>", false},
        {"<q x='1' y='2'><a/><b>t</b></q>", false},
        {"<r x='1' y='2'><a/><b><c/></b></r>", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(base.IsEqual(parse(dir.wide(L"/b.xml"), c.other)), c.equal) << c.other;
    // On the right a is absent and matches the empty a on the left, while the extra c goes
    // unnoticed. The comparison therefore depends on which side it is called on. In the table
    // above the missing y fails because the left side holds 2.
    const CEntity left = parse(dir.wide(L"/l.xml"), "<e a='' b='1'/>");
    EXPECT_TRUE(left.IsEqual(parse(dir.wide(L"/r.xml"), "<e b='1' c='x'/>")));
    EXPECT_TRUE(CEntity().IsEqual(CEntity()));
    EXPECT_FALSE(base.IsEqual(CEntity()));
}

TEST(EntityMerge, FindEntityLocalAndDocumentWide)
{
    ScratchFolder dir;
    const CEntity r = parse(dir.wide(L"/a.xml"), "<r><p id='1'><q v='50%'/></p><p id='2'><q v='x'/></p></r>");
    const CEntity second = r.Query(L"p[@id = 2]");
    // The local search stays below the second p, so it finds x but not 50%, which lies under the
    // first p. The document-wide search reaches that one from the same starting entity.
    EXPECT_EQ(second.FindEntity(L"q", L"v", L"x", true).IsValid(), 1);
    EXPECT_EQ(second.FindEntity(L"q", L"v", L"50%", true).IsValid(), 0);
    const CEntity far = second.FindEntity(L"q", L"v", L"50%", false);
    EXPECT_EQ(far.GetParent().GetAttribute(L"id"), L"1");
}

TEST(EntityMerge, ClonesAndTheirPlaces)
{
    ScratchFolder dir;
    const CEntity r = parse(dir.wide(L"/a.xml"), "<r><a k='1'><c/></a><b/></r>");
    const CEntity a = r.Query(L"a");
    // With true the copy becomes the root of a new document that has no path. With false it stays
    // in the document of its source, but without a parent.
    const CEntity root = a.Clone(true);
    EXPECT_EQ(root.GetParent().IsValid(), 0);
    EXPECT_FALSE(root.IsInSameDoc(r));
    EXPECT_EQ(root.ToString(true), L"<?xml version=\"1.0\"?>\n<a k=\"1\"><c/></a>");
    EXPECT_EQ(root.GetPath(), L"");
    const CEntity loose = a.Clone(false);
    EXPECT_TRUE(loose.IsInSameDoc(r));
    EXPECT_EQ(loose.GetParent().IsValid(), 0);
    // The copy goes to the end of the parent's children, behind b, and not directly behind a.
    a.AppendClone();
    EXPECT_EQ(r.ToString(false), L"<r><a k=\"1\"><c/></a><b/><a k=\"1\"><c/></a></r>");
    // Each of the two calls adds one copy of b, so the single b becomes three in a row.
    r.Query(L"b").InsertCloneBefore();
    r.Query(L"b").InsertCloneAfter();
    EXPECT_EQ(r.ToString(false), L"<r><a k=\"1\"><c/></a><b/><b/><b/><a k=\"1\"><c/></a></r>");
    EXPECT_EQ(r.AppendClone().GetParent().IsValid(), 0); // the document element's copy stays loose
}

TEST(EntityMerge, FindEqualNodesCreatesOnlyTheMissingLeaf)
{
    ScratchFolder dir;
    const CEntity schema(mergecases::file("schema.xml").c_str(), 0);
    // Both layouts have page 1 and match, although the source's layout has an extra attribute. The
    // buttons differ in id, so this one is no match for the source's button.
    CEntity target = parse(dir.wide(L"/t.xml"), "<protocol><layout page='1'><button id='a' row='1'/></layout></protocol>");
    const CEntity source = parse(dir.wide(L"/s.xml"), "<protocol><layout page='1' extra='e'>"
                                                      "<button id='z' row='1' color='blue'/></layout></protocol>");
    const CEntity node = source.Query(L"layout/button");
    std::vector<CEntity> out;
    // With false as the last argument the call only looks and finds nothing. With true it creates
    // the missing button under the layout that is already there and returns 1.
    EXPECT_EQ(target.FindEqualNodes(out, schema, source, node, false), 0);
    EXPECT_EQ(target.FindEqualNodes(out, schema, source, node, true), 1);
    // The created leaf carries all three source attributes. They come out as color, id, row, not
    // in the source's order.
    EXPECT_EQ(out[0].ToString(false), L"<button color=\"blue\" id=\"z\" row=\"1\"/>");
    // The layout itself was found, not created, so extra is not copied onto it.
    EXPECT_EQ(target.ToString(false), L"<protocol><layout page=\"1\"><button id=\"a\" row=\"1\"/>"
                                      L"<button color=\"blue\" id=\"z\" row=\"1\"/></layout></protocol>");
    // Found now, without creating again.
    EXPECT_EQ(target.FindEqualNodes(out, schema, source, node, true), 1);
    EXPECT_EQ(target.Query(L"layout").CountChildElements(), 2);
}

TEST(EntityMerge, AMissingIdentifyingAttributeCountsAsEmpty)
{
    ScratchFolder dir;
    const CEntity schema(mergecases::file("schema.xml").c_str(), 0);
    // The number is what a search finds before anything is created. An absent name and an empty
    // one match in both directions, while x matches neither.
    const struct {
        const char* target;
        const char* source;
        int found;
    } cases[] = {
        {"<measurement><label/></measurement>", "<measurement name=''><label/></measurement>", 1},
        {"<measurement name=''><label/></measurement>", "<measurement><label/></measurement>", 1},
        {"<measurement><label/></measurement>", "<measurement><label/></measurement>", 1},
        {"<measurement name='x'><label/></measurement>", "<measurement><label/></measurement>", 0},
    };
    for (const auto& c : cases) {
        CEntity target = parse(dir.wide(L"/t.xml"), std::string("<protocol>") + c.target + "</protocol>");
        const CEntity source = parse(dir.wide(L"/s.xml"), std::string("<protocol>") + c.source + "</protocol>");
        std::vector<CEntity> out;
        EXPECT_EQ(target.FindEqualNodes(out, schema, source, source.Query(L"measurement"), false), c.found) << c.source;
        EXPECT_EQ(target.FindEqualNodes(out, schema, source, source.Query(L"measurement"), true), 1) << c.source;
        // After a match the creating call adds nothing, which leaves 2 - 1 = 1 child. Without one
        // it adds a second measurement, 2 - 0 = 2.
        EXPECT_EQ(target.CountChildElements(), 2 - c.found) << c.source;
    }
}

TEST(EntityMerge, AwkwardIdentifyingValuesStillMatch)
{
    ScratchFolder dir;
    const CEntity schema(mergecases::file("schema.xml").c_str(), 0);
    // Per cent signs and quotes would upset a format string or an XPath literal if the value were
    // pasted in raw. In the fifth value &quot; is a double quote once parsed, so that name holds
    // both kinds.
    for (const char* value : {"50%", "a/b", "C:\\x", "it's", "both ' and &quot;", "100%%"}) {
        const std::string xml = std::string("<protocol><measurement name=\"") + value +
                                "\"><label>old</label></measurement></protocol>";
        CEntity target = parse(dir.wide(L"/t.xml"), xml);
        const CEntity source = parse(dir.wide(L"/s.xml"), std::string("<protocol><measurement name=\"") + value +
                                                             "\"><label>new</label></measurement></protocol>");
        target.Merge(schema, source, false);
        // The new label and the count of one belong together: the merge found the old measurement
        // and put no second one beside it.
        EXPECT_EQ(target.GetValueString(L"measurement/label"), L"new") << value;
        EXPECT_EQ(target.CountChildElements(), 1) << value;
        std::vector<CEntity> out;
        // The partial merge leaves the label in the source, so it can still be looked up there.
        EXPECT_EQ(target.FindEqualNodes(out, schema, source, source.Query(L"measurement/label"), true), 1) << value;
    }
}
