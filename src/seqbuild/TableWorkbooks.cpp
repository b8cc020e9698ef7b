/*
 * Writes the focus, shoot and sequence tables as XML spreadsheets for inspection. A small writer
 * class owns the file and emits the markup, and the table functions drive it in a fixed nesting:
 * sheet, row, cell, then close. Nothing checks that nesting, so each begin call needs its matching
 * end call, and a workbook that did not open must not be written to.
 */
#include "seqbuild/TableWorkbooks.h"

#include "seqbuild/DumpFile.h"

#include <cstdio>
#include <initializer_list>

namespace {

// One workbook being written; every "\n" goes out as CR LF, as the
// spreadsheet program that reads these files expects.
class Workbook {
public:
    // Binary mode matters because put adds the CR itself; a text mode that translates line ends
    // would add a second one. If the file cannot be opened nothing is written, and callers must
    // test isOpen before going on.
    explicit Workbook(const std::string& path)
        : m_file(std::fopen(path.c_str(), "wb"))
    {
        if (!m_file)
            return;
        put("<?xml version=\"1.0\"?>\n");
        put("<ss:Workbook xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n");
        put("<ss:Styles>\n");
        put("   <ss:Style ss:ID=\"sMultiLine\">\n");
        put("       <ss:Alignment ss:Vertical=\"Bottom\" ss:WrapText=\"1\"/>\n");
        put("   </ss:Style>\n");
        put("</ss:Styles>\n");
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    bool isOpen() const { return m_file != nullptr; }

    // Writes the end tag, without which the XML is incomplete, so it must be the last call.
    // Releasing the pointer first hands the file to fclose alone and keeps the owner from closing
    // it a second time. The result is that of fclose, which also reports a failed final flush.
    int close()
    {
        put("</ss:Workbook>\n");
        return std::fclose(m_file.release());
    }

    void beginSheet(const char* name, bool wideColumns = false)
    {
        put(std::string("   <ss:Worksheet ss:Name=\"") + name + "\">\n");
        if (!wideColumns) {
            put("       <ss:Table>\n");
            return;
        }
        // A default width of 0 is paired with 128 auto-fit columns, so the width follows the
        // content on sheets with many short values.
        put("       <ss:Table ss:DefaultColumnWidth=\"0\">\n");
        for (int c = 0; c < 128; ++c)
            put("           <ss:Column ss:AutoFitWidth=\"1\"/>\n");
    }
    void endSheet()
    {
        put("       </ss:Table>\n");
        put("   </ss:Worksheet>\n");
    }
    void beginRow() { put("           <ss:Row>\n"); }
    void endRow() { put("           </ss:Row>\n"); }

    // Headings go to data unescaped on purpose: they contain the character reference &#10; for a
    // line break, and escaping would turn it into visible text. The sMultiLine style supplies the
    // wrapping that shows the break.
    void headingRow(std::initializer_list<const char*> headings)
    {
        beginRow();
        for (const char* text : headings) {
            put("               <ss:Cell ss:StyleID=\"sMultiLine\">\n");
            data("String", text);
            put("               </ss:Cell>\n");
        }
        endRow();
    }
    // Numbers the columns from 0, matching the array index of the values below; a count of 0
    // leaves an empty row.
    void indexRow(int count)
    {
        beginRow();
        for (int i = 0; i < count; ++i)
            number(i);
        endRow();
    }
    void text(const std::string& value) { cell("String", escaped(value)); }
    void number(long long value) { cell("Number", std::to_string(value)); }
    // %f keeps six decimals, so 63.5 is written as 63.500000 and 0.0000001 as 0.000000.
    void real(double value)
    {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%f", value);
        cell("Number", buffer);
    }

private:
    void put(const std::string& text)
    {
        for (char c : text) {
            if (c == '\n')
                std::fputc('\r', m_file.get());
            std::fputc(c, m_file.get());
        }
    }
    // The value is inserted as it stands, so free text has to pass through escaped first, as text
    // does.
    void data(const char* type, const std::string& value)
    {
        put(std::string("                   <ss:Data ss:Type=\"") + type + "\">" + value + "</ss:Data>\n");
    }
    void cell(const char* type, const std::string& value)
    {
        put("               <ss:Cell>\n");
        data(type, value);
        put("               </ss:Cell>\n");
    }
    // Values such as a pulse shape are free text: markup characters in them
    // would break the file.
    static std::string escaped(const std::string& value)
    {
        std::string out;
        for (char c : value) {
            switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
            }
        }
        return out;
    }

    DumpFile::Ptr m_file;
};

// Works for anything with an index operator, arrays and pointers alike. The length is not checked,
// so the values must hold at least count entries.
template <typename Values>
void valueRow(Workbook& book, const Values& values, int count)
{
    book.beginRow();
    for (int i = 0; i < count; ++i)
        book.number(values[i]);
    book.endRow();
}

} // namespace

namespace TableWorkbooks {

// The first entry of each 32 becomes the highest bit, so the text reads in element order: a mask
// with only entry 0 set starts with 80000000. Each word is followed by a space, and a rest of
// fewer than 32 entries is left out, so 40 entries give one word.
std::string maskText(const uint8_t* mask, size_t bytes)
{
    std::string out;
    for (size_t start = 0; start + 32 <= bytes; start += 32) {
        uint32_t word = 0;
        for (size_t i = 0; i < 32; ++i)
            word = word << 1 | (mask[start + i] != 0 ? 1u : 0u);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%.8X ", word);
        out += buffer;
    }
    return out;
}

void writeFocusWorkbook(const std::string& path, const std::vector<FocusTable::FocusItem>& foci)
{
    Workbook book(path);
    if (!book.isOpen())
        return;
    book.beginSheet("Focus Table");
    book.headingRow({"FOCUS&#10;TABLE&#10;rxID", "index", "BEAM'S&#10;CENTRE&#10;element", "FOCUS&#10;distance",
                     "BEAM&#10;STEERING&#10;angle", "RECEIVE&#10;halfApt", "synthAperture", "vsound",
                     "NUMBER&#10;OF&#10;channels", "compound", "weight&#10;Type", "fNumber",
                     "use&#10;Custom&#10;Window", "window&#10;Thresh", "winID&#10;Flag", "focus&#10;size",
                     "load&#10;fifo&#10;value", "timetill&#10;center&#10;aperture", "address", "Mask"});
    // The position in the vector is the row's ID. The later sheets carry no ID column but use the
    // same order below one heading row, so focus p is always in sheet row p + 2.
    for (size_t p = 0; p < foci.size(); ++p) {
        const Focus& focus = foci[p].focus;
        const Focus::focusInfo& info = focus.getFocusInfo();
        book.beginRow();
        book.number(static_cast<long long>(p));
        book.number(info.index);
        book.real(info.centreElement);
        // The cells have no names of their own; the values must stay in the order of the headings
        // above, or they appear under the wrong title.
        for (long long v : {info.focusDistance, info.steeringAngle, info.halfApt, info.synthAperture, info.vsound,
                            info.numChannels, info.compound, info.weightType, info.fNumber})
            book.number(v);
        book.number(info.useCustomWindow);
        book.number(info.windowThresh);
        book.number(info.winIDFlag);
        book.number(focus.getFocusSize());
        book.number(focus.getLoadFiFoValue());
        book.number(focus.getTimeTillCenterAperture());
        book.number(foci[p].address);
        book.text(maskText(info.elementMask.data(), info.elementMask.size()));
        book.endRow();
    }
    book.endSheet();

    book.beginSheet("Fine Delay Win");
    book.indexRow(64);
    for (const auto& item : foci)
        valueRow(book, item.focus.getFocusInfo().customWindow, 64);
    book.endSheet();

    // Without foci the sheet has no width: it keeps an empty heading row.
    book.beginSheet("Window");
    // The column numbers follow the first focus alone; the rows below write as many values as
    // their own window holds.
    book.indexRow(foci.empty() ? 0 : static_cast<int>(foci.front().focus.getFocusInfo().window.size()));
    for (const auto& item : foci) {
        book.beginRow();
        for (double w : item.focus.getFocusInfo().window)
            book.real(w);
        book.endRow();
    }
    book.endSheet();

    book.beginSheet("Apodization");
    book.indexRow(Focus::kSlots);
    for (const auto& item : foci)
        valueRow(book, item.focus.getApodizationCoefs(), Focus::kSlots);
    book.endSheet();

    book.beginSheet("MUX ID", true);
    book.indexRow(Focus::kSlots);
    for (const auto& item : foci) {
        book.beginRow();
        for (int s = 0; s < Focus::kSlots; ++s) {
            // Slots that are not selected show xx, so that they cannot be mistaken for a real ID
            // of 0.
            if (item.focus.getMuxSelection()[s] != 0)
                book.number(item.focus.getMuxId()[s]);
            else
                book.text("xx");
        }
        book.endRow();
    }
    book.endSheet();

    book.beginSheet("Element ID", true);
    book.indexRow(Focus::kSlots);
    for (const auto& item : foci)
        valueRow(book, item.focus.getElementId(), Focus::kSlots);
    book.endSheet();
    book.close();
}

int writeShootWorkbook(const std::string& path, const std::vector<ShootTable::ShootItem>& shoots)
{
    Workbook book(path);
    if (!book.isOpen())
        return 0;
    book.beginSheet("Shoot Table");
    book.headingRow({"SHOOT&#10;TABLE&#10;txID", "index", "BEAM'S&#10;CENTRE&#10;element", "FOCUS&#10;distance",
                     "BEAM&#10;STEERING&#10;angle", "halfApt", "vsound", "TRANSMITT&#10;freq", "PULSE&#10;shape",
                     "flatten", "timeTill&#10;Center&#10;Aperture", "shoot&#10;size", "LINE&#10;type", "address",
                     "Mask"});
    // Rows follow the shoot positions, so the first column is the number that ShootTable::find
    // returns and getShoot accepts.
    for (size_t p = 0; p < shoots.size(); ++p) {
        const Shoot& shoot = shoots[p].shoot;
        const Shoot::shootInfo& info = shoot.getShootInfo();
        book.beginRow();
        book.number(static_cast<long long>(p));
        book.number(info.index);
        book.real(info.centreElement);
        // The braces take only values that convert to long long without narrowing; the
        // floating-point centre is therefore written separately by real.
        for (long long v : {info.focusDistance, info.steeringAngle, info.halfApt, info.vsound, info.txFreq})
            book.number(v);
        // Stored as a string, so a shape such as +-+- stays text and is not read as a number.
        book.text(info.pulseShape);
        book.number(info.flatten);
        book.number(shoot.getTimeTillCenterAperture());
        book.number(Shoot::getSize(4));
        book.text(lineTypeLabel(shoot.getType()));
        book.number(shoots[p].address);
        book.text(maskText(info.elementMask.data(), info.elementMask.size()));
        book.endRow();
    }
    book.endSheet();
    return book.close();
}

void writeSequenceWorkbook(const std::string& path, std::vector<SeqRLPrms> raylines)
{
    Workbook book(path);
    if (!book.isOpen())
        return;
    book.beginSheet("Sequence");
    book.headingRow({"FOCUS&#10;TABLE&#10;rxID", "SHOOT&#10;TABLE&#10;txID", "line&#10;duration", "count&#10;L2L",
                     "ifocus", "iline", "tgcID", "line&#10;type", "tgc&#10;Offset&#10;Size", "l2l&#10;scale",
                     "l2l&#10;accum", "flash&#10;Suppress", "data&#10;sel", "samples", "rfmode", "has&#10;Header",
                     "hdrId", "rf&#10;decim", "tag", "max&#10;counter", "tbs", "tbdl", "tbfsave", "tbsave", "tinhib",
                     "cw", "tee&#10;mode", "sync", "dize&#10;mux&#10;enable", "dize&#10;mux&#10;delay",
                     "channel&#10;Mask"});
    // One row per record, in sequence order. The first two cells carry the IDs under the same
    // headings as the first columns of the focus and shoot workbooks, so a record can be looked up
    // there.
    for (const SeqRLPrms& r : raylines) {
        book.beginRow();
        for (long long v : {r.rxId, r.txId, r.lineDuration, r.countL2L, r.iFocus, r.iLine, r.tgcId})
            book.number(v);
        // The line type is written as a label and so splits the numeric cells into two groups: 7
        // before it and 22 after it, which with the label and the mask fill the 31 headings. A new
        // field needs its heading at the same place.
        book.text(lineTypeLabel(r.lineType));
        for (long long v : {r.tgcOffset, r.l2lScale, r.l2lAccum, r.flashSuppress, r.dataSel, r.samples, r.rfMode,
                            r.hasHeader, r.hdrId, r.rfDecim, r.tag, r.maxCounter, r.tbs, r.tbdl, r.tbfsave,
                            r.tbsave, r.tinhib, r.cw, r.teeMode, r.sync, r.dizeMuxEnable, r.dizeMuxDelay})
            book.number(v);
        char mask[32];
        // Two words of eight hex digits, a space and the terminator take 18 bytes of the buffer.
        // Writing the mask as text keeps leading zeros: 0xFFFF and 1 give 0000FFFF 00000001.
        std::snprintf(mask, sizeof mask, "%.8X %.8X", r.channelMask[0], r.channelMask[1]);
        book.text(mask);
        book.endRow();
    }
    book.endSheet();
    book.close();
}

} // namespace TableWorkbooks
