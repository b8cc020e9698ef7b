#include "XmlEntityText.h"
#include "XmlTestFiles.h"

#include "foundation/CEntity.h"
#include "foundation/kvzXMLExpansion.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLText.h"
#include "platform/CapturedStdout.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kLimit = kvzxml::kExpandedTextFloor;

struct ExpansionCase {
    const char* name;
    std::string document;
    bool opens;
};

// The parser's text counts as well: the declaration (name and value), and
// each element and attribute name. "r" and "a" are one character each.
std::vector<ExpansionCase> expansionCases()
{
    const std::string x4k(4096, 'x');
    const std::string declared = "<!DOCTYPE r [" + entity("e", x4k) + "]>";
    // 2 + 4096 declared, 1 for "r", 254 expansions of 4096: some 4,094 to
    // fill, give or take the parser's own count of a name.
    const std::size_t fill = kLimit - (2 + 4096 + 1 + 254 * 4096);
    const std::string textAt = declared + "<r>" + repeated("&e;", 254) + std::string(fill - 2, 'y');
    const std::string attributeAt = declared + "<r a=\"" + repeated("&e;", 254) + std::string(fill - 2, 'y');

    const std::string nested = "<!DOCTYPE r [" + entity("e1", x4k) + entity("e2", repeated("&e1;", 16)) + "]>";
    const std::string laughs = "<!DOCTYPE r [" + entity("a0", "xxxxxxxxxx") + entity("a1", repeated("&a0;", 10))
                             + entity("a2", repeated("&a1;", 10)) + entity("a3", repeated("&a2;", 10))
                             + entity("a4", repeated("&a3;", 10)) + entity("a5", repeated("&a4;", 10));
    const std::string x64k(65536, 'x');
    // A default is counted where it is declared, in the copy the document's
    // type keeps of it, and again in each element that takes it.
    auto withDefault = [&](std::size_t references) {
        return "<!DOCTYPE r [" + entity("e", x64k) + "<!ATTLIST r a CDATA \"" + repeated("&e;", references)
             + "\">]><r/>";
    };
    auto copiedDefault = [](std::size_t elements) {
        return "<!DOCTYPE r [<!ATTLIST x a CDATA \"" + std::string(10000, 'y') + "\">]><r>"
             + repeated("<x/>", elements) + "</r>";
    };
    auto parameterComments = [](std::size_t references) {
        return "<!DOCTYPE r [<!ENTITY % p \"<!--" + std::string(60000, 'c') + "-->\">" + repeated("%p;", references)
             + "]><r/>";
    };
    return {
        {"text just under the limit", textAt + "</r>", true},
        {"text just past it", textAt + "yyyy</r>", false},
        {"attribute just under the limit", attributeAt + "\"/>", true},
        {"attribute just past it", attributeAt + "yyyy\"/>", false},
        {"nested under it", nested + "<r>" + repeated("&e2;", 15) + "</r>", true},
        {"nested past it", nested + "<r>" + repeated("&e2;", 16) + "</r>", false},
        {"nested in an attribute past it", nested + "<r a=\"" + repeated("&e2;", 16) + "\"/>", false},
        {"two levels of ten", laughs + "]><r>&a2;</r>", true},
        {"six levels of ten", laughs + entity("a6", repeated("&a5;", 10)) + "]><r a=\"&a6;\"/>", false},
        // Measured, not left to the parser's count, which comes only after
        // 1,000 expansions of 64k.
        {"past the parser's count of expansions",
         "<!DOCTYPE r [" + entity("e", x64k) + "]><r a=\"" + repeated("&e;", 3996) + "\"/>", false},
        {"attribute default under it", withDefault(4), true},
        {"attribute default past it", withDefault(5), false},
        {"six levels of ten in a default", laughs + entity("a6", repeated("&a5;", 10))
                                               + "<!ATTLIST r a CDATA \"&a6;\">]><r/>", false},
        {"default copied under it", copiedDefault(100), true},
        {"default copied past it", copiedDefault(105), false},
        {"parameter entity under it", parameterComments(16), true},
        {"parameter entity past it", parameterComments(18), false},
    };
}

} // namespace

TEST(XmlExpansionTest, FilesOpenUpToTheLimitOfTheirExpandedTextAndAreRefusedPastIt)
{
    XmlTempDir dir;
    for (const ExpansionCase& test : expansionCases()) {
        SCOPED_TRACE(test.name);
        ASSERT_EQ(kvzxml::expandedTextLimit(test.document.size()), kLimit);
        const std::wstring path = dir.file("case.xml");
        writeBytes(path, test.document);
        kvzXMLFile file;
        testing::internal::CaptureStdout();
        EXPECT_EQ(file.open(path, false), test.opens) << platform::toUtf8(file.openError());
        if (!test.opens) {
            EXPECT_FALSE(file.checkDocument(path));
        }
        const std::string printed = testing::internal::GetCapturedStdout();
        if (test.opens) {
            EXPECT_EQ(printed, "");
            continue;
        }
        EXPECT_FALSE(file.isDocumentOpen());
        EXPECT_EQ(file.openError().rfind(L"refused: ", 0), 0u) << platform::toUtf8(file.openError());
        // One line from each of open and checkDocument, naming the file.
        const std::string line = "File " + platform::toUtf8(path) + " is refused: "
                               + platform::toUtf8(file.openError().substr(9)) + "\n";
        EXPECT_EQ(printed, line + line);
    }
}

// The entity documents read attributes with their references expanded; the
// file is refused at its load as through the XML file.
TEST(XmlExpansionTest, EntityDocumentsAreHeldToTheSameLimit)
{
    XmlTempDir dir;
    const std::wstring path = dir.file("report.xml");
    const std::string declared = "<!DOCTYPE Report [" + entity("e", std::string(65536, 'x')) + "]>";
    writeBytes(path, declared + "<Report><Control caption=\"" + repeated("&e;", 999) + "\"/></Report>");
    CEntity entity;
    const std::string printed = capturedStdout([&] { EXPECT_EQ(entity.Load(path.c_str(), L"Report", 0), 0); });
    EXPECT_EQ(printed, "Failed to load " + platform::toUtf8(path)
                           + ": The file is refused: its entities and attribute defaults expand to more than "
                           + std::to_string(kLimit) + " characters.\n");

    writeBytes(path, declared + "<Report><Control caption=\"" + repeated("&e;", 14) + "\"/></Report>");
    ASSERT_EQ(entity.Load(path.c_str(), L"Report", 0), 1);
    EXPECT_EQ(entity.GetFirstChildEntity().GetAttribute(L"caption").size(), 14u * 65536);
}

TEST(XmlExpansionTest, TheLimitGrowsWithTheFile)
{
    EXPECT_EQ(kvzxml::expandedTextLimit(0), kLimit);
    EXPECT_EQ(kvzxml::expandedTextLimit(kLimit / 4), kLimit);
    EXPECT_EQ(kvzxml::expandedTextLimit(kLimit), 4 * kLimit);

    // Plain text past the floor is no expansion: the file is as long.
    XmlTempDir dir;
    const std::wstring path = dir.file("large.xml");
    writeBytes(path, "<!DOCTYPE r [" + entity("e", "x") + "]><r>" + std::string(kLimit + 1, 'y') + "&e;</r>");
    kvzXMLFile file;
    ASSERT_TRUE(file.open(path, true));
    EXPECT_EQ(file.getRootElement().getValue().size(), kLimit + 1);
}

TEST(XmlExpansionTest, EntitiesWithinTheLimitReadAsBefore)
{
    XmlTempDir dir;
    const std::wstring path = dir.file("doc.xml");
    writeBytes(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE r [" + entity("in", "a&amp;b&#65;") + entity("out", "[&in;]")
                         + "<!ATTLIST r d CDATA \"&out;&out;\">]>\n"
                         + "<r a=\"&out;&lt;&#xE000;\">&out;&#xE000;</r>");
    kvzXMLFile file;
    ASSERT_TRUE(file.open(path, true));
    kvzXMLNode root = file.getRootElement();
    EXPECT_EQ(root.getAttribute(L"a", nullptr), L"[a&bA]<\xE000");
    EXPECT_EQ(root.getAttribute(L"d", nullptr), L"[a&bA][a&bA]");
}

// Every XML file the checkout ships or tests with reads through the limit.
TEST(XmlExpansionTest, NoShippedFileComesNearTheLimit)
{
    std::size_t files = 0;
    for (const char* top : {"src", "tests/data", "resources", "apps"}) {
        const std::filesystem::path folder = kvztest::sourcePath(top);
        if (!std::filesystem::exists(folder))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".xml" && extension != ".xsl" && extension != ".xsd"))
                continue;
            const std::string bytes = readBytes(entry.path());
            EXPECT_EQ(kvzxml::expansionRefusal(bytes, kvzxml::XStr(entry.path().wstring()).get()), L"")
                << entry.path();
            ++files;
        }
    }
    EXPECT_GT(files, 70u);
}

// What a stylesheet loads of its own (document(), imports) is loaded once,
// and held to the same bound: the document past it gives nothing, the one
// within it reads whole.
TEST(XmlExpansionTest, DocumentsAStylesheetLoadsAreHeldToTheSameLimit)
{
    XmlTempDir dir;
    const std::string declared = "<!DOCTYPE r [" + entity("e", std::string(65536, 'x')) + "]>";
    writeBytes(dir.file("long.xml"), declared + "<r>" + repeated("&e;", 999) + "</r>");
    writeBytes(dir.file("short.xml"), declared + "<r>" + repeated("&e;", 2) + "</r>");
    const std::wstring source = dir.file("source.xml");
    writeBytes(source, "<s/>");
    const std::string head = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">";
    writeBytes(dir.file("named.xsl"), head + "<xsl:template name=\"n\"><n long=\"{string-length(document('long.xml')/r)}\""
                                             " short=\"{string-length(document('short.xml')/r)}\"/></xsl:template>"
                                             "</xsl:stylesheet>");
    const std::wstring sheet = dir.file("sheet.xsl");
    writeBytes(sheet, head + "<xsl:import href=\"named.xsl\"/><xsl:template match=\"/\"><xsl:call-template name=\"n\"/>"
                             "</xsl:template></xsl:stylesheet>");
    const CEntity result = CEntity::Transform(source.c_str(), sheet.c_str());
    ASSERT_EQ(result.IsValid(), 1);
    EXPECT_EQ(result.GetAttribute(L"long"), L"0");
    EXPECT_EQ(result.GetAttribute(L"short"), std::to_wstring(2 * 65536));
}

// Each name of an element or attribute is looked up among the namespace
// declarations in scope, through all of them for a prefix declared nowhere:
// nested elements each declaring many prefixes around many leaves cost the
// product, and are refused (written inside an entity, too); declarations on
// the root of many prefixed elements cost their number, and read.
TEST(XmlExpansionTest, NamespaceDeclarationsInScopeAreCountedForEveryName)
{
    auto nested = [](std::size_t leaves) {
        const std::string declarations = numbered(" xmlns:n", "='u'", 100);
        return repeated("<d" + declarations + ">", 10) + repeated("<e/>", leaves) + repeated("</d>", 10);
    };
    const std::string inEntity = nested(5000);
    const std::string ordinary = "<r xmlns=\"urn:a\" xmlns:p=\"urn:p\" xmlns:q=\"urn:q\">"
                               + repeated("<p:e q:a=\"1\"><f/></p:e>", 20000) + "</r>";
    const std::wstring refusal = L"its elements' names are looked up among more than " + std::to_wstring(4 * kLimit)
                               + L" namespace declarations";
    struct Case {
        const char* name;
        std::string document;
        bool admitted;
    };
    const Case cases[] = {
        {"a thousand in scope around 2,000 leaves", nested(2000), true},
        {"a thousand in scope around 5,000 leaves", nested(5000), false},
        {"the same inside an entity", "<!DOCTYPE r [" + entity("e", inEntity) + "]><r>&e;</r>", false},
        {"three on the root", ordinary, true},
    };
    XmlTempDir dir;
    const std::wstring path = dir.file("names.xml");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(kvzxml::expansionRefusal(test.document), test.admitted ? L"" : refusal);
        writeBytes(path, test.document);
        kvzXMLFile file;
        CEntity entity;
        capturedStdout([&] {
            EXPECT_EQ(file.checkDocument(path), test.admitted);
            EXPECT_EQ(entity.Load(path.c_str(), L"r", 0), test.admitted ? 1 : 0);
        });
    }
}

namespace {

const std::wstring kNamesRefusal = L"it uses more than " + std::to_wstring(kvzxml::kMaxDistinctNames)
                                 + L" distinct names (of elements, attributes, processing instructions, entities,"
                                   L" notations and namespaces) and short texts";

// Documents of each shape holding n distinct names that the parse keeps in
// its table of names, r (the root) and e (an entity) among them.
struct NamesShape {
    const char* name;
    std::function<std::string(std::size_t n)> make;
};

std::vector<NamesShape> namesShapes()
{
    auto instructions = [](const std::string& target, std::size_t count) {
        return numbered("<?" + target, "?>", count);
    };
    // count texts of three letters each (from the first-th on), between
    // before and after.
    auto shortTexts = [](const std::string& before, const std::string& after, std::size_t first, std::size_t count) {
        const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        const std::size_t base = letters.size();
        std::string out;
        for (std::size_t i = first; i < first + count; ++i)
            out += before + letters[i % base] + letters[i / base % base] + letters[i / base / base % base] + after;
        return out;
    };
    // Lists of attributes declared, each its element's name and up to 199
    // attributes', count names in all.
    auto attributeLists = [](std::size_t count) {
        std::string lists;
        for (std::size_t left = count, list = 0; left > 0; ++list) {
            const std::size_t names = std::min<std::size_t>(left, 200);
            lists += "<!ATTLIST x" + std::to_string(list)
                   + numbered(" a" + std::to_string(list) + "_", " CDATA #IMPLIED", names - 1) + ">";
            left -= names;
        }
        return lists;
    };
    return {
        {"elements inside an entity and outside it",
         [](std::size_t n) {
             const std::size_t inside = (n - 2) / 2;
             return "<!DOCTYPE r [" + entity("e", numbered("<e", "/>", inside)) + "]><r>&e;"
                  + numbered("<o", "/>", n - 2 - inside) + "</r>";
         }},
        {"processing instructions in the document type, the content and an entity",
         [=](std::size_t n) {
             const std::size_t third = (n - 2) / 3;
             return "<!DOCTYPE r [" + entity("e", instructions("e", third)) + instructions("d", third) + "]><r>&e;"
                  + instructions("c", n - 2 - 2 * third) + "</r>";
         }},
        {"declared elements, those their contents name, and declared attributes",
         [=](std::size_t n) {
             const std::size_t third = (n - 2) / 3;
             return "<!DOCTYPE r [" + numbered("<!ELEMENT d", " EMPTY>", third) + "<!ELEMENT c ("
                  + numbered("m", "|", third - 1) + "m)>" + attributeLists(n - 2 - 2 * third) + "]><r/>";
         }},
        {"entities, notations and namespaces",
         [](std::size_t n) {
             return "<!DOCTYPE r [" + numbered("<!ENTITY n", " ''>", 1000)
                  + numbered("<!NOTATION m", " SYSTEM 'u'>", 1000) + "]><r>"
                  + numbered("<a xmlns:p='u", "'/>", n - 2003) + "</r>";
         }},
        {"short texts, short values and runs of white space",
         [=](std::size_t n) {
             const std::size_t third = (n - 4) / 3;
             // x is a short text of its own.
             std::string out = "<r>x<a/>";
             for (std::size_t run = 0; run < third; ++run) {
                 for (std::size_t bit = 0; bit < 17; ++bit)
                     out += (run >> bit) & 1 ? '\t' : ' ';
                 out += "<a/>";
             }
             return out + shortTexts("<a>", "</a>", 0, third) + shortTexts("<a v='", "'/>", third, n - 4 - 2 * third)
                  + "</r>";
         }},
    };
}

} // namespace

// Every name the parse keeps in its table of names counts against the cap
// on distinct names, with the others: those of elements and attributes,
// written (inside an entity or outside) or declared, of processing
// instructions, of entities and notations, of namespaces, and the short
// texts and values it keeps among them. The cap's edge is exact.
TEST(XmlExpansionTest, EveryNameTheParseKeepsCountsAgainstTheCap)
{
    for (const NamesShape& shape : namesShapes()) {
        SCOPED_TRACE(shape.name);
        EXPECT_EQ(kvzxml::expansionRefusal(shape.make(kvzxml::kMaxDistinctNames)), L"");
        EXPECT_EQ(kvzxml::expansionRefusal(shape.make(kvzxml::kMaxDistinctNames + 1)), kNamesRefusal);
    }
}

// Every reader refuses a document past the cap with why: a file opened,
// checked, loaded, or loaded by a stylesheet's document().
TEST(XmlExpansionTest, DocumentsPastTheCapOnNamesAreRefusedByEveryReader)
{
    XmlTempDir dir;
    const std::wstring source = dir.file("source.xml");
    writeBytes(source, "<s/>");
    const std::wstring sheet = dir.file("sheet.xsl");
    writeBytes(sheet, "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                      "<xsl:template match=\"/\"><n><xsl:value-of select=\"count(document('names.xml')//*)\"/></n>"
                      "</xsl:template></xsl:stylesheet>");
    // r and the processing instructions' targets.
    const std::wstring path = dir.file("names.xml");
    writeBytes(path, "<r>" + numbered("<?t", "?>", kvzxml::kMaxDistinctNames) + "</r>");
    kvzXMLFile file;
    CEntity entity;
    capturedStdout([&] {
        EXPECT_FALSE(file.open(path, false));
        EXPECT_FALSE(file.checkDocument(path));
        EXPECT_EQ(entity.Load(path.c_str(), 0), 0);
    });
    EXPECT_EQ(file.openError(), L"refused: " + kNamesRefusal);
    const CEntity result = CEntity::Transform(source.c_str(), sheet.c_str());
    ASSERT_EQ(result.IsValid(), 1);
    EXPECT_EQ(result.GetText(), L"0");
}

