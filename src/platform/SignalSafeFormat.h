#pragma once

#include <cstdarg>
#include <cstddef>

namespace platform {

// printf-style formatting for code that runs inside a signal handler: no
// allocation, no locale, no lock. Knows %s (narrow, UTF-8), %c, %d, %u, %x
// with the "ll" length, the flags '0' and '-', a width, and %%. The result
// is cut to fit and always terminated; answers its length.
size_t safeFormat(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
size_t safeFormatV(char* out, size_t size, const char* format, va_list args);

// UTF-8 to UTF-16 code units without allocation; answers how many units
// were written (a malformed byte becomes U+FFFD).
size_t safeUtf8ToUtf16(const char* text, size_t length, char16_t* out, size_t capacity);

} // namespace platform
