/*
 * Exercises kvzXMLFile on files on disk and on documents made in memory: opening, saving,
 * checking, moving, searching and editing, along with the kvzXMLNode cursors it hands out. Tests
 * that write files do so in an XmlTempDir of their own, and the others read fixtures or build
 * their tree. Saves are mostly judged by the exact bytes they leave, failures by the return value,
 * the text that printedBy captures and whether a document is still loaded. Two tests hold the lock
 * that CSyncedFileAdmin gives for a path to see open and save wait for it. The search tests share
 * the small tree that XmlSearchTest builds before each of them.
 */
#include "XmlTestFiles.h"

#include "foundation/CSyncedFileAdmin.h"
#include "foundation/CriticalSectionLock.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLImpl.h"

#include "ProcessorTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <type_traits>

namespace {

// The bytes expected when indented.xml is saved, and again when that result is loaded and saved.
// Each level is indented by two spaces, an element holding just text stays on one line so that its
// blanks are kept, and an empty element closes itself.
const char kIndentedSaved[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
                              "<config>\n"
                              "  <probe id=\"L12\" name=\"Linear\">\n"
                              "    <depth>40</depth>\n"
                              "    <label>  keep  these blanks  </label>\n"
                              "  </probe>\n"
                              "  <probe id=\"C5\" name=\"Convex\"/>\n"
                              "</config>\n";

std::wstring rootName(const kvzXMLFile& file)
{
    return file.getRootElement().getName();
}

// Runs action with standard output captured and returns what it printed.
template <typename Action>
std::string printedBy(Action action)
{
    // GoogleTest allows one capture of standard output at a time, so an action must not call
    // printedBy itself.
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST(XmlFileTest, OpensAFileAndReadsItsRoot)
{
    kvzXMLFile file;
    ASSERT_TRUE(file.open(xmlFixture("indented.xml"), true));
    EXPECT_TRUE(file.isDocumentOpen());
    EXPECT_EQ(rootName(file), L"config");
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.isDocumentOpen());
    // With nothing loaded the root is an invalid cursor that can still be asked, not an error.
    EXPECT_FALSE(file.getRootElement().isValid());
    EXPECT_TRUE(file.close()); // nothing loaded is no failure
}

TEST(XmlFileTest, MissingOrIllFormedFilesFailSilentlyAndLeaveTheObjectEmpty)
{
    // One file exists but is cut short, the other is missing. Each is opened over a loaded
    // document, so the empty object afterwards shows that a failed open also drops what was there
    // before.
    for (const std::wstring& bad : {xmlFixture("truncated.xml"), xmlFixture("no-such-file.xml")}) {
        kvzXMLFile file;
        ASSERT_TRUE(file.open(xmlFixture("indented.xml"), true));
        std::string printed = printedBy([&] { EXPECT_FALSE(file.open(bad, false)); });
        EXPECT_EQ(printed, "");
        EXPECT_FALSE(file.isDocumentOpen());
        EXPECT_FALSE(file.getRootElement().isValid());
    }
}

TEST(XmlFileTest, MismatchedTagsAreNotAcceptedAsAPartialTree)
{
    XmlTempDir dir;
    // The end tag of a comes while b is still open. A parser may have built both elements by then,
    // and open must not keep them.
    writeBytes(dir.path() / "bad.xml", "<a><b></a>");
    kvzXMLFile file;
    EXPECT_FALSE(file.open(dir.file("bad.xml"), true));
    EXPECT_FALSE(file.isDocumentOpen());
}

TEST(XmlFileTest, OpenRefusalRules)
{
    kvzXMLFile file;
    ASSERT_TRUE(file.newDocument(L"first", true));

    EXPECT_FALSE(file.open(std::wstring(), false)); // empty path: loaded document untouched
    EXPECT_FALSE(file.open(static_cast<const wchar_t*>(nullptr), false));
    EXPECT_EQ(rootName(file), L"first");

    // With true as the second argument, open and newDocument refuse while a document is loaded and
    // leave it as it was. With false, further down, they replace it.
    EXPECT_FALSE(file.open(xmlFixture("indented.xml"), true));
    EXPECT_EQ(rootName(file), L"first");
    EXPECT_FALSE(file.newDocument(L"second", true));
    EXPECT_EQ(rootName(file), L"first");

    EXPECT_TRUE(file.open(xmlFixture("indented.xml").c_str(), false));
    EXPECT_EQ(rootName(file), L"config");
    EXPECT_TRUE(file.newDocument(L"second", false));
    EXPECT_EQ(rootName(file), L"second");

    // Blanks are not allowed in an XML name, so creating the root fails. The document named second
    // is already gone by then, and the object ends up empty.
    EXPECT_FALSE(file.newDocument(L"not a name", false)); // the parser's error stays inside
    EXPECT_FALSE(file.isDocumentOpen());
}

TEST(XmlFileTest, NewDocumentSavesAsAnEmptyRootWithoutByteOrderMark)
{
    XmlTempDir dir;
    kvzXMLFile file;
    ASSERT_TRUE(file.newDocument(L"settings", true));
    EXPECT_EQ(file.getDocumentPath(), L"");
    ASSERT_TRUE(file.save(dir.file("new.xml").c_str()));
    // Comparing from the first byte also rules out a byte order mark, which would stand before the
    // declaration.
    EXPECT_EQ(readBytes(dir.path() / "new.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<settings/>\n");
    EXPECT_TRUE(file.isDocumentOpen()); // save keeps the document
}

TEST(XmlFileTest, SaveReindentsAndDropsWhitespaceOnlyTextFromMemory)
{
    XmlTempDir dir;
    kvzXMLFile file;
    ASSERT_TRUE(file.open(xmlFixture("indented.xml"), true));
    kvzXMLNode root = file.getRootElement();
    const kvzXMLNode first = root.getFirstChild();
    // getChild counts text nodes, while getFirstChild skips to the first element. Index 1 is
    // therefore the first probe, after the white space that precedes it.
    ASSERT_EQ(root.getChild(1), first); // children: text, probe, text, probe, text

    ASSERT_TRUE(file.save(dir.file("out.xml").c_str()));
    EXPECT_EQ(readBytes(dir.path() / "out.xml"), kIndentedSaved);

    // The tidy changed the loaded document itself: only the two probes are left.
    EXPECT_EQ(root.getChild(0), first);
    // Before the save the second probe stood at index 3. With the white space gone it is at 1, so
    // indexes taken before a save no longer fit, though the cursors in root and first still do.
    EXPECT_EQ(root.getChild(1).getAttribute(L"id", nullptr), L"C5");
    EXPECT_FALSE(root.getChild(2).isValid());
    EXPECT_EQ(root.getFirstChild().getChildByName(L"label", false).getValue(), L"  keep  these blanks  ");
}

TEST(XmlFileTest, SavingTwiceGivesTheSameBytes)
{
    XmlTempDir dir;
    kvzXMLFile file;
    ASSERT_TRUE(file.open(xmlFixture("indented.xml"), true));
    ASSERT_TRUE(file.save(dir.file("a.xml").c_str()));
    kvzXMLFile again;
    // The second save starts from a file that is already indented. Were the old white space kept
    // as text, indentation would be added to it and the bytes would differ.
    ASSERT_TRUE(again.open(dir.file("a.xml"), true));
    ASSERT_TRUE(again.save(dir.file("b.xml").c_str()));
    EXPECT_EQ(readBytes(dir.path() / "b.xml"), kIndentedSaved);
}

// Elements nested `depth` deep, numbered from 0 at the root, "leaf" inside the last.
std::string nestedElements(int depth)
{
    std::string text;
    for (int level = 0; level < depth; ++level)
        text += "<e a=\"" + std::to_string(level) + "\">";
    text += "leaf";
    for (int level = 0; level < depth; ++level)
        text += "</e>";
    return text;
}

TEST(XmlFileTest, IndentationStopsPastSixtyFourLevels)
{
    XmlTempDir dir;
    // Each call overwrites in.xml and out.xml, so out.xml holds the result of the latest depth.
    // The checks inside are EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    const auto save = [&](int depth) {
        writeBytes(dir.path() / "in.xml", nestedElements(depth));
        kvzXMLFile file;
        EXPECT_TRUE(file.open(dir.file("in.xml"), true)) << depth;
        EXPECT_TRUE(file.save(dir.file("out.xml").c_str())) << depth;
        return readBytes(dir.path() / "out.xml");
    };
    // Sixty-four levels are laid out in full, the last indented by 126.
    const std::string full = save(64);
    // Levels count from 0 at the root, so the 64th element is level 63 and is indented by 2 * 63 =
    // 126 blanks. Its parent's end tag stands at 2 * 62 = 124.
    EXPECT_NE(full.find("\n" + std::string(126, ' ') + "<e a=\"63\">leaf</e>\n" + std::string(124, ' ') + "</e>"),
              std::string::npos);
    // Below that, each element deeper than 64 comes in one piece.
    const std::string deeper = save(66);
    // Level 64 still starts on a line of its own, at 2 * 64 = 128 blanks, but its content follows
    // unbroken. The end tag of level 63 is back on its own line at 126.
    EXPECT_NE(deeper.find("\n" + std::string(128, ' ') + "<e a=\"64\"><e a=\"65\">leaf</e></e>\n" +
                          std::string(126, ' ') + "</e>"),
              std::string::npos)
        << deeper;

    // 5000 levels (about 60 KB) once saved as 50 MB; now a little larger
    // than the file, and they read back whole.
    const auto start = kvztest::threadProcessorTime();
    const std::string deep = save(5000);
    // Full indentation grows with the square of the depth: two blanks a level before both the
    // start and the end tag make 2 * 2 * (0 + 1 + ... + 4999), about 50 million. Twice the input's
    // size leaves room for the 64 levels that are laid out, but not for that.
    EXPECT_LT(deep.size(), 2 * nestedElements(5000).size());
    EXPECT_LT(kvztest::threadProcessorTime() - start, std::chrono::seconds(10));
    kvzXMLFile reread;
    // out.xml is still the one from the save at depth 5000, the last call of the lambda.
    ASSERT_TRUE(reread.open(dir.file("out.xml"), true));
    kvzXMLNode node = reread.getRootElement();
    // The root is level 0, so 4999 steps down lead to the innermost element. The validity check
    // ends the walk early if the tree is shallower, and the comparisons below then fail.
    for (int level = 1; level < 5000 && node.isValid(); ++level)
        node = node.getFirstChild();
    EXPECT_EQ(node.getAttribute(L"a", nullptr), L"4999");
    EXPECT_EQ(node.getValue(), L"leaf");
}

TEST(XmlFileTest, SaveKeepsTheEncodingOfTheLoadedFile)
{
    XmlTempDir dir;
    kvzXMLFile file;
    ASSERT_TRUE(file.open(xmlFixture("latin1.xml"), true));
    EXPECT_EQ(file.getRootElement().getFirstChild().getAttribute(L"name", nullptr), L"Abdom\u00e9n");
    ASSERT_TRUE(file.save(dir.file("latin1.xml").c_str()));
    // The accented letter must come back as the single byte E9 of ISO-8859-1; UTF-8 would take two
    // bytes. The n after it is no hexadecimal digit, so the escape ends there.
    EXPECT_EQ(readBytes(dir.path() / "latin1.xml"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"no\" ?>\n"
              "<presets>\n  <preset name=\"Abdom\xe9n\"/>\n</presets>\n");
}

TEST(XmlFileTest, FailedSavePrintsThePathAndKeepsDocumentAndEarlierFile)
{
    XmlTempDir dir;
    kvzXMLFile file;
    ASSERT_TRUE(file.newDocument(L"root", true));

    // The folder does not exist, so no file can be created at this path.
    const std::wstring unreachable = dir.file("missing-folder/out.xml");
    std::string printed = printedBy([&] { EXPECT_FALSE(file.save(unreachable.c_str())); });
    EXPECT_EQ(printed, "\nFailed to save file " + (dir.path() / "missing-folder/out.xml").string() + "\n");
    EXPECT_TRUE(file.isDocumentOpen());

    // A name that the file's encoding cannot hold fails while writing: the
    // earlier file must survive whole.
    writeBytes(dir.path() / "latin1.xml", readBytes(xmlFixture("latin1.xml")));
    kvzXMLFile latin;
    ASSERT_TRUE(latin.open(dir.file("latin1.xml"), true));
    // This character is not in ISO-8859-1. In text it could be written as a character reference,
    // but XML allows none in an element's name, so the writer has no way to express it.
    latin.getRootElement().createElement(L"\u540d", nullptr);
    printed = printedBy([&] { EXPECT_FALSE(latin.save(dir.file("latin1.xml").c_str())); });
    EXPECT_NE(printed.find("Failed to save file"), std::string::npos);
    EXPECT_EQ(readBytes(dir.path() / "latin1.xml"), readBytes(xmlFixture("latin1.xml")));
    // The single entry is latin1.xml. The count also shows that the first failed save did not
    // create missing-folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left
}

TEST(XmlFileTest, SaveOverAnExistingFileLeavesNoTemporaryAndMarksThePathModified)
{
    XmlTempDir dir;
    const std::wstring path = dir.file("marked.xml");
    writeBytes(dir.path() / "marked.xml", "<old/>");
    SYSTEMTIME never{};
    // The file is already on disk and still does not count as modified. The same question with the
    // same time is answered with true after the save, so it is the save that makes the difference.
    EXPECT_FALSE(CSyncedFileAdmin::IsModified(path, never));

    kvzXMLFile file;
    ASSERT_TRUE(file.newDocument(L"fresh", true));
    ASSERT_TRUE(file.save(path.c_str()));
    EXPECT_TRUE(CSyncedFileAdmin::IsModified(path, never));
    EXPECT_EQ(readBytes(dir.path() / "marked.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<fresh/>\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(XmlFileTest, OpenWaitsForTheFilesLock)
{
    const std::wstring path = xmlFixture("indented.xml");
    auto access = CSyncedFileAdmin::GetAccess(path);
    // Declared outside the block that holds the lock: the destructor of a future from std::async
    // waits for its task. Inside the block it would run before the lock is released, and the test
    // would hang if an exception left the block early.
    std::future<bool> opened;
    {
        CriticalSectionLock held(*access);
        std::promise<void> starting;
        auto started = starting.get_future();
        opened = std::async(std::launch::async, [&] {
            starting.set_value();
            kvzXMLFile file;
            return file.open(path, true);
        });
        // Waits until the thread is running, so that the 100 ms below are spent in open and not in
        // starting the thread.
        started.wait();
        EXPECT_EQ(opened.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    }
    EXPECT_TRUE(opened.get());
}

TEST(XmlFileTest, SaveWaitsForTheFilesLock)
{
    XmlTempDir dir;
    const std::wstring path = dir.file("locked.xml");
    kvzXMLFile file;
    ASSERT_TRUE(file.newDocument(L"root", true));
    auto access = CSyncedFileAdmin::GetAccess(path);
    // Outlives the lock for the same reason as in the test above, since its destructor waits for
    // the save to end.
    std::future<bool> saved;
    {
        CriticalSectionLock held(*access);
        saved = std::async(std::launch::async, [&] { return file.save(path.c_str()); });
        EXPECT_EQ(saved.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        // While the save waits, nothing may have appeared at the path yet.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "locked.xml"));
    }
    // get returns once the save is done, so the file can be looked for right after it.
    EXPECT_TRUE(saved.get());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "locked.xml"));
}

TEST(XmlFileTest, DocumentPathIsTheFileUri)
{
    kvzXMLFile file;
    const std::wstring path = xmlFixture("indented.xml");
    ASSERT_TRUE(file.open(path, true));
    const std::wstring uri = file.getDocumentPath();
    EXPECT_EQ(uri, L"file://" + path);
    EXPECT_EQ(file.getRootElement().getDocPath(), path);

    std::vector<wchar_t> buffer(uri.size() + 1);
    // The length passed must cover the closing null as well: exactly uri.size() is one too few and
    // is refused, and one more is enough.
    EXPECT_FALSE(file.getDocumentPath(buffer.data(), static_cast<unsigned>(uri.size())));
    ASSERT_TRUE(file.getDocumentPath(buffer.data(), static_cast<unsigned>(uri.size() + 1)));
    EXPECT_EQ(std::wstring(buffer.data()), uri);
    EXPECT_FALSE(file.getDocumentPath(nullptr, 100));
}

TEST(XmlFileTest, RelativePathsGiveAnAbsoluteUri)
{
    XmlTempDir dir;
    writeBytes(dir.path() / "rel.xml", "<r/>");
    std::filesystem::create_directory(dir.path() / "sub");
    const auto previous = std::filesystem::current_path();
    // The current directory belongs to the whole process. It is set back before the result is
    // asserted, because a failing ASSERT_TRUE leaves the test at once and later tests would run in
    // the temporary folder.
    std::filesystem::current_path(dir.path());
    kvzXMLFile file;
    bool opened = file.open(L"./sub/../rel.xml", true);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(opened);
    // The path was made absolute and its dot segments were resolved at the open, so it is right
    // although the current directory has changed since.
    EXPECT_EQ(file.getRootElement().getDocPath(), dir.file("rel.xml"));
}

TEST(XmlFileTest, DocPathStripsTheFileScheme)
{
    struct Case {
        const wchar_t* uri;
        const wchar_t* path;
    };
    // With a drive letter the slash before it goes too, while a path from the root keeps its
    // slash. A URI without the scheme comes back as it is, and the empty case stands for a
    // document with no URI.
    const Case cases[] = {
        {L"file:///C:/a/b.xml", L"C:/a/b.xml"},
        {L"file:///a/b.xml", L"/a/b.xml"},
        {L"/plain/path.xml", L"/plain/path.xml"},
        {L"", L""},
    };
    kvzXMLFile file;
    ASSERT_TRUE(file.newDocument(L"root", true));
    kvzXMLNode root = file.getRootElement();
    for (const Case& c : cases) {
        // Copies unit by unit from wchar_t to the 16-bit units that the DOM takes, which is enough
        // because the URIs are plain ASCII.
        std::u16string uri(c.uri, c.uri + std::wcslen(c.uri));
        root.getImplementation()->document->setDocumentURI(uri.empty() ? nullptr : uri.c_str());
        EXPECT_EQ(root.getDocPath(), c.path) << "uri " << std::wstring(c.uri).size();
    }
}

TEST(XmlFileTest, ExternalDtdsAndEntitiesAreNeverLoaded)
{
    XmlTempDir dir;
    // Both external files exist and can be read, so their content is missing from the tree because
    // it was not loaded. Reading the DTD would give root the attribute injected by default.
    writeBytes(dir.path() / "secret.txt", "SECRET");
    writeBytes(dir.path() / "grammar.dtd", "<!ATTLIST root injected CDATA \"yes\">");
    writeBytes(dir.path() / "doc.xml", "<?xml version=\"1.0\"?>\n"
                                       "<!DOCTYPE root SYSTEM \"grammar.dtd\" [\n"
                                       "  <!ENTITY secret SYSTEM \"secret.txt\">\n"
                                       "  <!ENTITY inner \"internal\">\n"
                                       "]>\n"
                                       "<root><a>&secret;</a><b>&inner;</b></root>");
    kvzXMLFile file;
    ASSERT_TRUE(file.open(dir.file("doc.xml"), true));
    kvzXMLNode root = file.getRootElement();
    EXPECT_FALSE(root.hasAttribute(L"injected"));
    // Entity references stay in the tree as nodes named after the entity.
    EXPECT_EQ(root.getChildByName(L"a", false).getChildByName(L"secret", false).getValue(), L"");
    EXPECT_EQ(root.getChildByName(L"b", false).getChildByName(L"inner", false).getValue(), L"internal");
    // External parts that are left out do not make the document count as ill-formed.
    EXPECT_TRUE(file.checkDocument(dir.file("doc.xml")));
}

TEST(XmlFileTest, CheckDocumentTellsWhetherTheFileReadsAsXml)
{
    kvzXMLFile file;
    std::string printed = printedBy([&] { EXPECT_TRUE(file.checkDocument(xmlFixture("indented.xml"))); });
    EXPECT_EQ(printed, "");
    EXPECT_FALSE(file.isDocumentOpen());

    const std::string unexpected =
        "ERROR XercesDomParser: Unexpected Exception (XML document may not be well-formed)\n";
    // A missing file gives the same message as one that is cut short; the printed text does not
    // tell them apart.
    for (const char* name : {"truncated.xml", "no-such-file.xml"}) {
        printed = printedBy([&] { EXPECT_FALSE(file.checkDocument(xmlFixture(name))); });
        EXPECT_EQ(printed, unexpected) << name;
    }
}

TEST(XmlFileTest, IsMoveOnlyAndCursorsFollowTheHolder)
{
    static_assert(!std::is_copy_constructible_v<kvzXMLFile>);
    static_assert(!std::is_copy_assignable_v<kvzXMLFile>);
    static_assert(std::is_nothrow_move_constructible_v<kvzXMLFile>);

    kvzXMLFile first;
    ASSERT_TRUE(first.open(xmlFixture("indented.xml"), true));
    kvzXMLNode probe = first.getRootElement().getFirstChild();

    kvzXMLFile second(std::move(first));
    EXPECT_FALSE(first.isDocumentOpen()); // NOLINT(bugprone-use-after-move): moved-from state is defined
    // Having been moved from is not the same as being empty: the object holds no document, yet it
    // refuses to open one.
    EXPECT_FALSE(first.open(xmlFixture("indented.xml"), true));
    // The cursor was taken from first. It refers to the document, not to the holder, so it goes on
    // working and now belongs to second.
    EXPECT_TRUE(second.owns(probe));
    EXPECT_EQ(probe.getAttribute(L"id", nullptr), L"L12");

    kvzXMLFile third;
    ASSERT_TRUE(third.newDocument(L"other", true));
    // Assigning over a holder that has a document replaces that document, and the cursor follows
    // once more.
    third = std::move(second);
    EXPECT_EQ(rootName(third), L"config");
    EXPECT_TRUE(third.owns(probe));
}

TEST(XmlFileTest, TreeItemsTurnBackIntoEqualCursors)
{
    kvzXMLFile file;
    ASSERT_TRUE(file.open(xmlFixture("indented.xml"), true));
    kvzXMLNode depth = file.getRootElement().getFirstChild().getFirstChild();
    EXPECT_EQ(file.fromTreeItem(depth.toTreeItem()), depth);
    EXPECT_TRUE(file.owns(depth));

    kvzXMLFile other;
    ASSERT_TRUE(other.newDocument(L"other", true));
    EXPECT_FALSE(other.owns(depth));
    // An invalid cursor belongs to no file.
    EXPECT_FALSE(other.owns(kvzXMLNode()));
}

// Builds four children under the root vars, which the tests address by index: 0 is the variable
// gain with the text text1, 1 is Gainé in group b, 2 is depth, and 3 is the element other, which
// shares its id and group with 0. The expected counts rest on this set, so a child added or moved
// here changes them.
class XmlSearchTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(file.newDocument(L"vars", true));
        root = file.getRootElement();
        add(L"variable", L"gain", L"a");
        add(L"variable", L"Gain\u00e9", L"b");
        add(L"variable", L"depth", L"a");
        add(L"other", L"gain", L"a");
        root.getFirstChild().setValue(L"text1");
    }
    kvzXMLNode add(const wchar_t* tag, const wchar_t* id, const wchar_t* group)
    {
        kvzXMLNode node = root.createElement(tag, nullptr);
        node.setAttribute(L"id", id);
        node.setAttribute(L"group", group);
        return node;
    }

    kvzXMLFile file;
    kvzXMLNode root;
};

TEST_F(XmlSearchTest, FindsByAttributeTextOrBoth)
{
    EXPECT_EQ(file.findElementByAttribute(L"variable", L"id", L"depth"), root.getChild(2));
    // The star matches any tag. Children 0 and 3 both have this id, and the first in document
    // order is returned.
    EXPECT_EQ(file.findElementByAttribute(L"*", L"id", L"gain"), root.getChild(0));
    EXPECT_EQ(file.findElementByAttribute(L"other", L"id", L"gain"), root.getChild(3));
    EXPECT_FALSE(file.findElementByAttribute(L"variable", L"id", L"GAIN").isValid()); // case-sensitive
    // A null tag is no wildcard, and a null value matches nothing here, unlike in findElements.
    EXPECT_FALSE(file.findElementByAttribute(nullptr, L"id", L"gain").isValid());
    EXPECT_FALSE(file.findElementByAttribute(L"variable", L"id", nullptr).isValid());

    // Without an attribute name the value is compared with the element's text.
    EXPECT_EQ(file.findElementByAttribute(L"variable", nullptr, L"text1"), root.getChild(0));
    EXPECT_EQ(file.findElementByValue(L"variable", L"text1"), root.getChild(0));

    EXPECT_EQ(file.findElementByAttribute(L"*", L"id", L"gain", L"group", L"a"), root.getChild(0));
    // Both pairs must hold for the same element: gain is in group a, and the one element in group
    // b has another id. A null second name fails the search instead of dropping the condition.
    EXPECT_FALSE(file.findElementByAttribute(L"variable", L"id", L"gain", L"group", L"b").isValid());
    EXPECT_FALSE(file.findElementByAttribute(L"variable", L"id", L"gain", nullptr, L"a").isValid());

    root.getChild(2).setAttributeInt(L"index", 42);
    EXPECT_EQ(file.findElementByAttributeInt(L"variable", L"index", 42), root.getChild(2));
}

// A long text is found as a short one is, and only by itself.
TEST_F(XmlSearchTest, ComparedTextsOfAnyLengthMatchWhole)
{
    // The ids are runs of the same letter and stay in the tree, so each one begins with all those
    // added before it. A comparison of just the beginning would return an earlier, shorter
    // element, which the check of the id read back would show.
    for (std::size_t length : {199u, 200u, 1000u, 65536u}) {
        const std::wstring id(length, L'x');
        add(L"variable", id.c_str(), L"c");
        const kvzXMLNode found = file.findElementByAttribute(L"variable", L"id", id.c_str());
        ASSERT_TRUE(found.isValid()) << length;
        EXPECT_EQ(found.getAttribute(L"id", nullptr), id);
        EXPECT_EQ(file.findElementByAttribute(L"variable", L"id", id.c_str(), L"group", L"c"), found);
        // One letter more than an id that exists: a comparison that cut the text at some length
        // would still find it.
        EXPECT_FALSE(file.findElementByAttribute(L"variable", L"id", (id + L"y").c_str()).isValid());
    }
}

TEST_F(XmlSearchTest, CollectsAndRemovesAttributes)
{
    std::vector<kvzXMLNode> found;
    // Children 0, 2 and 3 are in group a. The vector is filled afresh by each call, as the empty
    // one further down shows.
    EXPECT_EQ(file.findElements(found, L"group", L"a", nullptr, nullptr), 3);
    // A null value accepts any value, and the last argument limits the tags: children 0, 1 and 2.
    EXPECT_EQ(file.findElements(found, L"group", nullptr, nullptr, L"variable"), 3);
    EXPECT_EQ(file.findElements(found, nullptr, L"a", nullptr, nullptr), 0);
    kvzXMLNode below = root.getChild(1);
    below.createElement(L"variable", nullptr).setAttributeInt(L"group", 7);
    // The tree item limits the search to what lies below it. The same search from child 0 finds
    // nothing, because the element with 7 lies under child 1.
    EXPECT_EQ(file.findElementsInt(found, L"group", 7, reinterpret_cast<void*>(below.toTreeItem()), nullptr), 1);
    EXPECT_EQ(found.at(0).getParent(), below);
    EXPECT_EQ(file.findElementsInt(found, L"group", 7, reinterpret_cast<void*>(root.getChild(0).toTreeItem()),
                                   nullptr),
              0);
    EXPECT_TRUE(found.empty());

    // Children 0 and 2 lose the attribute; child 3 has the same value but another tag.
    EXPECT_EQ(file.removeAttributes(L"group", L"a", L"variable"), 2);
    EXPECT_FALSE(root.getChild(0).hasAttribute(L"group"));
    EXPECT_TRUE(root.getChild(3).hasAttribute(L"group"));
    // With neither value nor tag given, what is left goes: b on child 1, 7 on the element below it
    // and a on child 3.
    EXPECT_EQ(file.removeAttributes(L"group", nullptr, nullptr), 3);
}

TEST_F(XmlSearchTest, FindsVariablesByTheirNarrowId)
{
    // The single byte E9 is matched with U+00E9, its value in ISO-8859-1.
    EXPECT_EQ(file.findVarElementByAttribute("Gain\xe9"), root.getChild(1));
    EXPECT_EQ(file.findVarElementByAttribute("depth"), root.getChild(2));
    EXPECT_FALSE(file.findVarElementByAttribute("dept").isValid());
}

TEST_F(XmlSearchTest, BatchEditSetsRemovesAndAddsUpTheAncestors)
{
    kvzXMLNode leaf = root.getChild(0).createElement(L"leaf", nullptr);
    std::vector<kvzXMLNode> nodes{leaf};

    // Each edit is tried on the node and its ancestors. If the first name is empty, the second
    // names the element to change; otherwise the first names the parent and the second its child,
    // which mode 0 creates if it is not there. The rest are the text, an attribute and its value.
    file.batchEdit(0, nodes, {{L"", L"VARS", L"", L"stamp", L"1"}, {L"Variable", L"unit", L"mm", L"kind", L"len"}});
    EXPECT_EQ(root.getAttribute(L"stamp", nullptr), L"1"); // an ancestor, name compared ignoring case
    kvzXMLNode unit = root.getChild(0).getChildByName(L"unit", false);
    ASSERT_TRUE(unit.isValid());
    EXPECT_EQ(unit.getValue(), L"mm");
    EXPECT_EQ(unit.getAttribute(L"kind", nullptr), L"len");

    // Mode 2 adds a child to the element named first.
    file.batchEdit(2, nodes, {{L"leaf", L"added", L"t", L"a", L"v"}});
    kvzXMLNode added = leaf.getChildByName(L"added", false);
    ASSERT_TRUE(added.isValid());
    EXPECT_EQ(added.getAttribute(L"a", nullptr), L"v");

    // In mode 1 a named attribute is removed, and a text that is not empty asks for the element's
    // text to go. The x is not compared: the text was text1.
    file.batchEdit(1, nodes, {{L"", L"vars", L"", L"stamp", L""}, {L"", L"variable", L"x", L"", L""}});
    EXPECT_FALSE(root.hasAttribute(L"stamp"));
    EXPECT_EQ(root.getChild(0).getValue(), L""); // the text child went

    root.setAttribute(L"stamp", L"2");
    // With neither text nor attribute named, mode 1 removes the element itself. It then has no
    // ancestors to go on to, so the second edit does not reach vars.
    file.batchEdit(1, nodes, {{L"", L"leaf", L"", L"", L""}, {L"", L"vars", L"", L"stamp", L""}});
    EXPECT_FALSE(root.getChild(0).getChildByName(L"leaf", false).isValid());
    EXPECT_TRUE(root.hasAttribute(L"stamp")); // processing stopped at the removed element

    file.batchEdit(0, {root}, {{L"vars", L"not a name", L"", L"x", L"y"}}); // a DOM error stays inside
    // A mode other than 0, 1 and 2 changes nothing.
    file.batchEdit(7, {root}, {{L"", L"vars", L"", L"id", L"z"}});
    EXPECT_FALSE(root.hasAttribute(L"id"));
}

TEST(XmlFileTest, CdataHoldingItsOwnEndMarkerReadsBackWhole)
{
    XmlTempDir dir;
    kvzXMLFile file;
    ASSERT_TRUE(file.newDocument(L"texts", true));
    kvzXMLNode root = file.getRootElement();
    // A CDATA section ends at the first ]]>, so this text cannot stand in a single one. It has to
    // be broken up when stored and joined again by getCDATAValue; the marker at the very end
    // covers the case with nothing after it.
    ASSERT_TRUE(root.setCDATAValue(L"code", L"a]]>b]]>"));
    ASSERT_TRUE(file.save(dir.file("cdata.xml").c_str()));
    kvzXMLFile again;
    ASSERT_TRUE(again.open(dir.file("cdata.xml"), true));
    EXPECT_EQ(again.getRootElement().getFirstChild().getCDATAValue(), L"a]]>b]]>");
}
