/*
 * Checks the spreadsheet files that TableWorkbooks writes for shoot, sequence and focus tables.
 * Each test fills a table or list, writes it into a ScratchFolder, reads the bytes back and looks
 * for the expected XML, while xmllint judges whether the whole file is well formed. The expected
 * text is built with plain newlines by small helpers that mirror the writer's indentation, and
 * passes through crlf just before the comparison. A change to spacing, column order or number
 * format in the writer therefore has to be repeated in these helpers.
 */
#include "FocusRecord.h"

#include "platform/ScratchFolder.h"
#include "seqbuild/TableWorkbooks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace {

// Binary mode keeps the \r\n pairs as they are on disk, which the crlf comparisons depend on. A
// file that cannot be opened gives an empty string, so a missing workbook shows up as a failed
// text comparison.
std::string readAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The exit status of xmllint --noout on path; -1 when it cannot be run.
int xmllint(const std::filesystem::path& path)
{
    // Keeps the path text alive, because argv holds a bare pointer into it until the spawn has
    // returned.
    const std::string file = path.string();
    char* argv[] = {const_cast<char*>("xmllint"), const_cast<char*>("--noout"), const_cast<char*>(file.c_str()),
                    nullptr};
    pid_t pid = 0;
    // The spawnp form looks xmllint up in PATH and returns an error number instead of setting
    // errno, hence the test against 0.
    if (posix_spawnp(&pid, "xmllint", nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    // Waits for the child to end, so status is filled in and no zombie process stays behind.
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and is reported as -1, the same as a failed
    // start. Either way a test expecting 0 fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Puts a \r before each \n, so "a\nb" becomes "a\r\nb". The input must still have bare newlines:
// text that already holds \r\n would come out with two \r.
std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

const char kFrameStart[] = "<?xml version=\"1.0\"?>\n"
                           "<ss:Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
                           "<ss:Styles>\n"
                           "   <ss:Style ss:ID=\"sMultiLine\">\n"
                           "       <ss:Alignment ss:Vertical=\"Bottom\" ss:WrapText=\"1\"/>\n"
                           "   </ss:Style>\n"
                           "</ss:Styles>\n";

// The text goes in unescaped, so callers write a line break inside a heading as &#10; themselves.
std::string heading(const char* text)
{
    return std::string("               <ss:Cell ss:StyleID=\"sMultiLine\">\n"
                       "                   <ss:Data ss:Type=\"String\">")
           + text + "</ss:Data>\n               </ss:Cell>\n";
}

// The value is placed as given: callers pass markup already escaped and numbers already formatted
// the way the writer prints them, such as 10.500000 for a fractional field.
std::string cell(const char* type, const std::string& text)
{
    return std::string("               <ss:Cell>\n                   <ss:Data ss:Type=\"") + type + "\">" + text
           + "</ss:Data>\n               </ss:Cell>\n";
}

TEST(TableWorkbookTest, EmptyShootAndSequenceListsHaveTheHeadingRowOnly)
{
    ScratchFolder scratch;
    const auto shootPath = scratch.path() / "shoots.xml";
    EXPECT_EQ(TableWorkbooks::writeShootWorkbook(shootPath.string(), {}), 0);
    // The whole file is compared here, so this test pins the frame, the worksheet name, the
    // fifteen headings and their order byte for byte. The later tests search for single rows and
    // cells.
    std::string expected = kFrameStart;
    expected += "   <ss:Worksheet ss:Name=\"Shoot Table\">\n       <ss:Table>\n           <ss:Row>\n";
    for (const char* h : {"SHOOT&#10;TABLE&#10;txID", "index", "BEAM'S&#10;CENTRE&#10;element", "FOCUS&#10;distance",
                          "BEAM&#10;STEERING&#10;angle", "halfApt", "vsound", "TRANSMITT&#10;freq",
                          "PULSE&#10;shape", "flatten", "timeTill&#10;Center&#10;Aperture", "shoot&#10;size",
                          "LINE&#10;type", "address", "Mask"})
        expected += heading(h);
    expected += "           </ss:Row>\n       </ss:Table>\n   </ss:Worksheet>\n</ss:Workbook>\n";
    EXPECT_EQ(readAll(shootPath), crlf(expected));
    EXPECT_EQ(xmllint(shootPath), 0);

    const auto sequencePath = scratch.path() / "sequence.xml";
    TableWorkbooks::writeSequenceWorkbook(sequencePath.string(), {});
    const std::string sequence = readAll(sequencePath);
    // The first and the last match lie at the same offset, so no second row is opened after the
    // heading row.
    EXPECT_EQ(sequence.find(crlf("<ss:Row>\n")), sequence.rfind(crlf("<ss:Row>\n")));
    EXPECT_NE(sequence.find(crlf(heading("channel&#10;Mask"))), std::string::npos);
    EXPECT_EQ(xmllint(sequencePath), 0);

    // The folder "no" was not created, and the result is still 0. The return value alone thus does
    // not show that a file was written, which is why the other checks read it back.
    EXPECT_EQ(TableWorkbooks::writeShootWorkbook((scratch.path() / "no" / "such.xml").string(), {}), 0);
}

TEST(TableWorkbookTest, ShootRowsCarryTheDescriptionWithMarkupEscaped)
{
    const KvzProbe probe = linearProbe();
    ShootTable table(&probe, 2);
    Shoot::shootInfo d;
    d.index = ShootTable::createIndex(2, ltPlaneWave, 0, 0, 0);
    d.centreElement = 10.5;
    d.halfApt = 4;
    d.txFreq = 5000000;
    d.pulseShape = "+<&-";
    d.elementMask.fill(0);
    // Elements 31 and 32 sit on either side of a word boundary. Element 0 is the top bit of the
    // first 32-bit word, so 31 becomes its lowest bit (00000001) and 32 the top bit of the second
    // word (80000000).
    d.elementMask[31] = 1;
    d.elementMask[32] = 1;
    // The blank line takes position 0, so the described shoot is number 1. That is the first cell
    // of the expected row and the argument of getShoot below.
    table.addBlankLine();
    table.add(d, false);
    ScratchFolder scratch;
    const auto path = scratch.path() / "shoots.xml";
    EXPECT_EQ(TableWorkbooks::writeShootWorkbook(path.string(), table.getShoots()), 0);
    EXPECT_EQ(xmllint(path), 0);
    const std::string text = readAll(path);
    std::string row = "           <ss:Row>\n";
    row += cell("Number", "1") + cell("Number", std::to_string(0x26000)) + cell("Number", "10.500000");
    // In heading order: focus distance, steering angle, halfApt, vsound and transmit frequency.
    // The test sets neither the two zeros nor 1540, so they also pin the defaults.
    for (const char* v : {"0", "0", "4", "1540", "5000000"})
        row += cell("Number", v);
    // The pulse shape "+<&-" holds two characters that XML reserves. Written raw they would break
    // the file for xmllint; escaped they read +&lt;&amp;-.
    row += cell("String", "+&lt;&amp;-") + cell("Number", "0");
    // Taken from the table instead of a literal, since the time is worked out there and this test
    // is about how it is printed.
    row += cell("Number", std::to_string(table.getShoot(1)->getTimeTillCenterAperture()));
    row += cell("Number", "78") + cell("String", "Unknown") + cell("Number", "36");
    row += cell("String", "00000001 80000000 00000000 00000000 ");
    row += "           </ss:Row>\n";
    EXPECT_NE(text.find(crlf(row)), std::string::npos) << text;
    EXPECT_NE(text.find(crlf(cell("String", "Blank"))), std::string::npos);
}

TEST(TableWorkbookTest, SequenceRowsWriteEveryFieldAndTheChannelMask)
{
    SeqRLPrms r;
    r.rxId = 3;
    r.txId = 4;
    r.lineType = ltColor;
    r.dizeMuxDelay = 99;
    // A value that occurs nowhere else in the file, so the search at the end can prove that
    // repeatShoot gets no cell.
    r.repeatShoot = 12345;
    r.channelMask[0] = 65535;
    r.channelMask[1] = 0;
    ScratchFolder scratch;
    const auto path = scratch.path() / "sequence.xml";
    TableWorkbooks::writeSequenceWorkbook(path.string(), {r});
    EXPECT_EQ(xmllint(path), 0);
    const std::string text = readAll(path);
    std::string row = "           <ss:Row>\n" + cell("Number", "3") + cell("Number", "4");
    // Fields left at their defaults print as 0: five between txId and the line type, then 21 up to
    // dizeMuxDelay. Adding or moving a column changes these counts.
    for (int i = 0; i < 5; ++i)
        row += cell("Number", "0");
    row += cell("String", "Color");
    for (int i = 0; i < 21; ++i)
        row += cell("Number", "0");
    // The two mask words are printed as eight hex digits each, 65535 giving 0000FFFF. Unlike the
    // shoot mask, no space follows the last word.
    row += cell("Number", "99") + cell("String", "0000FFFF 00000000") + "           </ss:Row>\n";
    EXPECT_NE(text.find(crlf(row)), std::string::npos) << text;
    EXPECT_EQ(text.find("12345"), std::string::npos);
}

TEST(TableWorkbookTest, FocusWorkbookHasItsSixSheets)
{
    const KvzProbe probe = linearProbe();
    FocusTable table(&probe);
    Focus::focusInfo info;
    info.centreElement = 64.0;
    info.focusDistance = 30000;
    info.numChannels = 64;
    // The third number, 0.25, is looked for below as the cell 0.250000.
    info.window = {0.5, 1.0, 0.25};
    // Near the probe's end, part of the 128 slots select no element.
    info.centreElement = 2.0;
    table.add(&info, ftMuxOnly, -1);
    ScratchFolder scratch;
    const auto path = scratch.path() / "foci.xml";
    TableWorkbooks::writeFocusWorkbook(path.string(), table.getFocus());
    EXPECT_EQ(xmllint(path), 0);
    const std::string text = readAll(path);
    size_t at = 0;
    for (const char* sheet : {"Focus Table", "Fine Delay Win", "Window", "Apodization", "MUX ID", "Element ID"}) {
        // Each search starts where the previous sheet was found, so the six sheets must also
        // appear in this order.
        const size_t next = text.find(std::string("<ss:Worksheet ss:Name=\"") + sheet + "\">", at);
        ASSERT_NE(next, std::string::npos) << sheet;
        at = next;
    }
    // The MUX ID sheet: 128 column lines, then a slot without selection shows "xx".
    const size_t mux = text.find("<ss:Worksheet ss:Name=\"MUX ID\">");
    EXPECT_NE(text.find(crlf("       <ss:Table ss:DefaultColumnWidth=\"0\">\n"
                             "           <ss:Column ss:AutoFitWidth=\"1\"/>\n")),
              std::string::npos);
    const Focus* focus = table.getFocus(0u);
    int unselected = -1;
    // Stops at the first slot whose selection is 0, the value for no element. The assertion after
    // it makes sure the focus really has such a slot, without which expecting "xx" would have no
    // ground.
    for (int s = 0; s < Focus::kSlots && unselected < 0; ++s)
        if (focus->getMuxSelection()[s] == 0)
            unselected = s;
    ASSERT_GE(unselected, 0);
    // Starting at the MUX ID sheet keeps an "xx" in one of the four sheets before it from
    // satisfying the check.
    EXPECT_NE(text.find(crlf(cell("String", "xx")), mux), std::string::npos);
    EXPECT_NE(text.find(crlf(cell("Number", "0.250000"))), std::string::npos);
    EXPECT_NE(text.find(crlf(heading("timetill&#10;center&#10;aperture"))), std::string::npos);

    const auto empty = scratch.path() / "none.xml";
    // An empty list must still give a well-formed workbook.
    TableWorkbooks::writeFocusWorkbook(empty.string(), {});
    EXPECT_EQ(xmllint(empty), 0);
}

} // namespace
