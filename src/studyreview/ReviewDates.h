#pragma once

#include "platform/CString.h"
#include "platform/DateTime.h"

namespace studyreview {

// A date alone as the user's locale writes it: empty for a null value, the
// system's invalid-date text for an invalid one.
CString FormatDateOnly(const COleDateTime& date);

} // namespace studyreview
