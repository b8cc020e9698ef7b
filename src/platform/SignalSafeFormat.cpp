#include "platform/SignalSafeFormat.h"

#include <cstdint>

namespace {

class Output {
public:
    Output(char* out, size_t size) : m_out(out), m_size(size) {}
    void put(char ch)
    {
        if (m_length + 1 < m_size)
            m_out[m_length++] = ch;
    }
    void put(const char* text, size_t length, int width, bool left, char pad)
    {
        const size_t fill = width > 0 && static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
        if (!left)
            for (size_t i = 0; i < fill; ++i)
                put(pad);
        for (size_t i = 0; i < length; ++i)
            put(text[i]);
        if (left)
            for (size_t i = 0; i < fill; ++i)
                put(' ');
    }
    size_t finish()
    {
        if (m_size > 0)
            m_out[m_length] = '\0';
        return m_length;
    }

private:
    char* m_out;
    size_t m_size;
    size_t m_length = 0;
};

size_t length(const char* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

void putNumber(Output& out, unsigned long long value, bool negative, unsigned base, int width, bool left, bool zero)
{
    char digits[24];
    char* p = digits + sizeof digits;
    do {
        *--p = "0123456789abcdef"[value % base];
        value /= base;
    } while (value);
    if (negative) {
        if (zero && !left) {
            out.put('-');
            --width;
        } else {
            *--p = '-';
        }
    }
    out.put(p, static_cast<size_t>(digits + sizeof digits - p), width, left, zero && !left ? '0' : ' ');
}

} // namespace

namespace platform {

size_t safeFormatV(char* buffer, size_t size, const char* format, va_list args)
{
    Output out(buffer, size);
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            out.put(*f);
            continue;
        }
        ++f;
        bool left = false;
        bool zero = false;
        for (;; ++f) {
            if (*f == '-')
                left = true;
            else if (*f == '0')
                zero = true;
            else
                break;
        }
        int width = 0;
        while (*f >= '0' && *f <= '9')
            width = width * 10 + (*f++ - '0');
        bool wide = false;
        while (*f == 'l') {
            wide = true;
            ++f;
        }
        switch (*f) {
        case 'd': {
            const long long value = wide ? va_arg(args, long long) : va_arg(args, int);
            const unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                                           : static_cast<unsigned long long>(value);
            putNumber(out, magnitude, value < 0, 10, width, left, zero);
            break;
        }
        case 'u':
        case 'x': {
            const unsigned long long value = wide ? va_arg(args, unsigned long long) : va_arg(args, unsigned);
            putNumber(out, value, false, *f == 'x' ? 16 : 10, width, left, zero);
            break;
        }
        case 'c': {
            const char ch = static_cast<char>(va_arg(args, int));
            out.put(&ch, 1, width, left, ' ');
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            if (!text)
                text = "(null)";
            out.put(text, length(text), width, left, ' ');
            break;
        }
        case '%':
            out.put('%');
            break;
        case '\0':
            return out.finish();
        default:
            out.put('%');
            out.put(*f);
        }
    }
    return out.finish();
}

size_t safeFormat(char* out, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const size_t n = safeFormatV(out, size, format, args);
    va_end(args);
    return n;
}

size_t safeUtf8ToUtf16(const char* text, size_t length, char16_t* out, size_t capacity)
{
    size_t written = 0;
    size_t i = 0;
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    while (i < length && written < capacity) {
        const unsigned char lead = byte(i);
        uint32_t code = 0xFFFD;
        size_t extra = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            code = lead & 0x07;
        }
        bool valid = lead < 0x80 || extra > 0;
        for (size_t k = 1; valid && k <= extra; ++k) {
            if (i + k >= length || (byte(i + k) & 0xC0) != 0x80)
                valid = false;
            else
                code = (code << 6) | (byte(i + k) & 0x3F);
        }
        i += valid ? extra + 1 : 1;
        if (!valid)
            code = 0xFFFD;
        if (code >= 0x10000) {
            if (written + 2 > capacity)
                break;
            code -= 0x10000;
            out[written++] = static_cast<char16_t>(0xD800 + (code >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out[written++] = static_cast<char16_t>(code);
        }
    }
    return written;
}

} // namespace platform
