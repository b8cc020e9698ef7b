#include "Presets/Workbook.h"

#include "platform/Utf8.h"

#include <freexl.h>

// FreeXL lists the worksheets; the named ranges through which other readers
// see tables are not offered, and the workbooks exported here have one range
// per worksheet.
bool Workbook::readBinary(const std::string& path, std::vector<Sheet>& sheets, std::wstring& error)
{
    const void* handle = nullptr;
    int status = freexl_open(path.c_str(), &handle);
    unsigned int count = 0;
    if (status == FREEXL_OK)
        status = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned int index = 0; status == FREEXL_OK && index < count; ++index) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        status = freexl_get_worksheet_name(handle, static_cast<unsigned short>(index), &name);
        if (status == FREEXL_OK)
            status = freexl_select_active_worksheet(handle, static_cast<unsigned short>(index));
        if (status == FREEXL_OK)
            status = freexl_worksheet_dimensions(handle, &rows, &columns);
        if (status != FREEXL_OK)
            break;
        Sheet sheet{platform::fromUtf8(name ? name : ""), {}};
        sheet.rows.resize(rows);
        for (unsigned int row = 0; status == FREEXL_OK && row < rows; ++row) {
            sheet.rows[row].resize(columns);
            for (unsigned short column = 0; column < columns; ++column) {
                FreeXL_CellValue cell;
                status = freexl_get_cell_value(handle, row, column, &cell);
                if (status != FREEXL_OK)
                    break;
                if ((cell.type == FREEXL_CELL_TEXT || cell.type == FREEXL_CELL_SST_TEXT) && cell.value.text_value)
                    sheet.rows[row][column] = platform::fromUtf8(cell.value.text_value);
            }
        }
        sheets.push_back(std::move(sheet));
    }
    if (handle)
        freexl_close(handle);
    if (status != FREEXL_OK) {
        sheets.clear();
        error = L"cannot read the workbook " + platform::fromUtf8(path) + L": " + std::to_wstring(status);
        return false;
    }
    return true;
}
