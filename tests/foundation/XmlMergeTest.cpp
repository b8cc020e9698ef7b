/*
 * The tests build small documents as text in a scratch folder or open shared data files, run
 * merges and searches on them, and compare the outcome. A merge takes an open schema, the path of
 * a difference file and a flag, and changes the target in place, so every test opens its schema
 * first. Whole results are saved, read back through CEntity and compared as canonical text;
 * narrower checks walk the nodes directly. The last test builds documents 600 levels deep and also
 * bounds the processor time of the merges.
 */
#include "EntityTestSupport.h"
#include "XmlMergeCases.h"
#include "platform/ScratchFolder.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLMerge.h"

#include "ProcessorTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

using namespace entitytest;

namespace {

// The file's document in the canonical form the shared cases compare.
std::wstring canonicalOf(kvzXMLFile& file, const ScratchFolder& dir)
{
    // Every call overwrites the same result.xml, which is harmless because the text is read back
    // before the function returns.
    const std::wstring path = dir.wide(L"/result.xml");
    // A failed save yields a marker that no canonical text can equal, since that always ends in a
    // closing tag, so the comparison fails with a readable value.
    if (!file.save(path.c_str()))
        return L"<not saved>";
    return mergecases::canonical(CEntity(path.c_str(), 0));
}

// The result of open is dropped here, so a file that can't be opened comes back without a
// document. A test that depends on the file has to check isDocumentOpen itself.
kvzXMLFile openFile(const std::wstring& path)
{
    kvzXMLFile file;
    file.open(path, false);
    return file;
}

// The file stays in the folder under the given name, so a test can afterwards pass its path to
// merge as the difference.
kvzXMLFile fromText(const ScratchFolder& dir, const std::string& name, const std::string& text)
{
    return openFile(dir.write(name, text));
}

} // namespace

TEST(XmlMerge, SharedCasesGiveTheSameDocumentsAsTheEntity)
{
    ScratchFolder dir;
    const kvzXMLFile schema = openFile(mergecases::file("schema.xml"));
    ASSERT_TRUE(schema.isDocumentOpen());
    const std::vector<mergecases::Case> cases = mergecases::all();
    // If cases.txt can't be read, the list is empty and the loop below would pass without testing
    // anything.
    ASSERT_GE(cases.size(), 4u);
    for (const mergecases::Case& c : cases) {
        const std::wstring data = mergecases::file(c.data);
        const std::wstring diff = mergecases::file(c.diff);
        // A fresh target for each case keeps results from leaking into the next. The merge
        // operations load the data file into it first, while mergeDiff and revertDiff start from
        // the empty target and take the data path as an argument.
        kvzXMLFile target;
        if (c.operation == "merge-partial" || c.operation == "merge-whole") {
            target = openFile(data);
            // A "-twice" case applies the same difference again to the already merged target,
            // against its own expected file.
            for (int n = 0; n < c.applications; ++n)
                target.merge(schema, diff, c.operation == "merge-whole");
            EXPECT_EQ(target.getRootElement().getDocPath(), diff);
        } else if (c.operation == "mergediff") {
            target.mergeDiff(schema, data, diff);
            EXPECT_EQ(target.getRootElement().getDocPath(), diff);
        } else {
            // Any operation other than the three named above lands here, so a new kind of case
            // needs its own branch. After a revert the root reports the data path, where the other
            // operations leave it with the difference path.
            target.revertDiff(schema, data, diff);
            EXPECT_EQ(target.getRootElement().getDocPath(), data);
        }
        EXPECT_EQ(canonicalOf(target, dir), mergecases::expectedText(c))
            << c.operation << " " << c.diff << " x" << c.applications;
    }
}

TEST(XmlMerge, MergeIntoAnEmptyFileStartsADocumentLikeTheDifferenceFile)
{
    ScratchFolder dir;
    const kvzXMLFile schema = openFile(mergecases::file("schema.xml"));
    kvzXMLFile target;
    target.merge(schema, mergecases::file("user2.xml"), false);
    EXPECT_EQ(canonicalOf(target, dir),
              L"<protocol><settings speed='5'>slow</settings><layout page='2'><button id='c' row='2'>C</button>"
              L"</layout></protocol>");
    kvzXMLFile untouched;
    // No none.xml is written, so this merge has nothing to read and the target must stay without a
    // document.
    untouched.merge(schema, dir.wide(L"/none.xml"), false);
    EXPECT_FALSE(untouched.isDocumentOpen());
}

TEST(XmlMerge, MissingIdentifyingAttributeMatchesMissingOrEmpty)
{
    ScratchFolder dir;
    const kvzXMLFile schema = openFile(mergecases::file("schema.xml"));
    kvzXMLFile target =
        fromText(dir, "t.xml", "<protocol><measurement><label>a</label></measurement>"
                               "<measurement name='x'><label>b</label></measurement></protocol>");
    // The name is present but empty here, while the target has one measurement without a name and
    // one named 'x'. One match is expected: the one without.
    const kvzXMLFile user = fromText(dir, "u.xml", "<protocol><measurement name=''><label/></measurement></protocol>");
    std::vector<kvzXMLNode> out;
    kvzXMLNode node = user.getRootElement().getFirstChild();
    EXPECT_EQ(target.findEqualNodes(out, schema, target, node, false), 1);
    // The fallback "none" comes back when the attribute is missing, which tells the first
    // measurement apart from one whose name is empty.
    EXPECT_EQ(out[0].getAttribute(L"name", L"none"), L"none");
    // A schema element without attributes takes the first sibling by name.
    kvzXMLFile twice = fromText(dir, "w.xml", "<protocol><settings>1</settings><settings>2</settings></protocol>");
    // This has to run before the merge, which reads c.xml by its path.
    const kvzXMLFile change = fromText(dir, "c.xml", "<protocol><settings>3</settings></protocol>");
    twice.merge(schema, dir.wide(L"/c.xml"), false);
    EXPECT_EQ(twice.getRootElement().getFirstChild().getValue(), L"3");
    EXPECT_EQ(twice.getRootElement().getLastChild().getValue(), L"2");
}

// Identifying values are compared whole: long names that differ only at
// their end are two elements, and a new one keeps its name.
TEST(XmlMerge, LongIdentifyingValuesKeepTheirElementsApart)
{
    ScratchFolder dir;
    const kvzXMLFile schema = openFile(mergecases::file("schema.xml"));
    // With the digit added, each name has 301 characters and differs from the others in the last
    // one alone. A comparison that stopped earlier would take "...2" and "...3" for "...1".
    const std::string stem(300, 'm');
    kvzXMLFile target = fromText(dir, "t.xml", "<protocol><measurement name='" + stem + "1'><label>a</label></measurement>"
                                               "<measurement name='" + stem + "2'><label>b</label></measurement></protocol>");
    fromText(dir, "u.xml", "<protocol><measurement name='" + stem + "2'><label>B</label></measurement>"
                           "<measurement name='" + stem + "3'><label>C</label></measurement></protocol>");
    target.merge(schema, dir.wide(L"/u.xml"), false);
    std::vector<kvzXMLNode> measurements;
    ASSERT_EQ(target.getRootElement().getChildrenByName(measurements, L"measurement", false), 3);
    const std::wstring wideStem(300, L'm');
    const std::vector<std::pair<std::wstring, std::wstring>> expected{
        {wideStem + L"1", L"a"}, {wideStem + L"2", L"B"}, {wideStem + L"3", L"C"}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(measurements[i].getAttribute(L"name", L""), expected[i].first) << i;
        EXPECT_EQ(measurements[i].getChildByName(L"label", false).getValue(), expected[i].second) << i;
    }
}

TEST(XmlMerge, LevelMatchAndPathSearch)
{
    ScratchFolder dir;
    kvzXMLFile file = fromText(dir, "d.xml", "<r><a k='1'><b/></a><a k='2'><b/><c><b/></c></a></r>");
    QueryRecord a(L"a");
    a.attributeNames = {L"k"};
    a.attributeValues = {L"2"};
    QueryRecord b(L"b");
    std::vector<kvzXMLNode> out;
    const kvzXMLNode root = file.getRootElement();
    // Of the three b elements, one lies directly under the a with k='2', one deeper inside c, and
    // one under k='1'. The strict search counts just the first; the loose one gives 2, leaving
    // room for the b inside c.
    EXPECT_EQ(file.findLeafElements(out, {QueryRecord(L"r"), a, b}, kvzXMLNode(), false, true), 1);
    EXPECT_EQ(file.findLeafElements(out, {QueryRecord(L"r"), a, b}, kvzXMLNode(), false, false), 2);
    // A record that names the element itself tests the element, not its children.
    out.clear();
    root.getFirstChild().findNodes(a, out, false, true);
    EXPECT_TRUE(out.empty());
    // The first child has k='1', so the query that found nothing above now yields an a with k='2'
    // through the creating argument.
    root.getFirstChild().findNodes(a, out, true, true); // created beside it, under its parent
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].getParent(), root);
    EXPECT_EQ(out[0].getAttribute(L"k", L""), L"2");
    // The root is not named d, so this record applies to its children, and the new element goes
    // under the root itself, not beside it.
    QueryRecord d(L"d");
    out.clear();
    root.findNodes(d, out, true, true);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].getParent(), root);
    QueryRecord cleared = a;
    cleared.clear();
    EXPECT_TRUE(cleared.name.empty() && cleared.attributeNames.empty() && cleared.attributeValues.empty());
}

TEST(XmlMerge, LeavesAndBestEqualElement)
{
    const kvzXMLFile schema = openFile(mergecases::file("schema.xml"));
    const kvzXMLFile user = openFile(mergecases::file("user.xml"));
    std::vector<kvzXMLNode> leaves;
    // This file is never opened: both searches work from the schema, base and node passed to them.
    kvzXMLFile any;
    EXPECT_EQ(any.findLeafElements(leaves, schema, user.getRootElement()), 4); // "unknown" is skipped
    EXPECT_EQ(leaves[3].getName(), L"button");
    kvzXMLFile base = openFile(mergecases::file("base.xml"));
    const kvzXMLNode button = leaves[3];
    const kvzXMLNode found = any.findEqualNode(schema, base, button, false);
    EXPECT_EQ(found.getAttribute(L"color", L""), L"red");
}

namespace {

// levels nested elements named by name(level), each with the attribute
// id="<level>" (empty in a schema), around the leaf <v>text</v>.
std::string nested(int levels, const std::function<std::string(int)>& name, const std::string& text, bool schema)
{
    std::string open;
    std::string close;
    for (int level = 0; level < levels; ++level) {
        open += "<" + name(level) + " id='" + (schema ? std::string() : std::to_string(level)) + "'>";
        // Closing tags go in front so that they mirror the opening ones. Two levels named l0 and
        // l1 around "x" give <l0 id='0'><l1 id='1'><v>x</v></l1></l0>.
        close = "</" + name(level) + ">" + close;
    }
    return open + "<v>" + text + "</v>" + close;
}

} // namespace

TEST(XmlMerge, SixHundredLevelDifferencesMergeInOneWalk)
{
    ScratchFolder dir;
    constexpr int kLevels = 600;
    const auto distinct = [](int level) { return "l" + std::to_string(level); };
    const kvzXMLFile schema = fromText(dir, "s.xml", nested(kLevels, distinct, "", true));
    ASSERT_TRUE(schema.isDocumentOpen());
    kvzXMLFile target;
    const std::wstring first = dir.write("d1.xml", nested(kLevels, distinct, "first", false));
    const std::wstring second = dir.write("d2.xml", nested(kLevels, distinct, "second", false));
    // Well under a second of processor time each; the bound is generous for
    // sanitizers (a walk that rebuilt every chain took over ten).
    const auto start = kvztest::threadProcessorTime();
    // The first merge starts the document in an empty target; the second has to find the existing
    // element at each level by its id and replace the leaf's text.
    target.merge(schema, first, false);
    target.merge(schema, second, false);
    EXPECT_LT(kvztest::threadProcessorTime() - start, std::chrono::seconds(5));
    kvzXMLNode deepest = target.getRootElement();
    int depth = 0;
    // Each step down adds one: l0 to l599 takes 599 steps and the leaf v is the 600th. A sibling
    // on the way would mean that the second merge added an element where it should have matched
    // one.
    for (; deepest.getFirstChild().isValid(); deepest = deepest.getFirstChild(), ++depth)
        ASSERT_FALSE(deepest.getNextElement().isValid()) << "a second element at level " << depth;
    EXPECT_EQ(depth, kLevels);
    EXPECT_EQ(deepest.getName(), L"v");
    EXPECT_EQ(deepest.getValue(), L"second");
    EXPECT_EQ(deepest.getParent().getAttribute(L"id", L""), std::to_wstring(kLevels - 1));

    // Elements of one name keep matching the schema's root itself, so the
    // walk goes all the way down and finds no leaf: nothing changes.
    const auto same = [](int) { return std::string("n"); };
    const kvzXMLFile selfSchema = fromText(dir, "ss.xml", nested(kLevels, same, "", true));
    kvzXMLFile untouched = fromText(dir, "t.xml", "<n id='0'/>");
    untouched.merge(selfSchema, dir.write("d3.xml", nested(kLevels, same, "x", false)), false);
    EXPECT_EQ(canonicalOf(untouched, dir), L"<n id='0'></n>");
}
