/*
 * Reads and writes workbooks as plain tables of text. Reading looks at the first bytes of the file
 * and hands it to the reader for that format. Writing goes through a temporary file that takes the
 * target's name only after every step has succeeded, so a failed write leaves an existing workbook
 * as it was.
 */
#include "Presets/Workbook.h"

#include "platform/Utf8.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Excel 97-2003 workbooks are OLE compound files; Office Open XML ones are zip
// archives.
enum class Kind { Unknown, Binary, OpenXml };

Kind kindOf(const std::string& path)
{
    unsigned char head[8] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return Kind::Unknown;
    const size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    static const unsigned char kCompound[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // All eight bytes are needed, so a shorter file cannot match.
    if (got == 8 && std::equal(head, head + 8, kCompound))
        return Kind::Binary;
    if (got >= 4 && head[0] == 'P' && head[1] == 'K' && head[2] == 3 && head[3] == 4)
        return Kind::OpenXml;
    return Kind::Unknown;
}

std::wstring widen(const char* text)
{
    return platform::fromUtf8(text ? text : "");
}

} // namespace

bool Workbook::read(const std::wstring& path, std::vector<Sheet>& sheets, std::wstring& error)
{
    // Cleared first, so a failed read does not leave the caller with the tables of an earlier one.
    sheets.clear();
    const std::string file = platform::toUtf8(path);
    switch (kindOf(file)) {
    case Kind::Binary:
        return readBinary(file, sheets, error);
    case Kind::OpenXml:
        return readOpenXml(file, sheets, error);
    case Kind::Unknown:
        break;
    }
    error = L"not a workbook: " + path;
    return false;
}

bool Workbook::write(const std::wstring& path, const std::vector<Sheet>& sheets, std::wstring& error)
{
    const std::string target = platform::toUtf8(path);
    // In the same folder, and so normally on the same file system, where rename can replace the
    // target in one step.
    std::string temporary = target + ".XXXXXX";
    const int handle = mkstemp(temporary.data());
    if (handle < 0) {
        error = L"cannot create a file beside " + path;
        return false;
    }
    // mkstemp has created the file and filled in its name; the library opens it again by that
    // name.
    close(handle);

    lxw_workbook* book = workbook_new(temporary.c_str());
    // A null book becomes an error code here, so the steps below need only look at result.
    lxw_error result = book ? LXW_NO_ERROR : LXW_ERROR_CREATING_XLSX_FILE;
    for (size_t s = 0; book && result == LXW_NO_ERROR && s < sheets.size(); ++s) {
        const std::string name = platform::toUtf8(sheets[s].name);
        // Excel limits sheet names, to 31 characters for example, so a bad name ends the write
        // here with its own error.
        result = workbook_validate_sheet_name(book, name.c_str());
        lxw_worksheet* sheet = result == LXW_NO_ERROR ? workbook_add_worksheet(book, name.c_str()) : nullptr;
        if (result == LXW_NO_ERROR && !sheet)
            result = LXW_ERROR_MEMORY_MALLOC_FAILED;
        for (size_t row = 0; sheet && result == LXW_NO_ERROR && row < sheets[s].rows.size(); ++row) {
            const auto& cells = sheets[s].rows[row];
            for (size_t column = 0; result == LXW_NO_ERROR && column < cells.size(); ++column) {
                // Absent and empty cells are both skipped, so the file does not tell them apart.
                // The others keep their row and column.
                if (cells[column] && !cells[column]->empty())
                    result = worksheet_write_string(sheet, static_cast<lxw_row_t>(row),
                                                    static_cast<lxw_col_t>(column),
                                                    platform::toUtf8(*cells[column]).c_str(), nullptr);
            }
        }
    }
    if (book) {
        // Closing is what writes the file and frees the book, so it is done after an error too.
        // Its own result counts only when nothing failed before it.
        const lxw_error closed = workbook_close(book);
        if (result == LXW_NO_ERROR)
            result = closed;
    }
    std::error_code failed;
    // mkstemp made the file private; a workbook is for translators to share.
    if (result == LXW_NO_ERROR)
        std::filesystem::permissions(temporary,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                     failed);
    if (result == LXW_NO_ERROR && !failed)
        std::filesystem::rename(temporary, target, failed);
    // Either kind of failure removes the temporary file. A library error is reported ahead of a
    // file system one.
    if (result != LXW_NO_ERROR || failed) {
        std::remove(temporary.c_str());
        error = result != LXW_NO_ERROR ? widen(lxw_strerror(result)) : widen(failed.message().c_str());
        return false;
    }
    return true;
}
