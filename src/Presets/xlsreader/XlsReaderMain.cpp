// Reads an Excel 97-2003 workbook with FreeXL and writes its text cells to
// standard output, one line each, for Workbook::read, which runs this program
// in a child process: FreeXL reads past its buffers on some damaged files, and
// a translator's workbook is outside input. Lines (UTF-8, fields separated by
// tabs; a backslash, tab, line feed or carriage return inside a text is
// written as \\, \t, \n or \r):
//   S <name>               a worksheet begins
//   C <row> <column> <text> a text cell of that worksheet
//   E <status>             FreeXL refused the file
//   END                    the whole workbook was written
#include <freexl.h>

#include <cstdio>
#include <string>

namespace {

void writeEscaped(const char* text)
{
    for (const char* c = text; *c; ++c) {
        switch (*c) {
        case '\\': std::fputs("\\\\", stdout); break;
        case '\t': std::fputs("\\t", stdout); break;
        case '\n': std::fputs("\\n", stdout); break;
        case '\r': std::fputs("\\r", stdout); break;
        default: std::fputc(*c, stdout);
        }
    }
}

int readSheet(const void* handle, unsigned short index)
{
    const char* name = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    int status = freexl_get_worksheet_name(handle, index, &name);
    if (status == FREEXL_OK)
        status = freexl_select_active_worksheet(handle, index);
    if (status == FREEXL_OK)
        status = freexl_worksheet_dimensions(handle, &rows, &columns);
    if (status != FREEXL_OK)
        return status;
    std::fputs("S\t", stdout);
    writeEscaped(name ? name : "");
    std::fputc('\n', stdout);
    // A damaged file may claim rows, as many as four thousand million, and
    // no columns: it holds no cells to look for.
    if (columns == 0)
        return FREEXL_OK;
    for (unsigned int row = 0; row < rows; ++row) {
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            status = freexl_get_cell_value(handle, row, column, &cell);
            if (status != FREEXL_OK)
                return status;
            if ((cell.type == FREEXL_CELL_TEXT || cell.type == FREEXL_CELL_SST_TEXT) && cell.value.text_value) {
                std::printf("C\t%u\t%u\t", row, static_cast<unsigned>(column));
                writeEscaped(cell.value.text_value);
                std::fputc('\n', stdout);
            }
        }
    }
    return FREEXL_OK;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("E\tusage\n", stdout);
        return 2;
    }
    const void* handle = nullptr;
    int status = freexl_open(argv[1], &handle);
    unsigned int count = 0;
    if (status == FREEXL_OK)
        status = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned int index = 0; status == FREEXL_OK && index < count; ++index)
        status = readSheet(handle, static_cast<unsigned short>(index));
    if (handle)
        freexl_close(handle);
    if (status != FREEXL_OK) {
        std::printf("E\t%d\n", status);
        return 1;
    }
    std::fputs("END\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
