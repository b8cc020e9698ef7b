#pragma once

#include "Patient/IndexDatabase.h"

#include <cstdint>

class CWorklistLUT;

// What the windows that own the DICOM worklist do with its notices.

// Adds the worklist's result at index to the table and re-opens the table
// on the statement with the options; the first result of a query empties
// the table first (the previous worklist stays until a new one comes).
// The consumers hear of 0 rows after the emptying and of the worklist's
// result count after the result. Nothing without a DICOM worklist.
void AddDicomWorklistResult(CWorklistLUT& table, const IndexStatement& statement, int options, int index,
                            bool firstOfQuery);

// The string key of the message for a failed query of that kind.
const char* DicomWorklistFailureKey(std::intptr_t kind);
