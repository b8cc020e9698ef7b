/*
 * Exercises kvzXMLNode as a cursor over an XML document held by a kvzXMLFile. Each test starts
 * from a freshly opened indented.xml with two probe elements, L12 and C5, under the root, and may
 * change the tree freely since nothing is saved. The tests move the cursor between elements, read
 * and write attributes and texts, edit the structure, and search below a node. Much of what they
 * pin is the failure side: a move that finds nothing leaves an invalid cursor, and a getter either
 * returns its default or leaves the caller's variable alone.
 */
#include "XmlTestFiles.h"

#include "foundation/kvzXMLFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <xercesc/dom/DOMException.hpp>

namespace {

// Takes the cursor by value, so walking it to its invalid end does not move the caller's. An
// element without an id is listed under its element name.
std::vector<std::wstring> namesOf(kvzXMLNode node)
{
    std::vector<std::wstring> names;
    for (; node.isValid(); ++node)
        names.push_back(node.getAttribute(L"id", node.getName().c_str()));
    return names;
}

} // namespace

// file is declared before root, so root is destroyed first and never outlives the document it
// points into.
class XmlCursorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so the tests can use root without
        // checking it.
        ASSERT_TRUE(file.open(xmlFixture("indented.xml"), true));
        root = file.getRootElement();
    }

    // Appends an element without text as the last child of root. Some tests call it for that
    // effect alone and drop the returned cursor.
    kvzXMLNode fresh(const wchar_t* name)
    {
        return root.createElement(name, nullptr);
    }

    kvzXMLFile file;
    kvzXMLNode root;
};

TEST_F(XmlCursorTest, ChildNavigationSkipsTextNodes)
{
    // The index counts every child node, and a text node found there moves on to the next element.
    // The children run: whitespace 0, L12 1, whitespace 2, C5 3, whitespace 4. Index 2 therefore
    // gives C5, and 4 gives nothing. An index of -1 also means the first element, while -2 is
    // refused.
    kvzXMLNode first = root.getFirstChild();
    EXPECT_EQ(first.getAttribute(L"id", nullptr), L"L12");
    EXPECT_EQ(root.getChild(0), first); // child 0 is the whitespace before it
    EXPECT_EQ(root.getChild(1), first);
    EXPECT_EQ(root.getChild(-1), first);
    EXPECT_EQ(root.getChild(2).getAttribute(L"id", nullptr), L"C5");
    EXPECT_EQ(root.getLastChild(), root.getChild(2));
    EXPECT_FALSE(root.getChild(4).isValid()); // trailing whitespace, then nothing after it
    EXPECT_FALSE(root.getChild(5).isValid());
    EXPECT_FALSE(root.getChild(-2).isValid());

    // Works on a copy, because a failed switch does not stay where it was but makes the cursor
    // invalid.
    kvzXMLNode cursor = root;
    EXPECT_FALSE(cursor.switchToChild(99));
    EXPECT_FALSE(cursor.isValid());

    EXPECT_EQ(namesOf(root.getFirstChild()), (std::vector<std::wstring>{L"L12", L"C5"}));
    EXPECT_EQ(root.getChildCount(), 2);
    EXPECT_EQ(first.getChildCount(), 2);
    EXPECT_EQ(root.getParent().getChildCount(), 0); // the document node is not an element
}

TEST_F(XmlCursorTest, SiblingsAndParents)
{
    kvzXMLNode cursor = root.getLastChild();
    --cursor;
    EXPECT_EQ(cursor.getAttribute(L"id", nullptr), L"L12");
    // Stepping back from the first element ends in an invalid cursor, just as stepping past the
    // last one does.
    cursor--;
    EXPECT_FALSE(cursor.isValid());

    cursor = root.getFirstChild();
    cursor++;
    EXPECT_EQ(cursor.getAttribute(L"id", nullptr), L"C5");
    EXPECT_FALSE(cursor.switchToNextElement());

    kvzXMLNode depth = root.getFirstChild().getFirstChild();
    EXPECT_EQ(depth.getParent().getParent(), root);
    kvzXMLNode up = root;
    // The root's parent is the document node, which is still a valid cursor. Only the step above
    // that one fails.
    EXPECT_TRUE(up.switchToParent()); // the document node
    EXPECT_EQ(up.getName(), L"");
    EXPECT_EQ(up.getRootElement(), root);
    EXPECT_FALSE(up.switchToParent());
    EXPECT_FALSE(kvzXMLNode().getParent().isValid());
}

TEST_F(XmlCursorTest, ChildrenByName)
{
    kvzXMLNode cursor = root;
    EXPECT_FALSE(cursor.switchToChildByName(L"nothing"));
    EXPECT_FALSE(cursor.isValid());

    EXPECT_FALSE(root.getChildByName(L"added", false).isValid());
    // The flag asks for a missing child to be created at the end. The same call later finds that
    // child instead of adding a second one.
    kvzXMLNode added = root.getChildByName(L"added", true);
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(root.getLastChild(), added);
    EXPECT_EQ(root.getChildByName(L"added", true), added);
    EXPECT_EQ(root.getChildByName(L"#text", false).getName(), L""); // names of any node kind match

    // Starts with an entry in it, so the empty vector after a search without matches shows that
    // old results are cleared.
    std::vector<kvzXMLNode> found{kvzXMLNode()};
    EXPECT_EQ(root.getChildrenByName(found, L"probe", false), 2);
    // depth is a grandchild of root, so only the search through all levels, asked for by the last
    // argument, finds it.
    EXPECT_EQ(root.getChildrenByName(found, L"depth", false), 0);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(root.getChildrenByName(found, L"depth", true), 1);
    EXPECT_EQ(found.at(0).getValue(), L"40");
    EXPECT_EQ(root.getChildrenByName(found, nullptr, true), 0);
}

TEST_F(XmlCursorTest, AttributeGettersAndDefaults)
{
    kvzXMLNode probe = root.getFirstChild();
    probe.setAttribute(L"letter", L"x");
    probe.setAttribute(L"num", L"  -12abc");
    probe.setAttribute(L"real", L"2.5e1");

    EXPECT_EQ(probe.getAttribute(L"name", L"d"), L"Linear");
    EXPECT_EQ(probe.getAttribute(L"none", L"d"), L"d");
    EXPECT_EQ(probe.getAttribute(L"none", nullptr), L"");
    EXPECT_EQ(probe.getAttribute(L"", L"d"), L"d");
    EXPECT_EQ(probe.getAttributeInt(L"none", 7), 7);
    // The default stands in for a missing attribute only. Text that is present but has no number
    // reads as 0, and a number is read up to the first character that does not fit, so "  -12abc"
    // is -12.
    EXPECT_EQ(probe.getAttributeInt(L"letter", 7), 0);
    EXPECT_EQ(probe.getAttributeInt(L"num", 7), -12);
    EXPECT_EQ(probe.getAttributeInt(L"", 7), 7);
    EXPECT_DOUBLE_EQ(probe.getAttributeDouble(L"real", 1.0), 25.0);
    EXPECT_DOUBLE_EQ(probe.getAttributeDouble(L"none", 1.5), 1.5);

    // The forms with an out parameter report a missing attribute by returning false and leave the
    // variable as it was.
    int number = 3;
    EXPECT_FALSE(probe.getAttributeInt(number, L"none"));
    EXPECT_EQ(number, 3);
    EXPECT_TRUE(probe.getAttributeInt(number, L"num"));
    EXPECT_EQ(number, -12);
    double real = 3.0;
    EXPECT_FALSE(probe.getAttributeDouble(real, L"none"));
    EXPECT_EQ(real, 3.0);

    wchar_t buffer[7];
    EXPECT_FALSE(probe.getAttribute(buffer, 6, L"name")); // "Linear" needs 7 with its terminator
    ASSERT_TRUE(probe.getAttribute(buffer, 7, L"name"));
    EXPECT_EQ(std::wstring(buffer), L"Linear");
    EXPECT_FALSE(probe.getAttribute(buffer, 7, L"none"));

    EXPECT_TRUE(probe.hasAttribute(L"id"));
    EXPECT_FALSE(probe.hasAttribute(L"nope"));
    EXPECT_FALSE(kvzXMLNode().hasAttribute(L"id"));
    EXPECT_EQ(kvzXMLNode().getAttribute(L"id", L"d"), L"d");
}

TEST_F(XmlCursorTest, NarrowAttributesUseWindows1252)
{
    kvzXMLNode probe = root.getFirstChild();
    // Byte E9 is é in Windows-1252, so it is stored as U+00E9 and converted back on reading. A
    // default given to the narrow getter is returned byte for byte.
    EXPECT_TRUE(probe.setAttribute(L"label", std::string("caf\xe9")));
    EXPECT_EQ(probe.getAttribute(L"label", nullptr), L"caf\u00e9");
    EXPECT_EQ(probe.getAttributeANSI(L"label", "x"), "caf\xe9");
    EXPECT_EQ(probe.getAttributeANSI(L"none", "d\xe9"), "d\xe9");
    EXPECT_EQ(probe.getAttributeANSI(L"none", nullptr), "");
}

TEST_F(XmlCursorTest, ValuesAndChildTexts)
{
    kvzXMLNode probe = root.getFirstChild();
    EXPECT_EQ(probe.getChildByName(L"depth", false).getValue(), L"40");
    EXPECT_EQ(probe.getValue(), L"\n        "); // its first child is the indentation text
    kvzXMLNode mixed = fresh(L"mixed");
    mixed.createElement(L"inner", nullptr);
    // The element has no text of its own yet, so the value is appended after inner. getValue looks
    // at the first child only and therefore does not find it.
    mixed.setValue(L"after");
    EXPECT_EQ(mixed.getValue(), L""); // first child is an element
    EXPECT_EQ(mixed.getLastChild().getName(), L"inner");
    EXPECT_EQ(mixed.toString(), L"\n<mixed>\n  <inner/>after\n</mixed>");

    kvzXMLNode holder = fresh(L"holder");
    holder.createElement(L"n", nullptr);
    holder.createElement(L"v", L"12.5");
    int number = 9;
    // n exists but holds no text, and the two forms differ here: getIntChild falls back to its
    // default, while getInt succeeds and writes 0. For a child that does not exist getInt returns
    // false.
    EXPECT_EQ(holder.getIntChild(L"n", 5), 5);
    EXPECT_TRUE(holder.getInt(L"n", number));
    EXPECT_EQ(number, 0);
    EXPECT_FALSE(holder.getInt(L"missing", number));
    // An integer read of "12.5" stops at the point and gives 12.
    EXPECT_EQ(holder.getIntChild(L"v", 5), 12);
    double real = 0;
    EXPECT_TRUE(holder.getDouble(L"v", real));
    EXPECT_DOUBLE_EQ(real, 12.5);
    EXPECT_DOUBLE_EQ(holder.getDoubleChild(L"n", 2.5), 2.5);
    EXPECT_EQ(holder.getValueByName(L"v", L"d"), L"12.5");
    EXPECT_EQ(holder.getValueByName(L"n", L"d"), L"d");
    EXPECT_EQ(holder.getValueByName(L"missing", L"d"), L"d");

    wchar_t buffer[7];
    // The buffer size counts the terminator: "12.5" fits in 5 and is refused at 4, "holder" needs
    // 7.
    EXPECT_TRUE(holder.getChildByName(L"v", false).getValue(buffer, 5));
    EXPECT_EQ(std::wstring(buffer), L"12.5");
    EXPECT_FALSE(holder.getChildByName(L"v", false).getValue(buffer, 4));
    EXPECT_FALSE(holder.getName(buffer, 6));
    EXPECT_TRUE(holder.getName(buffer, 7));
    EXPECT_EQ(std::wstring(buffer), L"holder");
}

TEST_F(XmlCursorTest, SettersReplaceTheFirstTextOrAppendOne)
{
    kvzXMLNode depth = root.getFirstChild().getFirstChild();
    EXPECT_TRUE(depth.setValueInt(55));
    EXPECT_EQ(depth.getValue(), L"55");
    EXPECT_TRUE(depth.setValueDouble(0.126, 2));
    EXPECT_EQ(depth.getValue(), L"0.13");
    EXPECT_FALSE(depth.setValue(nullptr));
    EXPECT_FALSE(root.getParent().setValue(L"x")); // not an element
    EXPECT_FALSE(kvzXMLNode().setValue(L"x"));

    // The second call finds no text left to remove and says so.
    EXPECT_TRUE(depth.removeValue());
    EXPECT_FALSE(depth.removeValue());
    EXPECT_EQ(depth.toString(), L"\n<depth/>");
}

TEST_F(XmlCursorTest, NumbersAreWrittenWithTheAskedDecimals)
{
    struct Case {
        double value;
        int decimals;
        const wchar_t* text;
    };
    // A negative count of decimals falls back to six digits. 2.5 with none is an exact tie and
    // goes to the even 2, and -0.004 keeps its sign when it rounds to zero. 1e20 is written out in
    // full, without an exponent, so a text can be far longer than its decimals suggest.
    const Case cases[] = {
        {1.5, 2, L"1.50"},  {1.5, -1, L"1.500000"}, {2.5, 0, L"2"},   {-0.004, 2, L"-0.00"},
        {1.5, -7, L"1.500000"}, {1e20, 1, L"100000000000000000000.0"},
    };
    kvzXMLNode node = fresh(L"n");
    for (const Case& c : cases) {
        EXPECT_TRUE(node.setAttributeDouble(L"v", c.value, c.decimals));
        EXPECT_EQ(node.getAttribute(L"v", nullptr), c.text) << c.value << " " << c.decimals;
    }
    EXPECT_TRUE(node.setAttributeInt(L"i", -42));
    EXPECT_EQ(node.getAttribute(L"i", nullptr), L"-42");
}

TEST_F(XmlCursorTest, SetAttributeForms)
{
    kvzXMLNode node = fresh(L"n");
    EXPECT_TRUE(node.setAttribute(std::wstring(L"a"), std::wstring(L"1")));
    // A null value is refused and creates nothing: b is absent from the names read back below.
    EXPECT_FALSE(node.setAttribute(L"b", static_cast<const wchar_t*>(nullptr)));
    EXPECT_FALSE(root.getParent().setAttribute(L"b", L"1"));
    node.setAttributes({L"c", L"d"}, {L"3", L"4"});
    const wchar_t* names[] = {L"e", L"f"};
    const wchar_t* values[] = {L"5", L"6"};
    EXPECT_TRUE(node.setAttributes(names, values, 2));
    EXPECT_FALSE(node.setAttributes(nullptr, values, 2));

    std::vector<std::wstring> gotNames{L"stale"}, gotValues;
    // With false both vectors are outputs, cleared and filled with what the element has. With true
    // the names are the question and only the values are written, one for each name in its place.
    node.getAttributes(gotNames, gotValues, false);
    EXPECT_EQ(gotNames, (std::vector<std::wstring>{L"a", L"c", L"d", L"e", L"f"}));
    EXPECT_EQ(gotValues, (std::vector<std::wstring>{L"1", L"3", L"4", L"5", L"6"}));

    node.setAttribute(L"long", std::wstring(200, L'z'));
    std::vector<std::wstring> wanted{L"f", L"missing", L"long", L"a"};
    std::vector<std::wstring> wantedValues(2, L"old"); // shorter than the names: grown, not overrun
    node.getAttributes(wanted, wantedValues, true);
    EXPECT_EQ(wantedValues, (std::vector<std::wstring>{L"6", L"", L"", L"1"}));

    EXPECT_TRUE(node.removeAttribute(L"a"));
    EXPECT_FALSE(node.removeAttribute(L"a"));
    // A name the element does not have is passed over, and the others are still removed.
    node.removeAttributes({L"c", L"d", L"nope"});
    node.getAttributes(gotNames, gotValues, false);
    EXPECT_EQ(gotNames, (std::vector<std::wstring>{L"e", L"f", L"long"}));
}

TEST_F(XmlCursorTest, ElementChildrenAndCData)
{
    kvzXMLNode node = fresh(L"n");
    // Without the create flag a missing child is a failure. Once it exists the flag no longer
    // matters, and the integer form overwrites the text x with 7.
    EXPECT_FALSE(node.setElementChild(L"c", L"x", false));
    EXPECT_TRUE(node.setElementChild(L"c", L"x", true));
    EXPECT_TRUE(node.setElementChild(L"c", 7, false));
    EXPECT_EQ(node.getChildCount(), 1);
    EXPECT_EQ(node.getIntChild(L"c", 0), 7);

    // Unlike setElementChild this creates the child without being asked. The second call replaces
    // the section, so one script holding "c && d" remains.
    EXPECT_TRUE(node.setCDATAValue(L"script", L"a < b"));
    EXPECT_TRUE(node.setCDATAValue(L"script", L"c && d"));
    std::vector<kvzXMLNode> scripts;
    EXPECT_EQ(node.getChildrenByName(scripts, L"script", false), 1);
    EXPECT_EQ(scripts.at(0).getCDATAValue(), L"c && d");
    EXPECT_EQ(scripts.at(0).getValue(), L""); // a CDATA section is not a text node
    EXPECT_TRUE(node.setCDATAValue(L"", L"own"));
    EXPECT_EQ(node.getCDATAValue(), L"own");
    EXPECT_FALSE(node.setCDATAValue(nullptr, L"x"));
    EXPECT_EQ(node.toString(), L"\n<n>\n  <c>7</c>\n  <script><![CDATA[c && d]]></script><![CDATA[own]]>\n</n>");

    // A long name is the same child again, not a new one each time.
    kvzXMLNode other = fresh(L"o");
    const std::wstring name(1000, L'c');
    EXPECT_TRUE(other.setElementChild(name.c_str(), L"x", true));
    EXPECT_TRUE(other.setElementChild(name.c_str(), L"y", false));
    EXPECT_TRUE(other.setCDATAValue(name.c_str(), L"z"));
    EXPECT_EQ(other.getChildCount(), 1);
}

TEST_F(XmlCursorTest, DateTimeChildHoldsOnlyTheAskedParts)
{
    kvzXMLNode node = fresh(L"exam");
    // The last two flags choose the date and the time part. Only the attributes of a chosen part
    // are written.
    EXPECT_TRUE(node.setDateTime(L"when", 2024, 3, 9, 14, 5, 59, true, false));
    EXPECT_EQ(node.getChildByName(L"when", false).toString(), L"\n<when day=\"9\" month=\"3\" year=\"2024\"/>");
    // Set to -1 so that the zeros read back for the missing time are known to have been written by
    // getDateTime.
    int y = -1, mo = -1, d = -1, h = -1, mi = -1, s = -1;
    EXPECT_TRUE(node.getDateTime(L"when", y, mo, d, h, mi, s));
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{2024, 3, 9, 0, 0, 0}));

    // The zeros passed for the date are ignored because its flag is off, so 2024-3-9 from the
    // first call stays.
    EXPECT_TRUE(node.setDateTime(L"when", 0, 0, 0, 14, 5, 59, false, true));
    EXPECT_EQ(node.getChildCount(), 1); // found, not added again
    EXPECT_TRUE(node.getDateTime(L"when", y, mo, d, h, mi, s));
    EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}), (std::vector<int>{2024, 3, 9, 14, 5, 59}));

    y = -1;
    EXPECT_FALSE(node.getDateTime(L"never", y, mo, d, h, mi, s));
    EXPECT_EQ(y, -1);
    EXPECT_FALSE(node.setDateTime(nullptr, 1, 1, 1, 1, 1, 1, true, true));
}

TEST_F(XmlCursorTest, RemovalKeepsCursorsConsistent)
{
    kvzXMLNode document = root.getParent();
    // The document node cannot be removed, and the refused call leaves the cursor usable.
    EXPECT_FALSE(document.removeElement());
    EXPECT_TRUE(document.isValid());

    kvzXMLNode cursor = root.getFirstChild();
    EXPECT_TRUE(cursor.removeAndSwitchToNextElement());
    EXPECT_EQ(cursor.getAttribute(L"id", nullptr), L"C5");
    EXPECT_EQ(root.getChildCount(), 1);
    // C5 has no next element. The return value is left open here; what counts is that the cursor
    // does not claim to be valid and that the element is gone.
    EXPECT_FALSE(cursor.removeAndSwitchToNextElement() && cursor.isValid());
    EXPECT_EQ(root.getChildCount(), 0);

    kvzXMLNode a = fresh(L"a");
    EXPECT_TRUE(a.removeElement());
    EXPECT_FALSE(a.isValid());

    fresh(L"b");
    fresh(L"c");
    EXPECT_TRUE(root.removeChildByName(L"b"));
    EXPECT_FALSE(root.removeChildByName(L"b"));
    // The result counts removed nodes of every kind, not only elements, hence a lower bound rather
    // than an exact number.
    EXPECT_GE(root.removeAllChildren(), 2); // c and whitespace text
    EXPECT_FALSE(root.getChild(0).isValid());
}

TEST_F(XmlCursorTest, StructureEditing)
{
    kvzXMLNode first = root.getFirstChild();
    kvzXMLNode last = root.getLastChild();
    // The argument is the node that moves; the node called on stays put. Here last goes in front
    // of first, and the two insertAfter calls below restore the original order.
    EXPECT_TRUE(first.insertBefore(last));
    EXPECT_EQ(root.getFirstChild(), last);
    EXPECT_TRUE(last.insertAfter(first) && first.insertAfter(last));
    EXPECT_EQ(root.getFirstChild(), first);
    EXPECT_EQ(first.getNextElement(), last);
    EXPECT_FALSE(root.getParent().insertBefore(first)); // the document node has no parent

    // A clone belongs to the document but has no parent until it is put somewhere. appendChild
    // attaches that very node and returns it, with no further copy.
    kvzXMLNode copy = first.cloneNode(true);
    EXPECT_FALSE(copy.getParent().isValid());
    EXPECT_TRUE(copy.isEqualNode(first, false));
    EXPECT_EQ(last.appendChild(copy), copy);
    EXPECT_EQ(copy.getParent(), last);
    EXPECT_EQ(first.cloneNode(false).getChildCount(), 0);

    kvzXMLFile other;
    ASSERT_TRUE(other.newDocument(L"other", true));
    // importNode copies into the other document and attaches the copy under the node called on.
    // The source stays in its own document.
    kvzXMLNode imported = other.getRootElement().importNode(first);
    EXPECT_TRUE(other.owns(imported));
    EXPECT_EQ(imported.getParent(), other.getRootElement());
    EXPECT_EQ(imported.getFirstChild().getValue(), L"40");
    // With an implementation but no node there is nothing to attach to, so the imported copy is
    // valid and has no parent.
    kvzXMLNode loose = kvzXMLNode(other.getRootElement().getImplementation(), nullptr).importNode(first);
    EXPECT_TRUE(loose.isValid());
    EXPECT_FALSE(loose.getParent().isValid());

    EXPECT_THROW(root.createElement(L"not a name", nullptr), xercesc::DOMException);
    // A node cannot be attached to a document that does not own it; it has to go through
    // importNode first.
    EXPECT_THROW(other.getRootElement().appendChild(first), xercesc::DOMException);
}

TEST_F(XmlCursorTest, EqualityOfNodes)
{
    kvzXMLNode a = fresh(L"item");
    a.setAttribute(L"k", L"1");
    a.createElement(L"leaf", L"x");
    kvzXMLNode b = a.cloneNode(true);
    EXPECT_TRUE(a.isEqualNode(b, true));
    EXPECT_TRUE(a.isEqualNode(b, false));

    b.getFirstChild().setValue(L"y");
    EXPECT_FALSE(a.isEqualNode(b, true)); // leaf texts differ
    // Each difference is undone before the next is made, so every failing comparison has a single
    // cause.
    b.getFirstChild().setValue(L"x");
    b.setAttribute(L"k", L"2");
    EXPECT_FALSE(a.isEqualNode(b, true));
    b.setAttribute(L"k", L"1");
    b.createElement(L"leaf", nullptr);
    EXPECT_FALSE(a.isEqualNode(b, true));

    // Compared in both directions, since a check that only walks the attributes of one side would
    // miss the extra one on the other.
    kvzXMLNode c = a.cloneNode(true);
    c.setAttribute(L"extra", L"e");
    EXPECT_FALSE(a.isEqualNode(c, true));
    EXPECT_FALSE(c.isEqualNode(a, true));

    EXPECT_TRUE(kvzXMLNode().isEqualNode(kvzXMLNode(), true));
    EXPECT_FALSE(a.isEqualNode(kvzXMLNode(), true));
    EXPECT_TRUE(a.isEqualNode(a, true));
}

TEST_F(XmlCursorTest, SearchesBelowANode)
{
    kvzXMLNode probe = root.getFirstChild();
    EXPECT_EQ(root.findElementByAttribute(L"probe", L"id", L"C5", false), root.getLastChild());
    // With a null attribute name the value is compared with the element's own text.
    EXPECT_EQ(root.findElementByAttribute(L"depth", nullptr, L"40", false), probe.getFirstChild());
    EXPECT_FALSE(probe.findElementByAttribute(L"probe", L"id", L"C5", false).isValid()); // not below probe

    // Nothing matches, so the last argument has the element made as a child of the node searched
    // from, already carrying the value looked for.
    kvzXMLNode made = probe.findElementByAttribute(L"mode", L"name", L"B", true);
    EXPECT_EQ(made.getParent(), probe);
    EXPECT_EQ(made.getAttribute(L"name", nullptr), L"B");
    kvzXMLNode byText = probe.findElementByAttribute(L"note", nullptr, L"hello", true);
    EXPECT_EQ(byText.getValue(), L"hello");
    EXPECT_EQ(probe.findElementByAttribute(L"note", nullptr, L"hello", true), byText);

    // The two-attribute form searches the whole document from any node.
    EXPECT_EQ(byText.findElementByAttribute(L"probe", L"id", L"C5", L"name", L"Convex"), root.getLastChild());
    // Both attributes must match on one element: C5 is named Convex, and Linear belongs to L12.
    EXPECT_FALSE(byText.findElementByAttribute(L"probe", L"id", L"C5", L"name", L"Linear").isValid());

    std::vector<kvzXMLNode> found;
    // A null value accepts any value of the attribute, and a null element name below accepts any
    // element.
    EXPECT_EQ(root.findElementsByAttribute(found, L"probe", L"name", nullptr), 2);
    EXPECT_EQ(root.findElementsByAttribute(found, nullptr, L"name", L"B"), 1);
    EXPECT_EQ(root.setElementsAttributeInt(L"seen", 1, L"probe"), 2);
    // Six elements lie below root by now: the two probes, the two children L12 came with, and the
    // mode and note created above.
    EXPECT_EQ(root.setElementsAttribute(L"all", L"y", nullptr), 6);
    EXPECT_EQ(root.getLastChild().getAttributeInt(L"seen", 0), 1);
}

TEST_F(XmlCursorTest, SearchesBelowANodeGoInDocumentOrderThroughNestedElementsOfTheName)
{
    // a1 holds a2, which holds a3; a4 follows beside b; a5 lies outside
    // the node searched from.
    kvzXMLNode top = fresh(L"a");
    top.setAttribute(L"id", L"top");
    kvzXMLNode a1 = top.createElement(L"a", nullptr);
    a1.setAttribute(L"id", L"a1");
    kvzXMLNode a2 = a1.createElement(L"a", nullptr);
    a2.setAttribute(L"id", L"a2");
    a2.createElement(L"a", nullptr).setAttribute(L"id", L"a3");
    kvzXMLNode b = top.createElement(L"b", nullptr);
    b.setAttribute(L"id", L"b");
    top.createElement(L"a", nullptr).setAttribute(L"id", L"a4");
    fresh(L"a").setAttribute(L"id", L"a5");

    const auto ids = [](const std::vector<kvzXMLNode>& nodes) {
        std::vector<std::wstring> all;
        for (const kvzXMLNode& node : nodes)
            all.push_back(node.getAttribute(L"id", L""));
        return all;
    };
    std::vector<kvzXMLNode> found;
    // Document order puts a parent before its descendants and those before its next sibling, so a2
    // and a3 come between a1 and a4. Without the deep flag only the direct children a1 and a4
    // remain.
    EXPECT_EQ(top.getChildrenByName(found, L"a", true), 4);
    EXPECT_EQ(ids(found), (std::vector<std::wstring>{L"a1", L"a2", L"a3", L"a4"}));
    EXPECT_EQ(top.getChildrenByName(found, L"a", false), 2);
    EXPECT_EQ(ids(found), (std::vector<std::wstring>{L"a1", L"a4"}));
    // The node searched from is not a match for itself, so a2 finds only a3.
    EXPECT_EQ(a2.getChildrenByName(found, L"a", true), 1);
    EXPECT_EQ(b.getChildrenByName(found, L"a", true), 0);
    EXPECT_EQ(top.getChildrenByName(found, L"*", true), 5);

    EXPECT_EQ(a1.setElementsAttribute(L"mark", L"1", L"a"), 2);
    EXPECT_EQ(top.setElementsAttributeInt(L"all", 7, nullptr), 5);
    // Searched again because the last search, with the * name, left b at index 3, where a4 is
    // expected below.
    EXPECT_EQ(top.getChildrenByName(found, L"a", true), 4);
    EXPECT_EQ(found[0].getAttribute(L"mark", L""), L"");
    EXPECT_EQ(found[2].getAttribute(L"mark", L""), L"1");
    EXPECT_EQ(found[3].getAttributeInt(L"all", 0), 7);
    EXPECT_EQ(top.getAttributeInt(L"all", 0), 0) << "the node searched from is not below itself";
    EXPECT_EQ(root.getLastChild().getAttributeInt(L"all", 0), 0);
}

TEST_F(XmlCursorTest, CursorIdentity)
{
    kvzXMLNode probe = root.getFirstChild();
    kvzXMLNode copy = probe;
    EXPECT_EQ(copy, probe);
    EXPECT_NE(probe, root);
    // A tree item value together with the implementation gives back an equal cursor. The same item
    // without the implementation is neither equal nor valid.
    EXPECT_EQ(kvzXMLNode(probe.getImplementation(), reinterpret_cast<void*>(probe.toTreeItem())), probe);
    EXPECT_NE(kvzXMLNode(nullptr, reinterpret_cast<void*>(probe.toTreeItem())), probe);
    EXPECT_FALSE(kvzXMLNode(nullptr, reinterpret_cast<void*>(probe.toTreeItem())).isValid());
    EXPECT_EQ(kvzXMLNode().toString(), L"");
    EXPECT_EQ(kvzXMLNode().getDocPath(), L"");
}
