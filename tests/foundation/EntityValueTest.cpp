#include "EntityTestSupport.h"
#include "platform/CapturedStdout.h"
#include "platform/ScratchFolder.h"

#include "foundation/CEntity.h"

#include <gtest/gtest.h>

#include <climits>

using namespace entitytest;

namespace {

CEntity fromText(const ScratchFolder& dir, const std::string& text)
{
    return parse(dir.wide(L"/doc.xml"), text);
}

} // namespace

TEST(EntityValue, AttributeDefaultsAndTypedReads)
{
    ScratchFolder dir;
    const CEntity e = fromText(dir, "<e empty='' five='5' abc='abc' d=' -2.5e1x' big='4294967295'/>");
    const struct {
        const wchar_t* name;
        const wchar_t* text;
        int number;
        double real;
    } cases[] = {
        {L"missing", L"d", 7, 1.5}, {L"empty", L"", 7, 1.5},          {L"five", L"5", 5, 5.0},
        {L"abc", L"abc", 0, 0.0},   {L"d", L" -2.5e1x", -2, -25.0}, {L"big", L"4294967295", -1, 4294967295.0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(e.GetAttribute(c.name, L"d"), c.text) << narrow(c.name);
        EXPECT_EQ(e.GetAttributeInt(c.name, 7), c.number) << narrow(c.name);
        EXPECT_DOUBLE_EQ(e.GetAttributeDouble(c.name, 1.5), c.real) << narrow(c.name);
    }
    EXPECT_EQ(CEntity().GetAttribute(L"x", L"d"), L"d");
    EXPECT_EQ(CEntity().GetAttributeInt(L"x", 3), 3);
}

TEST(EntityValue, IntegersAreWrittenInDecimalUnsignedNeverNegative)
{
    const CEntity e(L"e");
    EXPECT_EQ(e.SetAttribute(L"i", 12), 1);
    EXPECT_EQ(e.SetAttribute(L"n", -12), 1);
    EXPECT_EQ(e.SetAttribute(L"u", UINT_MAX), 1);
    EXPECT_EQ(e.SetAttribute(L"h", 2147483648u), 1);
    EXPECT_EQ(e.SetAttribute(L"l", static_cast<unsigned long>(UINT_MAX)), 1);
    EXPECT_EQ(e.SetAttribute(L"r", 2.5), 1);
    EXPECT_EQ(e.SetAttribute(L"s", std::wstring(L"x<&\"")), 1);
    EXPECT_EQ(e.ToString(false),
              L"<e i=\"12\" n=\"-12\" u=\"4294967295\" h=\"2147483648\" l=\"4294967295\" r=\"2.5\" s=\"x&lt;&amp;&quot;\"/>");
    // Read back through the integer reader, an unsigned value keeps its bit pattern.
    EXPECT_EQ(static_cast<unsigned>(e.GetAttributeInt(L"u", 0)), UINT_MAX);
    EXPECT_EQ(static_cast<unsigned>(e.GetAttributeInt(L"h", 0)), 2147483648u);
}

TEST(EntityValue, DoublesWithGivenDecimals)
{
    const CEntity e(L"e");
    EXPECT_EQ(e.SetAttributeDouble(L"a", 3.14159, 2), 1);
    EXPECT_EQ(e.SetAttributeDouble(L"b", 3.14159, -1), 1);
    EXPECT_EQ(e.SetAttributeDouble(L"c", 3.14159, -2), 1);
    EXPECT_EQ(e.SetAttributeDouble(L"d", 2.5, 0), 1);
    EXPECT_EQ(e.GetAttribute(L"a"), L"3.14");
    EXPECT_EQ(e.GetAttribute(L"b"), L"3.141590");
    EXPECT_EQ(e.GetAttribute(L"c", L"x"), L"");
    EXPECT_EQ(e.GetAttribute(L"d"), L"2");
}

TEST(EntityValue, SettersOnAnEmptyEntityReportTheNullPointer)
{
    CEntity empty;
    std::string printed = capturedStdout([&] { EXPECT_EQ(empty.SetAttribute(L"a", 1), 0); });
    EXPECT_EQ(printed, "A _com_error occured in CEntity::SetAttribute with tag (a). Error Code: 0x80004003, Reason: "
                       "Invalid pointer");
    printed = capturedStdout([&] { EXPECT_EQ(empty.SetAttributeDouble(L"a", 1.0, 2), 0); });
    EXPECT_EQ(printed, "A _com_error occured in CEntity::SetAttributeDouble with tag (a).  Error Code: -2147467261\n");
    printed = capturedStdout([&] { EXPECT_EQ(empty.SetValue(L"a", L"x"), 0); });
    EXPECT_NE(printed.find("CEntity::SetValue with tag (a)"), std::string::npos);
    printed = capturedStdout([&] { EXPECT_EQ(empty.SetValue(L"a", L""), 1); });
    EXPECT_EQ(printed, "");
    printed = capturedStdout([&] { EXPECT_EQ(CEntity(L"e").SetAttribute(L"bad name", 1), 0); });
    EXPECT_NE(printed.find("CEntity::SetAttribute with tag (bad name)"), std::string::npos);
}

TEST(EntityValue, AttributeMaps)
{
    ScratchFolder dir;
    const CEntity e = fromText(dir, "<e xmlns='urn:x' b='2' a='1'/>");
    CEntity::AttributeMap all;
    EXPECT_EQ(e.GetAttributes(all, true), 3);
    EXPECT_EQ(all[L"xmlns"], L"urn:x");
    CEntity::AttributeMap some{{L"a", L"old"}, {L"zz", L"old"}};
    EXPECT_EQ(e.GetAttributes(some, false), 2);
    EXPECT_EQ(some[L"a"], L"1");
    EXPECT_EQ(some[L"zz"], L"");
    const CEntity target(L"t");
    target.SetAttributes(all);
    EXPECT_EQ(target.ToString(false), L"<t a=\"1\" b=\"2\"/>");
    target.RemoveAttributes({{L"a", L""}});
    EXPECT_EQ(target.ToString(false), L"<t b=\"2\"/>");
    EXPECT_EQ(target.RemoveAttribute(L"b"), 0);
    EXPECT_EQ(target.RemoveAttribute(L"b"), 1);
}

TEST(EntityValue, ChildrenAttributeReachesChainsOfTheTag)
{
    ScratchFolder dir;
    const CEntity list = fromText(dir, "<list><item><item/><other><item/></other></item><x><item/></x></list>");
    EXPECT_EQ(list.SetChildrenAttribute(L"on", 1, L"item"), 2);
    EXPECT_EQ(list.ToString(false),
              L"<list><item on=\"1\"><item on=\"1\"/><other><item/></other></item><x><item/></x></list>");
    EXPECT_EQ(list.SetChildrenAttribute(L"all", L"y", nullptr), 6);
    EXPECT_EQ(list.GetAttribute(L"all", L"none"), L"none");
    EXPECT_EQ(list.SetChildrenAttributeDouble(L"v", 1.0 / 3, L"x", 3), 1);
    EXPECT_EQ(list.Query(L"x").GetAttribute(L"v"), L"0.333");
}

TEST(EntityValue, TextAndCdata)
{
    ScratchFolder dir;
    CEntity e = fromText(dir, "<e><c>x</c>tail</e>");
    EXPECT_EQ(e.SetText(L"new"), 0);
    EXPECT_EQ(e.ToString(false), L"<e><c>x</c>tail</e>");
    EXPECT_EQ(e.GetText(), L"xtail");
    CEntity c = e.GetFirstChildEntity();
    EXPECT_EQ(c.SetText(L"a<b"), 1);
    EXPECT_EQ(c.ToString(false), L"<c>a&lt;b</c>");
    EXPECT_EQ(e.SetCDATAValue(L"code", L"1 < 2"), 1);
    EXPECT_EQ(e.SetCDATAValue(L"code", L"3 > 2"), 1); // replaces the earlier one
    EXPECT_EQ(e.CountChildElements(), 2);
    EXPECT_EQ(e.GetValueEntity(L"code", false).GetCDATAValue(L"none"), L"3 > 2");
    EXPECT_EQ(e.GetCDATAValue(L"none"), L"none");
    EXPECT_EQ(c.SetCDATAValue(L"", L"raw"), 1);
    EXPECT_EQ(c.GetCDATAValue(), L"raw");
    EXPECT_EQ(c.GetText(), L"a<braw");
}

TEST(EntityValue, ChildValues)
{
    ScratchFolder dir;
    CEntity e = fromText(dir, "<e><Name/><n unit='cm'>42</n><d>2.5</d><w>abc</w></e>");
    EXPECT_EQ(e.GetValueString(L"Name", L"def"), L"");
    EXPECT_EQ(e.GetValueString(L"Missing", L"def"), L"def");
    EXPECT_EQ(e.GetValueInt(L"n", 7), 42);
    EXPECT_EQ(e.GetValueInt(L"w", 7), 0);
    EXPECT_EQ(e.GetValueInt(L"Name", 7), 7);
    EXPECT_DOUBLE_EQ(e.GetValueDouble(L"d", 0), 2.5);
    EXPECT_EQ(e.SetValue(L"zero", 0), 1);
    EXPECT_EQ(e.GetValueString(L"zero"), L"0");
    EXPECT_EQ(e.SetValue(L"n", L"43"), 1);
    EXPECT_EQ(e.GetValueInt(L"n", 0), 43);
    EXPECT_EQ(e.SetValue(L"n/@unit", L"mm"), 1); // a query that selects an attribute sets it
    EXPECT_EQ(e.Query(L"n").GetAttribute(L"unit"), L"mm");
    EXPECT_EQ(e.SetValue(L"w", CEntityValue()), 1);
    EXPECT_EQ(e.GetValueEntity(L"w", false).IsValid(), 0);
    const CEntity made = e.GetValueEntity(L"made", true);
    EXPECT_TRUE(made.GetParent().IsSame(e));
}

TEST(EntityValue, SetValueReplacesAChildTreeSafely)
{
    ScratchFolder dir;
    CEntity e = fromText(dir, "<e><box><inner/></box></e>");
    const CEntity inner = e.Query(L"box/inner");
    EXPECT_EQ(e.SetValue(L"box", L"flat"), 1);
    EXPECT_EQ(e.ToString(false), L"<e><box>flat</box></e>");
    EXPECT_EQ(inner.GetNodeName(), L"inner"); // held, detached, freed later
    EXPECT_EQ(inner.GetParent().IsValid(), 0);
}

TEST(EntityValue, DateTimeChildren)
{
    CEntity e(L"study");
    const COleDateTime when(2010, 3, 14, 15, 9, 26);
    EXPECT_EQ(e.SetValueDateTime(L"date", when, 1, 0, 0), 1);
    EXPECT_EQ(e.GetValueEntity(L"date", false).ToString(false), L"<date day=\"14\" month=\"3\" year=\"2010\"/>");
    COleDateTime read = e.GetValueDateTime(L"date");
    EXPECT_EQ(read.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(read.GetHour(), 0);
    EXPECT_EQ(read.GetDay(), 14);
    EXPECT_EQ(e.SetValueDateTime(L"date", when, 0, 1, 0), 1);
    EXPECT_EQ(e.GetValueDateTime(L"date").GetSecond(), 26);

    const COleDateTime bad(2010, 2, 30, 0, 0, 0);
    EXPECT_EQ(e.SetValueDateTime(L"date", bad, 1, 1, 0), 0);
    EXPECT_EQ(e.GetValueEntity(L"date", false).IsValid(), 1);
    EXPECT_EQ(e.SetValueDateTime(L"date", bad, 1, 1, 1), 1);
    EXPECT_EQ(e.GetValueEntity(L"date", false).IsValid(), 0);
    e.SetValueDateTime(L"date", when, 1, 1, 0);
    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    EXPECT_EQ(e.SetValueDateTime(L"date", none, 1, 1, 0), 1);
    EXPECT_EQ(e.GetValueEntity(L"date", false).IsValid(), 0);
    EXPECT_EQ(e.GetValueDateTime(L"date").GetStatus(), COleDateTime::null);
}

TEST(EntityValue, DateTimeReadRules)
{
    ScratchFolder dir;
    const CEntity e = fromText(dir, "<s><a day='30' month='2' year='2010'/><b hour='10' minute='5' second='0'/>"
                                    "<c/><d day='1' year='2010'/></s>");
    EXPECT_EQ(e.GetValueDateTime(L"a").GetStatus(), COleDateTime::invalid);
    const COleDateTime b = e.GetValueDateTime(L"b");
    ASSERT_EQ(b.GetStatus(), COleDateTime::valid);
    EXPECT_EQ(b.GetYear(), 1899);
    EXPECT_EQ(b.GetMonth(), 12);
    EXPECT_EQ(b.GetDay(), 30);
    EXPECT_EQ(b.GetMinute(), 5);
    EXPECT_EQ(e.GetValueDateTime(L"c").GetStatus(), COleDateTime::null);
    EXPECT_EQ(e.GetValueDateTime(L"d").GetStatus(), COleDateTime::invalid);
}

TEST(EntityValue, OlderDateTimeTextIsConverted)
{
    ScratchFolder dir;
    CEntity e = fromText(dir, "<s><when>3/14/2010 3:09:26 PM</when><day>12/31/1999</day><bad>soon</bad></s>");
    COleDateTime read;
    const std::string printed = capturedStdout([&] { read = e.GetValueDateTime(L"when"); });
    EXPECT_EQ(printed, "Detected date/time in older format: tag = when. Converting to new format.\n  " +
                           narrow(dir.wide(L"/doc.xml")) + " [3/14/2010 3:09:26 PM --> 3/14/2010]");
    EXPECT_EQ(read.GetHour(), 15);
    EXPECT_EQ(e.GetValueEntity(L"when", false).ToString(false),
              L"<when day=\"14\" month=\"3\" year=\"2010\" hour=\"15\" minute=\"9\" second=\"26\"/>");
    EXPECT_EQ(capturedStdout([&] { e.GetValueDateTime(L"when"); }), "");
    capturedStdout([&] { read = e.GetValueDateTime(L"day"); });
    EXPECT_EQ(e.GetValueEntity(L"day", false).ToString(false), L"<day day=\"31\" month=\"12\" year=\"1999\"/>");
    EXPECT_EQ(capturedStdout([&] { read = e.GetValueDateTime(L"bad"); }), "");
    EXPECT_EQ(read.GetStatus(), COleDateTime::null);
    EXPECT_EQ(e.GetValueString(L"bad"), L"soon");
}

TEST(EntityValue, OlderDateTimeWithDisagreeingIdIsExchanged)
{
    ScratchFolder dir;
    // The record's ID says month 4, day 3; the reference time says 3 April, so
    // the text's 3/4 (March 4) was written day first.
    CEntity study = fromText(dir, "<study><ID>04-03-77</ID><time>3/3/2010</time><exam><when>3/4/2010 10:00</when>"
                                  "</exam></study>");
    CEntity exam = study.Query(L"exam");
    capturedStdout([&] { exam.GetValueDateTime(L"when"); });
    EXPECT_EQ(exam.GetValueEntity(L"when", false).ToString(false), L"<when day=\"3\" month=\"4\" year=\"2010\"/>");
}

TEST(EntityValue, CdataHoldingItsOwnEndMarkerReadsBackWhole)
{
    ScratchFolder dir;
    CEntity e = fromText(dir, "<e/>");
    ASSERT_EQ(e.SetCDATAValue(L"code", L"a]]>b"), 1);
    CEntity again = fromText(dir, platform::toUtf8(e.ToString(false)));
    EXPECT_EQ(again.GetValueEntity(L"code", false).GetCDATAValue(L"none"), L"a]]>b");
}
