/*
 * Finds the PDF's fixed place afresh on each call, so removal and test follow the current drive
 * table.
 */
#include "Reporting/ReportPdfOutput.h"

#include "platform/DriveTable.h"

#include <system_error>

std::filesystem::path ReportPdfOutput::path()
{
    platform::Drive drive;
    if (!platform::DriveTable::find(L'D', drive))
        return {};
    return std::filesystem::path(drive.root) / "report.pdf";
}

void ReportPdfOutput::remove()
{
    const std::filesystem::path file = path();
    // Passing an error code keeps a failed removal from throwing.
    std::error_code error;
    if (!file.empty())
        std::filesystem::remove(file, error);
}

bool ReportPdfOutput::present()
{
    const std::filesystem::path file = path();
    std::error_code error;
    // symlink_status describes a link itself, where status would follow it.
    return !file.empty() && std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error));
}
