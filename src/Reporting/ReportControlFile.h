#pragma once

#include "Reporting/_controlData.h"
#include "platform/CString.h"

#include <utility>
#include <vector>

class kvzXMLNode;
namespace platform {
class CArchive;
}

// One control as the report files hold it: its record, what its window
// showed, and the entries of a list. Both file forms are read whole into
// this before any control is made, so a control that cannot be made never
// leaves the rest of its record unread.
struct ReportControlFile {
    _controlData record;
    CString caption;
    int check = 0;
    std::vector<std::pair<CString, int>> entries;
    int selected = -1;

    // What a control holds now: its record and its window's text, check
    // state and entries.
    static ReportControlFile FromControl(const _controlData& control);

    // A "Control" element. Header controls write and read fewer attributes
    // and print by default; root is where shared "List" elements are
    // looked for.
    void WriteXml(kvzXMLNode& element, bool header) const;
    static ReportControlFile ReadXml(const kvzXMLNode& element, bool header, const kvzXMLNode& root);

    // A control record of the archive; reading raises the archive exception
    // at the end of the file.
    void WriteArchive(platform::CArchive& archive) const;
    static ReportControlFile ReadArchive(platform::CArchive& archive);

    // The heart rate of an "[HR]" edit that has a text: its leading number
    // once every "BPM" is gone; -1 for any other control.
    int HeartRate() const;
};
