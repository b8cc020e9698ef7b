#pragma once

#include "platform/CString.h"

// The "measurements.csv" table written beside a copied study record: the
// headings, then one line per child of the record's measurements element,
// the patient id on the first of them only. Narrow text, CRLF line ends,
// fields separated by ", "; a field holding a comma, a quote or a line
// break is quoted with its quotes doubled.
namespace measurementtable {

// False, and nothing written, when the record has no measurement list or
// the table cannot be created.
bool Write(const CString& studyRecord, const CString& patientId, const CString& table);
// One field as the table holds it.
std::string Field(const std::wstring& value);

} // namespace measurementtable
