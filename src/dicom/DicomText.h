#pragma once

#include "platform/DateTime.h"

#include <string>

class CEntity;

// Conversions between the system's texts and dates and DICOM values.
namespace dicomtext {

// DICOM texts are sent and read as UTF-8.
std::string ToDicom(const std::wstring& text);
std::wstring FromDicom(const std::string& text);
// "YYYYMMDD" of a valid date, else empty.
std::string DicomDate(const COleDateTime& date);
// "HHMMSS" of a time of day.
std::string DicomTime(const COleDateTime& time);
// A DA value and an optional TM value; an invalid date for anything else.
COleDateTime ParseDicomDateTime(const std::string& date, const std::string& time);
// The patient record's sex as DICOM codes it ("F", "M", "O"), in either
// case in the record; empty when unknown.
std::string PatientSex(const CEntity& patient);

} // namespace dicomtext
