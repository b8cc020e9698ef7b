#pragma once

#include "Reporting/_controlData.h"
#include "platform/CString.h"

#include <utility>
#include <vector>

class kvzXMLNode;
class ReportFileLists;
namespace platform {
class CArchive;
}

// One control as the report files hold it: its record, what its window
// showed, and the entries of a list. Both file forms are read whole into
// this before any control is made, so a control that cannot be made never
// leaves the rest of its record unread.
struct ReportControlFile {
    // The most pages, and controls on all pages together, that a report
    // file may hold: far above any real report. A file announcing more is
    // damaged and read as no report.
    static constexpr int kMaxPages = 256;
    static constexpr int kMaxControls = 16384;
    // The most list entries the combo boxes of a report file may take, all
    // boxes together, each counting the entries of the list it takes, its
    // own or one it shares: each box holds a copy of its own. Likewise the
    // most characters of those entries' texts, which each box holds and
    // its field shows once more: a short file of many boxes sharing one
    // long entry would otherwise hold it as many times as it has boxes.
    static constexpr int kMaxEntries = 262144;
    static constexpr long long kMaxEntryCharacters = 4194304;

    _controlData record;
    CString caption;
    int check = 0;
    std::vector<std::pair<CString, int>> entries;
    int selected = -1;

    // What a control holds now: its record and its window's text, check
    // state and entries.
    static ReportControlFile FromControl(const _controlData& control);

    // A "Control" element. Header controls write and read fewer attributes
    // and print by default; a combo box without a list of its own takes the
    // file's shared list of its tag from lists (none when null). Writing, a
    // tagged combo box whose entries and selection are those of the first
    // list of its tag in lists writes no list and takes that one when read;
    // the first of a tag gives its list the tag and keeps it in lists. A
    // combo box whose text is its selected entry, or the start of it that
    // its field holds, writes no caption: the entry is in its list, and a
    // box's caption is not read.
    void WriteXml(kvzXMLNode& element, bool header, ReportFileLists* lists = nullptr) const;
    static ReportControlFile ReadXml(const kvzXMLNode& element, bool header, const ReportFileLists* lists);

    // A control record of the archive; reading raises the archive exception
    // at the end of the file.
    void WriteArchive(platform::CArchive& archive) const;
    static ReportControlFile ReadArchive(platform::CArchive& archive);

    // Keeps the control on its page before its window is made: a rectangle
    // that crosses the page's edge is cut to the page, one wholly outside it
    // leaves the control out (false); both are logged.
    bool FitToPage();

    // Whether the pages of an XML report, their controls, the "List"
    // elements anywhere in the file (as many lists as controls) and the
    // entries its combo boxes take are within the limits; a file beyond
    // them is logged as damaged.
    static bool XmlWithinLimits(const kvzXMLNode& root);

    // The heart rate of an "[HR]" edit that has a text: its leading number
    // once every "BPM" is gone; -1 for any other control.
    int HeartRate() const;
};
