/*
 * Checks the XML that the measurement section writes for a report. Each test fills the rig's row
 * lists and state through the probe and picks the application with appId(). It then calls write(),
 * mostly through query(), which runs OutputMmts again and reads the saved file back by XPath. A
 * change of application, mode or fetus between two queries therefore shows in the next one. The
 * multi-line test reads the raw bytes instead, because an XML reader would hide what it looks for.
 */
#include "MeasurementControlRig.h"
#include "ReportFileRig.h"

#include "foundation/kvzXMLFile.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// The section's output written into a file of its own, read back by XPath.
struct OutputRig : MeasurementControlRig {
    // Builds a new document on each call and saves it to the same path, so a result of an earlier
    // state is not mixed into a later query. The checks here are EXPECTs, so after a failed save
    // the test still goes on to read the path.
    std::filesystem::path write()
    {
        kvzXMLFile output;
        EXPECT_TRUE(output.newDocument(L"report_output", false));
        kvzXMLNode mmts = output.getRootElement().createElement(L"mmts", nullptr);
        control.OutputMmts(mmts);
        const auto path = folder.path() / "report_output.xml";
        EXPECT_TRUE(output.save(path.wstring().c_str()));
        return path;
    }
    std::string query(const std::string& xpath) { return ReportFileRig::xpath(write(), xpath); }
    // A member, not a local of write(), so that the file is still there when the caller reads the
    // returned path.
    ScratchFolder folder;
};

} // namespace

TEST(MeasurementOutput, TheGeneralApplicationWritesOnlyItsExamType)
{
    OutputRig r;
    r.add(L"Abdomen", L"ABD_KIDNEY", 10);
    r.fileStack();
    // The row is put into the output list on purpose. With application 6 it must still stay out,
    // so the count of 1 below is exam_type alone.
    r.probe.orderedOutput() = r.probe.rows();
    r.probe.appId() = 6;
    EXPECT_EQ(r.query("count(/report_output/mmts/*)"), "1");
    EXPECT_EQ(r.query("string(/report_output/mmts/exam_type)"), "General");
    // Another application lists its rows.
    r.probe.appId() = 3;
    EXPECT_EQ(r.query("count(/report_output/mmts/gen_mmts/gen_mmt)"), "1");
    EXPECT_EQ(r.query("string(/report_output/mmts/gen_mmts/gen_mmt/PackageName)"), "Abdomen");
}

TEST(MeasurementOutput, AVascularReportWithoutRatioControlsWritesEmptyRatios)
{
    OutputRig r;
    r.probe.appId() = 4;
    // Mode 0 writes the simple list and mode 1 the detailed one. The list element has another name
    // in each, but both hold the same two ratios.
    for (int mode : {0, 1}) {
        r.probe.generateMode() = mode;
        const std::string list = mode ? "vascular_mmts" : "vascular_mmts_simple";
        const std::string ratio = "/report_output/mmts/" + list + "/vascular_ratio";
        EXPECT_EQ(r.query("count(" + ratio + ")"), "2") << mode;
        EXPECT_EQ(r.query("string(" + ratio + "[2]/name1)"), "Rt ICA/CCA PS");
        // The count is needed beside the text: XPath's string() also gives "" for an element that
        // is missing.
        EXPECT_EQ(r.query("count(" + ratio + "[2]/value1)"), "1");
        EXPECT_EQ(r.query("string(" + ratio + "[2]/value1)"), "");
        EXPECT_EQ(r.query("string(" + ratio + "[1]/name2)"), "Lt ICA/CCA ED");
    }
}

TEST(MeasurementOutput, TheSecondOfTwoFetusesAndAnOddRatioListEndingBlank)
{
    OutputRig r;
    r.probe.appId() = 5;
    ASSERT_TRUE(r.collection.SetFetusCount(2));
    // The index starts at 0 and the output at 1, so index 1 is written as "2" and as letter B.
    r.collection.SetCurrentFetus(1);
    r.probe.addCalculation(r.calculation(L"OB_HCAC_RATIO"), nullptr, L"Fetal", r.probe.obCalcRows(), 1);
    const std::string info = "/report_output/mmts/ob_info/";
    EXPECT_EQ(r.query("string(" + info + "fetus)"), "2");
    EXPECT_EQ(r.query("string(" + info + "fetus_info)"), "Fetus B/B");
    EXPECT_EQ(r.query("count(" + info + "ga_derived_from)"), "1");

    const std::string ratio = "/report_output/mmts/ob_ratios/ratio";
    EXPECT_EQ(r.query("count(" + ratio + ")"), "1");
    EXPECT_EQ(r.query("string(" + ratio + "/PackageName1)"), "Fetal");
    // Ratios are written in pairs. With one ratio the second half has no partner, yet its 22
    // elements must appear, empty and in this order.
    const char* const blank[] = {"PackageName2", "ToolName2", "Fetus2", "Author2", "ExamType2", "IsOB2",
                                 "IsCalc2", "ShowPackageHeading2", "Name2", "CommonTitle2", "ShowHeading2",
                                 "Value2", "Method2", "AUA2", "Age2", "Range2", "m12", "m22", "m32", "m42",
                                 "m52", "m62"};
    // Counts the elements of the first half. XPath positions start at 1, so with an offset of 20,
    // for example, PackageName2 is the element at 21 and the last blank is at 42.
    const std::string firstBlank = "count(" + ratio + "/PackageName2/preceding-sibling::*)";
    const int offset = std::stoi(r.query(firstBlank));
    for (int i = 0; i < 22; ++i) {
        EXPECT_EQ(r.query("name(" + ratio + "/*[" + std::to_string(offset + i + 1) + "])"), blank[i]) << i;
        EXPECT_EQ(r.query("string(" + ratio + "/*[" + std::to_string(offset + i + 1) + "])"), "") << i;
    }
    // Shows that nothing follows the last blank element.
    EXPECT_EQ(r.query("count(" + ratio + "/*)"), std::to_string(offset + 22));

    // The first of one fetus.
    ASSERT_TRUE(r.collection.SetFetusCount(1));
    r.collection.SetCurrentFetus(0);
    EXPECT_EQ(r.query("string(" + info + "fetus_info)"), "Fetus A/A");
    EXPECT_EQ(r.query("string(" + info + "fetus)"), "1");
}

TEST(MeasurementOutput, AMultiLineFieldKeepsItsLineBreaks)
{
    OutputRig r;
    r.probe.appId() = 5;
    // The text sits in a control on a report page, so the section is given the report that owns
    // the page.
    r.probe.report() = &r.rig.report;
    r.rig.page->AddEdit(1, CRect(0, 0, 300, 60), L"seen 12 May\nagain 19 May", L"[DOC]", L"", 0, 0, 0, 1, 0,
                        kPrintVisible);
    // Read as raw bytes, in binary mode: XPath would resolve the character reference and text mode
    // may change line ends. The carriage return must be written as a reference because XML parsers
    // turn a literal CR LF into a plain LF.
    std::ifstream in(r.write(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(bytes.find("<doc>seen 12 May&#xD;\nagain 19 May</doc>"), std::string::npos) << bytes;
}

TEST(MeasurementOutput, CardiacRowsInTheDetailedOrSimpleLayout)
{
    OutputRig r;
    r.add(L"Abdomen", L"ABD_KIDNEY", 10);
    r.fileStack();
    MmtCtrlInfo* row = r.probe.rows().front();
    r.probe.appId() = 7;
    // No page is generated here, so both lists are filled by hand, one for each layout. The pair
    // has no second row, which is what makes the blank half below.
    r.probe.orderedOutput() = {row};
    r.probe.pairedOutput() = {{row, nullptr}};
    const std::string root = "/report_output/mmts/";
    r.probe.generateMode() = 1;
    EXPECT_EQ(r.query("count(" + root + "cardiac_info/BSA)"), "1");
    EXPECT_EQ(r.query("count(" + root + "cardiac_info/*)"), "3");
    EXPECT_EQ(r.query("count(" + root + "cardiac_mmts/cardiac_mmt)"), "1");
    EXPECT_EQ(r.query("count(" + root + "cardiac_mmts_simple)"), "0");

    r.probe.generateMode() = 0;
    const std::string pair = root + "cardiac_mmts_simple/cardiac_mmt_simple";
    EXPECT_EQ(r.query("count(" + pair + ")"), "1");
    EXPECT_EQ(r.query("string(" + pair + "/PackageName1)"), "Abdomen");
    // The missing second row: the simple elements, empty, in their order.
    const char* const blank[] = {"CommonTitle2", "PackageName2", "ToolName2", "ExamType2",
                                 "IsOB2",        "IsCalc2",      "Name2",     "Value2"};
    const int offset = std::stoi(r.query("count(" + pair + "/CommonTitle2/preceding-sibling::*)"));
    // The eight blank elements must be the last ones of the pair.
    EXPECT_EQ(r.query("count(" + pair + "/*)"), std::to_string(offset + 8));
    for (int i = 0; i < 8; ++i) {
        const std::string at = pair + "/*[" + std::to_string(offset + i + 1) + "]";
        EXPECT_EQ(r.query("name(" + at + ")"), blank[i]) << i;
        EXPECT_EQ(r.query("string(" + at + ")"), "") << i;
    }
}
