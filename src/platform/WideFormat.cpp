/*
 * Formats printf-style text by walking a wide format string once and appending each literal run or
 * converted argument to a wide result. The walk is a template over its argument source: VaArgs
 * reads a C argument list and trusts the format, while ValueArgs checks every read against typed
 * values and remembers a mismatch. Numbers are delegated to snprintf, whereas texts and characters
 * are decoded and padded here. Narrow formats are widened from Windows-1252 first and the result
 * is converted back, so both kinds share one parser. Arguments must be read strictly in the order
 * width, precision, value.
 */
#include "platform/WideFormat.h"

#include "platform/CodePage.h"
#include "platform/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>
#include <type_traits>

namespace platform {

namespace {

// None, Int32 and any modifier a conversion has no case for fall to the default branch, which
// reads a plain int, unsigned or double.
enum class Length { None, Char, Short, Long, LongLong, Int32, Int64, Size, IntMax, PtrDiff, LongDouble, Wide };

// A width or precision of -1 means "not given". That differs from 0: "%.0f" asks for no decimals,
// while "%f" gets the C default of six.
struct Directive {
    std::string flags;
    int width = -1;
    int precision = -1;
    Length length = Length::None;
    wchar_t conversion = 0;
};

// Owns a copy of the caller's argument list so it can be handed around.
class VaArgs {
public:
    // Copying leaves the caller's list where it was, and keeping the copy in a member lets nested
    // calls advance one common position through a reference.
    explicit VaArgs(va_list args) { va_copy(m_args, args); }
    ~VaArgs() { va_end(m_args); }
    VaArgs(const VaArgs&) = delete;
    VaArgs& operator=(const VaArgs&) = delete;

    // T must be the type after C's default promotions: a char or short is fetched as int and a
    // float as double. Asking for the narrow type is undefined behaviour.
    template <typename T>
    T next() { return va_arg(m_args, T); }

private:
    va_list m_args;
};

// Hands out typed values in order; a value missing or of another kind than
// the conversion reads marks the whole formatting as failed and reads as 0.
class ValueArgs {
public:
    explicit ValueArgs(const std::vector<FormatValue>& values) : m_values(values) {}

    // A failure does not stop the formatting; the caller tests failed() once at the end. A value
    // of the wrong kind is still consumed, so later conversions stay aligned with their values.
    template <typename T>
    T next()
    {
        if (m_next >= m_values.size()) {
            m_failed = true;
            return T{};
        }
        const FormatValue& value = m_values[m_next++];
        using Kind = FormatValue::Kind;
        if constexpr (std::is_integral_v<T>) {
            // The stored 64 bits are cut to the requested width: -1 is held as 64 set bits and
            // reads back as -1 for int or 4294967295 for unsigned.
            if (value.kind() == Kind::Integer)
                return static_cast<T>(value.integer());
        } else if constexpr (std::is_floating_point_v<T>) {
            if (value.kind() == Kind::Floating)
                return static_cast<T>(value.floating());
        } else if constexpr (std::is_same_v<T, const wchar_t*>) {
            if (value.kind() == Kind::WideText)
                return value.wide();
        } else if constexpr (std::is_same_v<T, const char*>) {
            if (value.kind() == Kind::NarrowText)
                return value.narrow();
        } else if constexpr (std::is_same_v<T, void*>) {
            // Any address may be shown, texts included.
            if (value.kind() != Kind::Integer && value.kind() != Kind::Floating)
                return const_cast<void*>(value.pointer());
        }
        m_failed = true;
        return T{};
    }

    bool failed() const { return m_failed; }

private:
    const std::vector<FormatValue>& m_values;
    std::size_t m_next = 0;
    bool m_failed = false;
};

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Returns 0 without moving when there is no digit, which makes "%.f" mean precision 0.
int parseNumber(std::wstring_view fmt, std::size_t& pos)
{
    long value = 0;
    while (pos < fmt.size() && isDigit(fmt[pos])) {
        // Once the value has six digits, further ones are skipped but still consumed, so it cannot
        // overflow: "1234567" yields 123456.
        if (value < 100000)
            value = value * 10 + (fmt[pos] - L'0');
        ++pos;
    }
    return static_cast<int>(value);
}

// Needs pos <= fmt.size(), because substr throws beyond that. At the very end it compares an empty
// view and returns false.
bool startsWith(std::wstring_view fmt, std::size_t pos, std::wstring_view prefix)
{
    return fmt.substr(pos, prefix.size()) == prefix;
}

Length parseLength(std::wstring_view fmt, std::size_t& pos)
{
    struct Modifier { std::wstring_view text; Length length; };
    // The first match wins, so longer modifiers must stand before their own prefixes. With "I"
    // ahead of "I64", "%I64d" would be read as a pointer-sized length followed by the conversion
    // '6'.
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
template <typename Args>
bool parseDirective(std::wstring_view fmt, std::size_t& pos, Args& args, Directive& directive)
{
    // wcschr also finds the terminating zero of its set, hence the separate test for a null
    // character.
    while (pos < fmt.size() && std::wcschr(L"-+ #0", fmt[pos]) && fmt[pos] != 0)
        directive.flags.push_back(static_cast<char>(fmt[pos++]));
    if (pos < fmt.size() && fmt[pos] == L'*') {
        ++pos;
        directive.width = args.template next<int>();
        // A negative "*" width means left-aligned, as in C: -8 becomes the flag '-' with width 8.
        // INT32_MIN has no positive counterpart in int, so it becomes 0 instead of overflowing.
        if (directive.width < 0) {
            directive.flags.push_back('-');
            directive.width = directive.width == INT32_MIN ? 0 : -directive.width;
        }
    } else if (pos < fmt.size() && isDigit(fmt[pos])) {
        directive.width = parseNumber(fmt, pos);
    }
    if (pos < fmt.size() && fmt[pos] == L'.') {
        ++pos;
        if (pos < fmt.size() && fmt[pos] == L'*') {
            ++pos;
            directive.precision = args.template next<int>();
            // A negative "*" precision counts as not given.
            if (directive.precision < 0)
                directive.precision = -1;
        } else {
            directive.precision = parseNumber(fmt, pos);
        }
    }
    directive.length = parseLength(fmt, pos);
    // The format ended before a conversion letter, as in "%5" or "%-". pos has already moved past
    // what was read, which formatAll relies on to copy that text.
    if (pos >= fmt.size())
        return false;
    directive.conversion = fmt[pos++];
    return true;
}

bool hasFlag(const Directive& directive, char flag)
{
    return directive.flags.find(flag) != std::string::npos;
}

// Pads with spaces only, counted in wchar_t units, and never shortens: "abc" at width 5 gets two
// spaces, in front or, with '-', behind.
void appendPadded(std::wstring& out, std::wstring_view text, const Directive& directive)
{
    const std::size_t width = directive.width > 0 ? static_cast<std::size_t>(directive.width) : 0;
    const std::size_t pad = width > text.size() ? width - text.size() : 0;
    const bool left = hasFlag(directive, '-');
    if (!left)
        out.append(pad, L' ');
    out.append(text);
    if (left)
        out.append(pad, L' ');
}

// Builds the C format of one numeric conversion from validated pieces only.
std::string cFormat(const Directive& directive, const char* lengthModifier)
{
    // The length modifier is passed in to match the C type actually fetched; the one in the source
    // format may be unknown to the C library. Flag '-', width 8, precision 3, "ll" and 'd' give
    // "%-8.3lld".
    std::string f = "%" + directive.flags;
    if (directive.width >= 0)
        f += std::to_string(directive.width);
    if (directive.precision >= 0)
        f.append(1, '.').append(std::to_string(directive.precision));
    f += lengthModifier;
    f.push_back(static_cast<char>(directive.conversion));
    return f;
}

// The C library formats one number by a conversion built from the directive,
// so its format cannot be a literal.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <typename T>
void appendNumber(std::wstring& out, const Directive& directive, const char* lengthModifier, T value)
{
    // The type T must agree with lengthModifier and the conversion letter, since snprintf cannot
    // check it.
    const std::string f = cFormat(directive, lengthModifier);
    char small[128];
    const int n = std::snprintf(small, sizeof small, f.c_str(), value);
    if (n < 0)
        return;
    std::string text;
    if (static_cast<std::size_t>(n) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(n));
    } else {
        // snprintf returned the full length without the terminator, so a second pass has room for
        // n + 1 characters and the terminator is then cut off. "%200d" returns 200, which does not
        // fit in small.
        text.resize(static_cast<std::size_t>(n) + 1);
        std::snprintf(text.data(), text.size(), f.c_str(), value);
        text.resize(static_cast<std::size_t>(n));
    }
    out.append(text.begin(), text.end()); // snprintf wrote ASCII only
}
#pragma GCC diagnostic pop

// Char and Short are fetched as int because of promotion, then narrowed so that only the low bits
// show: 300 with "%hhd" prints 44. The "I64" and "I" modifiers are rewritten here to "ll" and "t".
template <typename Args>
void appendSigned(std::wstring& out, const Directive& directive, Args& args)
{
    switch (directive.length) {
    case Length::Char: return appendNumber(out, directive, "", static_cast<int>(static_cast<signed char>(args.template next<int>())));
    case Length::Short: return appendNumber(out, directive, "", static_cast<int>(static_cast<short>(args.template next<int>())));
    case Length::Long: return appendNumber(out, directive, "l", args.template next<long>());
    case Length::LongLong:
    case Length::Int64: return appendNumber(out, directive, "ll", args.template next<long long>());
    case Length::Size:
    case Length::PtrDiff: return appendNumber(out, directive, "t", args.template next<std::ptrdiff_t>());
    case Length::IntMax: return appendNumber(out, directive, "j", args.template next<intmax_t>());
    default: return appendNumber(out, directive, "", args.template next<int>());
    }
}

// Mirrors appendSigned with unsigned types. Going through unsigned char first keeps sign extension
// out of the result: -1 with "%hhu" prints 255, not 4294967295.
template <typename Args>
void appendUnsigned(std::wstring& out, const Directive& directive, Args& args)
{
    switch (directive.length) {
    case Length::Char: return appendNumber(out, directive, "", static_cast<unsigned>(static_cast<unsigned char>(args.template next<unsigned>())));
    case Length::Short: return appendNumber(out, directive, "", static_cast<unsigned>(static_cast<unsigned short>(args.template next<unsigned>())));
    case Length::Long: return appendNumber(out, directive, "l", args.template next<unsigned long>());
    case Length::LongLong:
    case Length::Int64: return appendNumber(out, directive, "ll", args.template next<unsigned long long>());
    case Length::Size:
    case Length::PtrDiff: return appendNumber(out, directive, "z", args.template next<std::size_t>());
    case Length::IntMax: return appendNumber(out, directive, "j", args.template next<uintmax_t>());
    default: return appendNumber(out, directive, "", args.template next<unsigned>());
    }
}

template <typename Args>
void appendFloating(std::wstring& out, const Directive& directive, Args& args)
{
    // Only "L" reads a long double; a float argument arrives as double, so every other length
    // reads that.
    if (directive.length == Length::LongDouble)
        return appendNumber(out, directive, "L", args.template next<long double>());
    appendNumber(out, directive, "", args.template next<double>());
}

// Whether a %s/%c-type conversion takes wide text, by the rules above.
bool takesWide(const Directive& directive, bool wideFormat)
{
    if (directive.length == Length::Short)
        return false;
    if (directive.length == Length::Long || directive.length == Length::Wide)
        return true;
    // Without a deciding modifier, the lower-case letter follows the format's own width and the
    // upper-case one the opposite: %s in a wide format and %S in a narrow one both take wide text.
    const bool lower = directive.conversion == L's' || directive.conversion == L'c';
    return lower == wideFormat;
}

// The result is a view into text, which must outlive it. The precision counts wide characters
// after decoding, not source bytes.
std::wstring_view limited(std::wstring_view text, const Directive& directive)
{
    if (directive.precision >= 0 && text.size() > static_cast<std::size_t>(directive.precision))
        return text.substr(0, static_cast<std::size_t>(directive.precision));
    return text;
}

template <typename Args>
void appendString(std::wstring& out, const Directive& directive, Args& args, bool wideFormat)
{
    std::wstring text;
    if (takesWide(directive, wideFormat)) {
        const wchar_t* s = args.template next<const wchar_t*>();
        // The whole string is copied before the precision cuts it, so it must be null-terminated
        // even under "%.3s". A null pointer prints "(null)", which is cut and padded like any
        // other text.
        text = s ? std::wstring(s) : std::wstring(L"(null)");
    } else {
        const char* s = args.template next<const char*>();
        text = s ? cp1252ToWide(s) : std::wstring(L"(null)");
    }
    appendPadded(out, limited(text, directive), directive);
}

template <typename Args>
void appendChar(std::wstring& out, const Directive& directive, Args& args, bool wideFormat)
{
    // Wide and narrow characters alike are read as int. For the narrow case the cast to unsigned
    // char maps a negative char to its code page position, such as -23 to 233.
    const int value = args.template next<int>();
    const wchar_t ch = takesWide(directive, wideFormat) ? static_cast<wchar_t>(value)
                                                   : cp1252ToWideChar(static_cast<unsigned char>(value));
    // The explicit length of 1 lets a zero character be appended like any other.
    appendPadded(out, std::wstring_view(&ch, 1), directive);
}

template <typename Args>
void appendConversion(std::wstring& out, const Directive& directive, Args& args, bool wideFormat)
{
    switch (directive.conversion) {
    case L'd': case L'i':
        return appendSigned(out, directive, args);
    case L'u': case L'o': case L'x': case L'X':
        return appendUnsigned(out, directive, args);
    case L'f': case L'F': case L'e': case L'E': case L'g': case L'G': case L'a': case L'A':
        return appendFloating(out, directive, args);
    case L's': case L'S':
        return appendString(out, directive, args, wideFormat);
    case L'c': case L'C':
        return appendChar(out, directive, args, wideFormat);
    case L'p':
        // C defines only '-' and a width for %p, so the other flags, the precision and the length
        // are dropped before snprintf sees them.
        return appendNumber(out, Directive{hasFlag(directive, '-') ? "-" : "", directive.width, -1, Length::None, L'p'}, "",
                            args.template next<void*>());
    case L'n':
        // The argument is still consumed, so that the conversions after it read their own values.
        args.template next<void*>(); // never written through: a format must not write memory
        return;
    default:
        return;
    }
}

bool isKnownConversion(wchar_t c)
{
    // Zero is excluded first because wcschr would match the terminator of the list.
    return c != 0 && std::wcschr(L"diuoxXfFeEgGaAsScCpn", c) != nullptr;
}

// Each pass copies the literal text up to the next '%' and then handles one conversion, with pos
// always left just behind what was consumed.
template <typename Args>
std::wstring formatAll(std::wstring_view fmt, Args& args, bool wideFormat)
{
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
        Directive directive;
        // For "%5%" the conversion letter is '%', which is not in the known list, so all three
        // characters are copied. Arguments already taken by a "*" are not given back.
        if (!parseDirective(fmt, pos, args, directive) || !isKnownConversion(directive.conversion)) {
            // Not a conversion: keep the text as written.
            out.append(fmt.substr(percent, pos - percent));
            continue;
        }
        appendConversion(out, directive, args, wideFormat);
    }
    return out;
}

} // namespace

// A null format gives an empty text. The caller's list is only copied, so the caller still ends it
// with va_end.
std::wstring vwformat(const wchar_t* fmt, va_list args)
{
    if (!fmt)
        return {};
    VaArgs source(args);
    return formatAll(fmt, source, true);
}

std::wstring detail::wformatList(const wchar_t* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::wstring out = vwformat(fmt, args);
    va_end(args);
    return out;
}

std::optional<std::wstring> wformatChecked(const wchar_t* fmt, const std::vector<FormatValue>& values)
{
    // A null format counts as success with an empty text; nullopt is kept for values that do not
    // fit.
    if (!fmt)
        return std::wstring();
    ValueArgs source(values);
    std::wstring out = formatAll(fmt, source, true);
    // Tested after the whole format has been walked: one bad conversion discards the complete
    // text, including parts that were formatted properly.
    if (source.failed())
        return std::nullopt;
    return out;
}

void vwprint(const wchar_t* fmt, va_list args)
{
    const std::string text = toUtf8(vwformat(fmt, args));
    // Written by length, so a zero character produced by %c does not cut the output short.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void detail::wprintList(const wchar_t* fmt, ...)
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
    VaArgs source(args);
    // The false makes %s and %c take narrow text. The widened format is a temporary that lives
    // until the end of this full expression, so the view formatAll holds on it stays valid.
    return wideToCp1252(formatAll(cp1252ToWide(fmt), source, false));
}

std::string detail::formatList(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

} // namespace platform
