#pragma once

#include <filesystem>

// The fixed file that PDF output of reports goes to first: report.pdf at
// the root of the data volume (drive D, the mount that holds the patient
// store). The report viewer and the printer "PDF995" both write there.
// Others can write that folder too, so the file counts only as a regular
// file of its own, never through a symbolic link.
class ReportPdfOutput {
public:
    // Empty when the machine has no drive D.
    static std::filesystem::path path();
    // Removes whatever stands at the path (a link itself, not its target).
    static void remove();
    // A regular file, not a link, stands at the path.
    static bool present();
};
