/*
 * Turns the measurements of a study record into a CSV table. Write opens the record and checks its
 * list before it touches the target file, then sends the patient id and each attribute through
 * Field, which narrows the text to code page 1252 and quotes it where needed.
 */
#include "widgets/MeasurementTable.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "platform/CodePage.h"
#include "platform/Utf8.h"

#include <fstream>

namespace {

// Each value is read as the record's 120-character field holds it.
constexpr unsigned kMeasurementField = 120;

std::wstring measurementAttribute(const kvzXMLNode& node, const wchar_t* name)
{
    wchar_t value[kMeasurementField] = {};
    // A failed read gives an empty field, so the line still has its five separators.
    if (!node.getAttribute(value, kMeasurementField, name))
        return {};
    return value;
}

} // namespace

namespace measurementtable {

std::string Field(const std::wstring& value)
{
    const std::string narrow = platform::wideToCp1252(value);
    // The search runs on the narrowed text, since those are the bytes that reach the file. For
    // example, 5"a becomes "5""a".
    if (narrow.find_first_of(",\"\r\n") == std::string::npos)
        return narrow;
    std::string quoted = "\"";
    for (const char ch : narrow) {
        if (ch == '"')
            quoted += '"';
        quoted += ch;
    }
    return quoted + "\"";
}

bool Write(const CString& studyRecord, const CString& patientId, const CString& table)
{
    kvzXMLFile record;
    if (!record.open(studyRecord.str(), false))
        return false;
    const kvzXMLNode list = record.getRootElement().getChildByName(L"measurements", false);
    if (!list.isValid() || list.getChildCount() == 0)
        return false;
    // Opening truncates an existing table, so the checks of the record come first.
    std::ofstream out(platform::toUtf8(table.str()), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out << "Patient ID, Package Name, Tool, Measurement, Value, Unit\r\n";
    bool first = true;
    for (kvzXMLNode measurement = list.getFirstChild(); measurement.isValid(); ++measurement) {
        out << (first ? Field(patientId.str()) : std::string());
        for (const wchar_t* name : {L"packageName", L"toolName", L"name", L"value", L"unit"})
            out << ", " << Field(measurementAttribute(measurement, name));
        out << "\r\n";
        first = false;
    }
    return static_cast<bool>(out);
}

} // namespace measurementtable
