#pragma once

namespace kvztest {

// Whether a sanitizer's report has begun in this process: the program's
// exit then waits for the reporting thread to end it.
bool sanitizerReportBegun();

} // namespace kvztest
