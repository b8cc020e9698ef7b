/*
 * Tests XPath queries, deletion by query, XSL transformation and schema validation, with xmllint
 * and xsltproc as references. A query is a printf-style format: QuoteStr doubles the per cent
 * signs of a value and one format pass halves them again, so the number of passes decides whether
 * such a value is found. Tests that change a file use a ScratchFolder, so the fixtures stay as
 * they are. Failures are checked by return value and by what is or is not printed.
 */
#include "EntityTestSupport.h"
#include "platform/CapturedStdout.h"
#include "platform/ScratchFolder.h"

#include "foundation/CEntity.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace entitytest;

namespace {

// The query as the engine gets it once a format pass has halved "%%".
std::wstring halved(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // Skips the second sign of a pair: 100%%%% becomes 100%%, while a single sign stays.
        if (text[i] == L'%' && i + 1 < text.size() && text[i + 1] == L'%')
            ++i;
    }
    return out;
}

// Gives -1 if xmllint fails, which no count can equal, so a failed run cannot pass for agreement.
// The query must already have its per cent signs halved, because xmllint does no formatting.
int xmllintCount(const std::wstring& file, const std::wstring& query)
{
    const PeerResult r = runPeer({"xmllint", "--xpath", "count(" + narrow(query) + ")", narrow(file)});
    return r.status == 0 ? std::stoi(r.out) : -1;
}

} // namespace

TEST(EntityQuery, QuoteStrBuildsXPathLiterals)
{
    // An XPath 1.0 literal cannot escape its own quote. A value with an apostrophe therefore goes
    // into double quotes, and one with both kinds is split for concat: a'b"c becomes 'a', then the
    // apostrophe in double quotes, then 'b"c'. The sign in 50% is doubled for the format pass to
    // come.
    const struct {
        const wchar_t* value;
        const wchar_t* literal;
    } cases[] = {
        {L"abc", L"'abc'"},
        {L"it's", L"\"it's\""},
        {L"a/b", L"'a/b'"},
        {L"50%", L"'50%%'"},
        {L"C:\\x", L"'C:\\x'"},
        {L"", L"''"},
        {L"a'b\"c", L"concat('a', \"'\", 'b\"c')"},
        {L"'\"'", L"concat(\"'\", '\"', \"'\")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CEntity::QuoteStr(c.value), c.literal) << narrow(c.value);
}

TEST(EntityQuery, QuotedValuesFindTheirElementsAsXmllintDoes)
{
    const std::wstring file = fixture("patients.xml");
    const CEntity root(file.c_str(), 0);
    ASSERT_EQ(root.IsValid(), 1);
    const struct {
        const wchar_t* tag;
        const wchar_t* attribute;
        const wchar_t* value;
    } cases[] = {
        {L"patient", L"name", L"O'Brien"},      {L"patient", L"name", L"say \"hi\""},
        {L"patient", L"name", L"both ' and \""}, {L"Organ", L"path", L"C:\\x\\y"},
        {L"Organ", L"name", L"a/b"},            {L"patient", L"studypath", L"50%"},
        {L"patient", L"studypath", L"100%%"},
    };
    for (const auto& c : cases) {
        // FindEntity takes the raw value; no quoting or doubling is left to the caller.
        const CEntity found = root.FindEntity(c.tag, c.attribute, c.value, false);
        ASSERT_EQ(found.IsValid(), 1) << narrow(c.value);
        EXPECT_EQ(found.GetAttribute(c.attribute), c.value);
        // xmllint needs the text as it is after formatting. For 100%% QuoteStr gives '100%%%%',
        // and halving turns that back into '100%%', the value in the file.
        const std::wstring query = halved(std::wstring(L"//") + c.tag + L"[@" + c.attribute +
                                          L" = " + CEntity::QuoteStr(c.value) + L"]");
        EXPECT_EQ(xmllintCount(file, query), 1) << narrow(query);
    }
}

TEST(EntityQuery, ListQueriesAgreeWithXmllint)
{
    const std::wstring file = fixture("patients.xml");
    const CEntity root(file.c_str(), 0);
    for (const wchar_t* query : {L"//Organ", L"patient[@id = 2]/Organ", L"//Organ[@name='lung' and (@priority)]",
                                 L"*[@studypath]", L"//patient[@id > 1]", L"//nothing"}) {
        std::vector<CEntity> out;
        // The entity runs a relative query from the patients element, but xmllint starts at the
        // document. Relative queries therefore get /patients/ put in front.
        const std::wstring absolute = query[0] == L'/' ? std::wstring(query) : std::wstring(L"/patients/") + query;
        // The query goes in as an argument for %s, so nothing inside it is read as a format.
        EXPECT_EQ(root.Query(out, L"%s", query), xmllintCount(file, absolute))
            << narrow(query);
    }
    EXPECT_EQ(root.Query(L"./patient[@id = %d]", 3).GetAttribute(L"id"), L"3");
    EXPECT_EQ(root.Query(L"//Organ[@name = %s]", CEntity::QuoteStr(L"kidney").c_str()).GetParent().GetAttribute(L"id"),
              L"2");
}

TEST(EntityQuery, ListOfAttributesGivesEmptyEntities)
{
    const CEntity root(fixture("patients.xml").c_str(), 0);
    // Five old entries show that the list is replaced, since two remain after the query.
    std::vector<CEntity> out(5);
    // The attributes of two patients match and are counted, but an entity cannot hold an
    // attribute. Both entries are empty, so a count above 0 does not promise usable entities.
    EXPECT_EQ(root.Query(out, L"patient[@id < 3]/@id"), 2);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].IsValid(), 0);
    EXPECT_EQ(root.Query(L"patient/@id").IsValid(), 0);
    out.resize(3);
    // An empty entity finds nothing, but it still clears the three entries that the list held.
    EXPECT_EQ(CEntity().Query(out, L"*"), 0);
    EXPECT_TRUE(out.empty());
}

TEST(EntityQuery, OverlongAndBrokenQueries)
{
    const CEntity root(fixture("patients.xml").c_str(), 0);
    std::vector<CEntity> out;
    // The word patient has 7 characters and the star 1, so 2038 blanks bring the text to exactly
    // 2046. With two blanks in place of the star it has 7 + 2038 + 2 = 2047.
    const std::wstring padding(2046 - 8, L' ');
    const std::wstring fits = L"patient" + padding + L"*";
    ASSERT_EQ(fits.size(), 2046u);
    EXPECT_EQ(root.Query(out, L"%s", L"patient"), 3);
    std::string printed = capturedStdout([&] {
        // Trailing blanks mean nothing in XPath and the short form above finds 3, so the 0 comes
        // from the length alone. Neither form prints anything about it.
        EXPECT_EQ(root.Query(out, L"%s", (L"patient" + padding + L"  ").c_str()), 0);
        EXPECT_EQ(root.Query((L"patient" + padding + L"  ").c_str()).IsValid(), 0);
    });
    EXPECT_EQ(printed, "");
    printed = capturedStdout([&] { EXPECT_EQ(root.Query(out, L"patient[["), 0); });
    // A prefix test, which leaves the wording after the reason open.
    EXPECT_EQ(printed.rfind("A _com_error occured in CEntity::Query_List with query (patient[[). Error Code: 0x80004005, "
                            "Reason: ",
                            0),
              0u)
        << printed;
    // The expression is valid XPath but yields a number and no nodes. The single form reports that
    // just like a broken query.
    printed = capturedStdout([&] { EXPECT_EQ(root.Query(L"count(*)").IsValid(), 0); });
    EXPECT_NE(printed.find("CEntity::Query with query (count(*))"), std::string::npos);
}

TEST(EntityQuery, QueryDocTakesTheFormattedTextAsAFormatAgain)
{
    const std::wstring file = fixture("patients.xml");
    const std::wstring literal = CEntity::QuoteStr(L"50%");
    // QuoteStr has made '50%%'. A first pass puts that into the query, and a second one halves it
    // to '50%', which matches patient 1. Query makes one pass, which does not look inside inserted
    // arguments, so there such a literal has to be part of the format itself.
    EXPECT_EQ(CEntity::QueryDoc(file.c_str(), L"//patient[@studypath = %s]", literal.c_str()).GetAttribute(L"id"),
              L"1");
    const CEntity root(file.c_str(), 0);
    EXPECT_EQ(root.Query(L"//patient[@studypath = %s]", literal.c_str()).IsValid(), 0); // runs '50%%'
    std::vector<CEntity> out;
    EXPECT_EQ(CEntity::QueryDoc(out, file.c_str(), L"//Organ"), 5);
}

TEST(EntityQuery, QueryDocOfMissingAndMalformedFiles)
{
    ScratchFolder dir;
    std::vector<CEntity> out(2);
    std::string printed = capturedStdout([&] {
        EXPECT_EQ(CEntity::QueryDoc(dir.wide(L"/none.xml").c_str(), L"*").IsValid(), 0);
        EXPECT_EQ(CEntity::QueryDoc(out, dir.wide(L"/none.xml").c_str(), L"*"), 0);
    });
    // A missing file passes in silence here, whereas the two-argument Load names it. A malformed
    // file is reported with the same message as there.
    EXPECT_EQ(printed, "");
    EXPECT_TRUE(out.empty());
    const std::wstring bad = dir.write("bad.xml", "<a>");
    printed = capturedStdout([&] { EXPECT_EQ(CEntity::QueryDoc(bad.c_str(), L"*").IsValid(), 0); });
    EXPECT_EQ(printed, "Failed to load " + narrow(bad) + "\n");
}

TEST(EntityQuery, DeleteByQuery)
{
    ScratchFolder dir;
    const std::wstring path = dir.write("p.xml", narrow(std::wstring(L"<r a='1'><c/><c/><d/></r>")));
    CEntity root(path.c_str(), 0);
    // The query matches an attribute, which is not an element: the result is 0 and the attribute
    // stays.
    EXPECT_EQ(root.Delete(L"@a"), 0);
    EXPECT_EQ(root.GetAttribute(L"a"), L"1");
    // This form returns how many elements were removed, here both c, unlike DeleteChildren, whose
    // 1 means success.
    EXPECT_EQ(root.Delete(L"%s", L"c"), 2);
    EXPECT_EQ(root.CountChildElements(), 1);
    // A broken query also returns 0, so only the printed line tells it from a query without
    // matches.
    const std::string printed = capturedStdout([&] { EXPECT_EQ(root.Delete(L"c[["), 0); });
    EXPECT_EQ(printed, "Delete query 'c[[' might be incorrect.\n");
    const CEntity child = root.GetFirstChildEntity();
    // The absolute path leads from the child up to the root. Deleting the root by query removes
    // its file too, as a direct Delete does.
    EXPECT_EQ(CEntity(child).Delete(L"/r"), 1);
    EXPECT_FALSE(std::filesystem::exists(narrow(path)));
}

TEST(EntityQuery, TransformMatchesXsltproc)
{
    const std::wstring src = fixture("patients.xml");
    const std::wstring xsl = fixture("report.xsl");
    const CEntity result = CEntity::Transform(src.c_str(), xsl.c_str());
    ASSERT_EQ(result.IsValid(), 1);
    // The result exists only in memory and keeps neither input's path.
    EXPECT_EQ(result.GetPath(), L"");
    const PeerResult peer = runPeer({"xsltproc", narrow(xsl), narrow(src)});
    ASSERT_EQ(peer.status, 0);
    ScratchFolder dir;
    // The output of xsltproc is read back and both sides are printed by ToString. That compares
    // the trees and not the way the two write them.
    const CEntity theirs = parse(dir.wide(L"/peer.xml"), peer.out);
    EXPECT_EQ(result.ToString(false), theirs.ToString(false));
    EXPECT_EQ(result.GetAttribute(L"count"), L"3");

    // The folder sub does not exist yet; the file form has to create it.
    const std::wstring out = dir.wide(L"/sub/report.xml");
    EXPECT_EQ(CEntity::Transform(src.c_str(), xsl.c_str(), out.c_str()), 1);
    EXPECT_EQ(CEntity(out.c_str(), 0).ToString(false), theirs.ToString(false));
}

TEST(EntityQuery, TransformToAFileWritesWhatXsltprocWrites)
{
    ScratchFolder dir;
    // The CDATA section with < and & and the two non-ASCII letters in UTF-8 make differences in
    // escaping and encoding visible in the output.
    const std::wstring src = dir.write("study.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                                    "<study>\n  <ID>03-07-2013-GYN</ID>\n"
                                                    "  <note><![CDATA[a < b & c]]></note>\n"
                                                    "  <name>Zo\xc3\xab M\xc3\xbcller</name>\n</study>\n");
    const std::string head = "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">";
    // The sheets differ in xsl:output, so comparing bytes shows whether those settings are
    // followed. Some results have no root element and the last one is empty, yet each must return
    // 1 and leave a file.
    const struct {
        const char* label;
        const char* body;
    } sheets[] = {
        {"text", "<xsl:output method=\"text\" encoding=\"UTF-8\"/><xsl:template match=\"/study\">"
                 "<xsl:value-of select=\"ID\"/>;<xsl:value-of select=\"name\"/>&#10;</xsl:template>"},
        {"a copy, not indented", "<xsl:output method=\"xml\" indent=\"no\"/>"
                                 "<xsl:template match=\"/\"><xsl:copy-of select=\".\"/></xsl:template>"},
        {"indented in Latin-1", "<xsl:output method=\"xml\" encoding=\"ISO-8859-1\" standalone=\"yes\" indent=\"yes\"/>"
                                "<xsl:template match=\"/study\"><exam><who><xsl:value-of select=\"name\"/></who>"
                                "<note><xsl:value-of select=\"note\"/></note></exam></xsl:template>"},
        {"html", "<xsl:output method=\"html\"/><xsl:template match=\"/study\"><html><body><p>"
                 "<xsl:value-of select=\"name\"/></p><br/></body></html></xsl:template>"},
        {"xml without a root element", "<xsl:output method=\"xml\" omit-xml-declaration=\"yes\"/>"
                                       "<xsl:template match=\"/\">ID <xsl:value-of select=\"study/ID\"/></xsl:template>"},
        {"nothing", "<xsl:output method=\"text\"/><xsl:template match=\"/\"/>"},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.label);
        const std::wstring xsl = dir.write("sheet.xsl", head + sheet.body + "</xsl:stylesheet>");
        const PeerResult peer = runPeer({"xsltproc", narrow(xsl), narrow(src)});
        ASSERT_EQ(peer.status, 0);
        const std::wstring out = dir.wide(L"/copies/copy.out");
        EXPECT_EQ(CEntity::Transform(src.c_str(), xsl.c_str(), out.c_str()), 1);
        EXPECT_EQ(readFile(out), peer.out);
        // Written whole under its own name: nothing else is left beside it.
        std::size_t files = 0;
        // With an error code a missing folder gives an empty range, so the count of 0 fails the
        // check below and no exception ends the test.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "copies", error))
            files += entry.is_regular_file() ? 1 : 0;
        EXPECT_EQ(files, 1u);
        // A file left from one sheet would let the next pass the file count without having written
        // anything.
        std::filesystem::remove(narrow(out), error);
    }
}

TEST(EntityQuery, TransformFailures)
{
    ScratchFolder dir;
    std::string printed = capturedStdout([&] {
        EXPECT_EQ(CEntity::Transform(fixture("patients.xml").c_str(), dir.wide(L"/none.xsl").c_str()).IsValid(), 0);
        EXPECT_EQ(CEntity::Transform(fixture("patients.xml").c_str(), dir.wide(L"/none.xsl").c_str(),
                                     dir.wide(L"/o.xml").c_str()),
                  0);
    });
    // With a missing stylesheet both forms stay silent, and the empty entity or the 0 is the only
    // sign.
    EXPECT_EQ(printed, "");
    // A stylesheet may not write files.
    const std::wstring copy = dir.wide(L"/writes-file.xsl");
    // The stylesheet runs from a copy, so a file written beside it would land in the scratch
    // folder, where the checks below look.
    std::filesystem::copy_file(narrow(fixture("writes-file.xsl")), narrow(copy));
    printed = capturedStdout([&] {
        EXPECT_EQ(CEntity::Transform(fixture("patients.xml").c_str(), copy.c_str()).IsValid(), 0);
        EXPECT_EQ(CEntity::Transform(fixture("patients.xml").c_str(), copy.c_str(), dir.wide(L"/o.xml").c_str()), 0);
    });
    EXPECT_NE(printed.find("A _com_error occured in CEntity::Transform with src ("), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "written.xml"));
    // The refused run must not leave its own output file behind either.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "o.xml"));
}

TEST(EntityQuery, ValidateMatchesXmllint)
{
    const std::wstring schema = fixture("study.xsd");
    for (const char* name : {"study-valid.xml", "study-invalid.xml", "study-missing-id.xml"}) {
        const std::wstring file = fixture(name);
        std::wstring reason;
        int result = -1;
        const std::string printed = capturedStdout([&] { result = CEntity::Validate(file.c_str(), schema.c_str(), reason); });
        const PeerResult peer = runPeer({"xmllint", "--noout", "--schema", narrow(schema), narrow(file)});
        // Compares the verdicts alone; the tool's wording is not held against the reason text.
        EXPECT_EQ(result == 1, peer.status == 0) << name;
        // The reason is empty exactly when the file is valid, so either one tells the result.
        EXPECT_EQ(reason.empty(), result == 1) << name;
        if (result == 0) {
            EXPECT_EQ(printed, "Validate failed reason: " + narrow(reason) + "\n");
        }
    }
}

TEST(EntityQuery, ValidateFailures)
{
    ScratchFolder dir;
    std::wstring reason;
    EXPECT_EQ(CEntity::Validate(fixture("study-valid.xml").c_str(), dir.wide(L"/none.xsd").c_str(), reason), 0);
    // A schema that cannot be found also ends in 0, and this prefix sets it apart from a file that
    // breaks the schema's rules.
    EXPECT_EQ(reason.rfind(L"COM Error: ", 0), 0u);
    // The member form validates the file as last saved, not the edits.
    const std::wstring path = dir.wide(L"/s.xml");
    std::filesystem::copy_file(narrow(fixture("study-valid.xml")), narrow(path));
    CEntity study(path.c_str(), 0);
    study.SetValue(L"count", L"many");
    EXPECT_EQ(study.Validate(fixture("study.xsd").c_str(), reason), 1);
    // Saving brings the edit into the file, and the same validation now fails with a reason that
    // names count.
    EXPECT_EQ(study.Save(), 1);
    capturedStdout([&] { EXPECT_EQ(study.Validate(fixture("study.xsd").c_str(), reason), 0); });
    EXPECT_NE(reason.find(L"count"), std::wstring::npos);
    // An empty entity has no saved file to validate, so the answer is 0.
    EXPECT_EQ(CEntity().Validate(fixture("study.xsd").c_str(), reason), 0);
}
