#include "platform/WideFormat.h"

#include "platform/CodePage.h"
#include "platform/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>

namespace platform {

namespace {

enum class Length { None, Char, Short, Long, LongLong, Int32, Int64, Size, IntMax, PtrDiff, LongDouble, Wide };

struct Spec {
    std::string flags;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    wchar_t conversion = 0;
};

// Owns a copy of the caller's argument list so it can be handed around.
class Args {
public:
    explicit Args(va_list args) { va_copy(m_args, args); }
    ~Args() { va_end(m_args); }
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;

    template <typename T>
    T next() { return va_arg(m_args, T); }

private:
    va_list m_args;
};

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

int parseNumber(std::wstring_view fmt, std::size_t& pos)
{
    long value = 0;
    while (pos < fmt.size() && isDigit(fmt[pos])) {
        if (value < 100000)
            value = value * 10 + (fmt[pos] - L'0');
        ++pos;
    }
    return static_cast<int>(value);
}

bool startsWith(std::wstring_view fmt, std::size_t pos, std::wstring_view prefix)
{
    return fmt.substr(pos, prefix.size()) == prefix;
}

Length parseLength(std::wstring_view fmt, std::size_t& pos)
{
    struct Modifier { std::wstring_view text; Length length; };
    static constexpr Modifier kModifiers[] = {
        {L"I64", Length::Int64}, {L"I32", Length::Int32}, {L"hh", Length::Char}, {L"ll", Length::LongLong},
        {L"I", Length::Size},    {L"h", Length::Short},    {L"l", Length::Long},  {L"q", Length::LongLong},
        {L"L", Length::LongDouble}, {L"z", Length::Size},  {L"j", Length::IntMax}, {L"t", Length::PtrDiff},
        {L"w", Length::Wide},
    };
    for (const Modifier& m : kModifiers) {
        if (startsWith(fmt, pos, m.text)) {
            pos += m.text.size();
            return m.length;
        }
    }
    return Length::None;
}

// Parses the conversion that starts just behind a '%'; false when the text
// is not a complete conversion.
bool parseSpec(std::wstring_view fmt, std::size_t& pos, Args& args, Spec& spec)
{
    while (pos < fmt.size() && std::wcschr(L"-+ #0", fmt[pos]) && fmt[pos] != 0)
        spec.flags.push_back(static_cast<char>(fmt[pos++]));
    if (pos < fmt.size() && fmt[pos] == L'*') {
        ++pos;
        spec.width = args.next<int>();
        if (spec.width < 0) {
            spec.flags.push_back('-');
            spec.width = spec.width == INT32_MIN ? 0 : -spec.width;
        }
    } else if (pos < fmt.size() && isDigit(fmt[pos])) {
        spec.width = parseNumber(fmt, pos);
    }
    if (pos < fmt.size() && fmt[pos] == L'.') {
        ++pos;
        if (pos < fmt.size() && fmt[pos] == L'*') {
            ++pos;
            spec.precision = args.next<int>();
            if (spec.precision < 0)
                spec.precision = -1;
        } else {
            spec.precision = parseNumber(fmt, pos);
        }
    }
    spec.length = parseLength(fmt, pos);
    if (pos >= fmt.size())
        return false;
    spec.conversion = fmt[pos++];
    return true;
}

bool hasFlag(const Spec& spec, char flag)
{
    return spec.flags.find(flag) != std::string::npos;
}

void appendPadded(std::wstring& out, std::wstring_view text, const Spec& spec)
{
    const std::size_t width = spec.width > 0 ? static_cast<std::size_t>(spec.width) : 0;
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    const bool left = hasFlag(spec, '-');
    if (!left)
        out.append(pad, L' ');
    out.append(text);
    if (left)
        out.append(pad, L' ');
}

// Builds the C format of one numeric conversion from validated pieces only.
std::string cFormat(const Spec& spec, const char* lengthModifier)
{
    std::string f = "%" + spec.flags;
    if (spec.width >= 0)
        f += std::to_string(spec.width);
    if (spec.precision >= 0)
        f.append(1, '.').append(std::to_string(spec.precision));
    f += lengthModifier;
    f.push_back(static_cast<char>(spec.conversion));
    return f;
}

template <typename T>
void appendNumber(std::wstring& out, const Spec& spec, const char* lengthModifier, T value)
{
    const std::string f = cFormat(spec, lengthModifier);
    char small[128];
    const int n = std::snprintf(small, sizeof small, f.c_str(), value);
    if (n < 0)
        return;
    std::string text;
    if (static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else {
        text.resize(static_cast<std::size_t>(n) + 1);
        std::snprintf(text.data(), text.size(), f.c_str(), value);
        text.resize(static_cast<std::size_t>(n));
    }
    out.append(text.begin(), text.end()); // snprintf wrote ASCII only
}

void appendSigned(std::wstring& out, const Spec& spec, Args& args)
{
    switch (spec.length) {
    case Length::Char: return appendNumber(out, spec, "", static_cast<int>(static_cast<signed char>(args.next<int>())));
    case Length::Short: return appendNumber(out, spec, "", static_cast<int>(static_cast<short>(args.next<int>())));
    case Length::Long: return appendNumber(out, spec, "l", args.next<long>());
    case Length::LongLong:
    case Length::Int64: return appendNumber(out, spec, "ll", args.next<long long>());
    case Length::Size:
    case Length::PtrDiff: return appendNumber(out, spec, "t", args.next<std::ptrdiff_t>());
    case Length::IntMax: return appendNumber(out, spec, "j", args.next<intmax_t>());
    default: return appendNumber(out, spec, "", args.next<int>());
    }
}

void appendUnsigned(std::wstring& out, const Spec& spec, Args& args)
{
    switch (spec.length) {
    case Length::Char: return appendNumber(out, spec, "", static_cast<unsigned>(static_cast<unsigned char>(args.next<unsigned>())));
    case Length::Short: return appendNumber(out, spec, "", static_cast<unsigned>(static_cast<unsigned short>(args.next<unsigned>())));
    case Length::Long: return appendNumber(out, spec, "l", args.next<unsigned long>());
    case Length::LongLong:
    case Length::Int64: return appendNumber(out, spec, "ll", args.next<unsigned long long>());
    case Length::Size:
    case Length::PtrDiff: return appendNumber(out, spec, "z", args.next<std::size_t>());
    case Length::IntMax: return appendNumber(out, spec, "j", args.next<uintmax_t>());
    default: return appendNumber(out, spec, "", args.next<unsigned>());
    }
}

void appendFloating(std::wstring& out, const Spec& spec, Args& args)
{
    if (spec.length == Length::LongDouble)
        return appendNumber(out, spec, "L", args.next<long double>());
    appendNumber(out, spec, "", args.next<double>());
}

// Whether a %s/%c-type conversion takes wide text, by the rules above.
bool takesWide(const Spec& spec, bool wideFormat)
{
    if (spec.length == Length::Short)
        return false;
    if (spec.length == Length::Long || spec.length == Length::Wide)
        return true;
    const bool lower = spec.conversion == L's' || spec.conversion == L'c';
    return lower == wideFormat;
}

std::wstring_view limited(std::wstring_view text, const Spec& spec)
{
    if (spec.precision >= 0 && text.size() > static_cast<std::size_t>(spec.precision))
        return text.substr(0, static_cast<std::size_t>(spec.precision));
    return text;
}

void appendString(std::wstring& out, const Spec& spec, Args& args, bool wideFormat)
{
    std::wstring text;
    if (takesWide(spec, wideFormat)) {
        const wchar_t* s = args.next<const wchar_t*>();
        text = s ? std::wstring(s) : std::wstring(L"(null)");
    } else {
        const char* s = args.next<const char*>();
        text = s ? cp1252ToWide(s) : std::wstring(L"(null)");
    }
    appendPadded(out, limited(text, spec), spec);
}

void appendChar(std::wstring& out, const Spec& spec, Args& args, bool wideFormat)
{
    const int value = args.next<int>();
    const wchar_t ch = takesWide(spec, wideFormat) ? static_cast<wchar_t>(value)
                                                   : cp1252ToWideChar(static_cast<unsigned char>(value));
    appendPadded(out, std::wstring_view(&ch, 1), spec);
}

void appendConversion(std::wstring& out, const Spec& spec, Args& args, bool wideFormat)
{
    switch (spec.conversion) {
    case L'd': case L'i':
        return appendSigned(out, spec, args);
    case L'u': case L'o': case L'x': case L'X':
        return appendUnsigned(out, spec, args);
    case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A':
        return appendFloating(out, spec, args);
    case L's': case L'S':
        return appendString(out, spec, args, wideFormat);
    case L'c': case L'C':
        return appendChar(out, spec, args, wideFormat);
    case L'p':
        return appendNumber(out, Spec{hasFlag(spec, '-') ? "-" : "", spec.width, -1, Length::None, L'p'}, "",
                            args.next<void*>());
    case L'n':
        args.next<void*>(); // never written through: a format must not write memory
        return;
    default:
        return;
    }
}

bool isKnownConversion(wchar_t c)
{
    return c != 0 && std::wcschr(L"diuoxXfFeEgGaAsScCpn", c) != nullptr;
}

std::wstring formatAll(std::wstring_view fmt, va_list argList, bool wideFormat)
{
    Args args(argList);
    std::wstring out;
    std::size_t pos = 0;
    while (pos < fmt.size()) {
        const std::size_t percent = fmt.find(L'%', pos);
        if (percent == std::wstring_view::npos) {
            out.append(fmt.substr(pos));
            break;
        }
        out.append(fmt.substr(pos, percent - pos));
        pos = percent + 1;
        if (pos < fmt.size() && fmt[pos] == L'%') {
            out.push_back(L'%');
            ++pos;
            continue;
        }
        Spec spec;
        if (!parseSpec(fmt, pos, args, spec) || !isKnownConversion(spec.conversion)) {
            // Not a conversion: keep the text as written.
            out.append(fmt.substr(percent, pos - percent));
            continue;
        }
        appendConversion(out, spec, args, wideFormat);
    }
    return out;
}

} // namespace

std::wstring vwformat(const wchar_t* fmt, va_list args)
{
    if (!fmt)
        return {};
    return formatAll(fmt, args, true);
}

std::wstring wformat(const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::wstring out = vwformat(fmt, args);
    va_end(args);
    return out;
}

void vwprint(const wchar_t* fmt, va_list args)
{
    const std::string text = toUtf8(vwformat(fmt, args));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void wprint(const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vwprint(fmt, args);
    va_end(args);
}

std::string vformat(const char* fmt, va_list args)
{
    if (!fmt)
        return {};
    return wideToCp1252(formatAll(cp1252ToWide(fmt), args, false));
}

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

} // namespace platform
