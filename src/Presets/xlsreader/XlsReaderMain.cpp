// Reads an Excel 97-2003 workbook with FreeXL and writes its text cells to
// standard output, one line each, for Workbook::read, which runs this program
// in a child process: FreeXL reads past its buffers on some damaged files, and
// a translator's workbook is outside input. Run as
//   kvz-xls-reader <memory limit in MB> <file>
// Lines (UTF-8, fields separated by tabs; a backslash, tab, line feed or
// carriage return inside a text is written as \\, \t, \n or \r):
//   S <name>               a worksheet begins
//   C <row> <column> <text> a text cell of that worksheet
//   E <status or reason>   FreeXL or this program refused the file
//   END                    the whole workbook was written
// The exit status is 3 when the program reached its memory limit.
#include "Presets/xlsreader/CompoundFile.h"
#include "Presets/xlsreader/SheetClaims.h"

#include <freexl.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// Clang 14 defines neither GCC macro for an address-checked compilation.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVZ_XLS_READER_MALLOC_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KVZ_XLS_READER_MALLOC_HOOKS 1
#endif
#ifdef KVZ_XLS_READER_MALLOC_HOOKS
// The sanitizers' runtime entry points (g++ ships no header for them).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                          void (*onFree)(const volatile void*));
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int kOutOfMemory = 3;

#ifdef KVZ_XLS_READER_MALLOC_HOOKS
std::size_t g_memoryLimit = 0;

void onMalloc(const volatile void*, std::size_t)
{
    if (__sanitizer_get_current_allocated_bytes() > g_memoryLimit)
        _exit(kOutOfMemory);
}

void onFree(const volatile void*) {}
#endif

// The sanitizers reserve terabytes of address space for their shadow, past
// any resource limit on memory; their allocator reports each block instead,
// and the program ends at the first that takes it past the limit. Elsewhere
// the kernel refuses the memory past the limit, and the failed allocation
// shows as FreeXL's status, as ENOMEM or as std::bad_alloc.
bool limitMemory(std::size_t bytes)
{
#ifdef KVZ_XLS_READER_MALLOC_HOOKS
    g_memoryLimit = bytes;
    return __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
#else
    const rlimit limit{bytes, bytes};
    return setrlimit(RLIMIT_DATA, &limit) == 0;
#endif
}

// Empty when every workbook stream of the file claims no more cells than
// it holds; else why not. The claims are checked before FreeXL opens the
// file, as it allocates every claimed cell then.
std::string claimsRefusal(const char* path)
{
    CompoundFile file(path);
    std::string reason;
    std::vector<std::string> streams;
    if (!file.open(reason) || !file.streams({"Workbook", "Book"}, streams, reason))
        return "the compound file is damaged: " + reason;
    for (const std::string& stream : streams) {
        const SheetClaims claims(stream);
        if (!claims.withinBound())
            return "its sheets claim " + std::to_string(claims.claimed()) + " cells, far more than the "
                   + std::to_string(claims.cells()) + " its records hold";
    }
    return {};
}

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

int read(const char* path)
{
    const std::string refusal = claimsRefusal(path);
    if (!refusal.empty()) {
        std::printf("E\t%s\n", refusal.c_str());
        return 1;
    }
    const void* handle = nullptr;
    // FreeXL does not always tell a failed allocation from a damaged file;
    // the C library's malloc leaves ENOMEM when the kernel refused memory.
    errno = 0;
    int status = freexl_open(path, &handle);
    unsigned int count = 0;
    if (status == FREEXL_OK)
        status = freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned int index = 0; status == FREEXL_OK && index < count; ++index)
        status = readSheet(handle, static_cast<unsigned short>(index));
    if (handle)
        freexl_close(handle);
    if (status == FREEXL_INSUFFICIENT_MEMORY || (status != FREEXL_OK && errno == ENOMEM))
        return kOutOfMemory;
    if (status != FREEXL_OK) {
        std::printf("E\t%d\n", status);
        return 1;
    }
    std::fputs("END\n", stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t megabytes = 0;
    const char* limit = argc == 3 ? argv[1] : "";
    const auto [end, failure] = std::from_chars(limit, limit + std::strlen(limit), megabytes);
    if (argc != 3 || failure != std::errc() || *end || megabytes == 0 || megabytes > (std::size_t{1} << 20)) {
        std::fputs("E\tusage\n", stdout);
        return 2;
    }
    if (!limitMemory(megabytes << 20)) {
        std::fputs("E\tthe memory limit cannot be set\n", stdout);
        return 2;
    }
    try {
        return read(argv[2]);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
}
