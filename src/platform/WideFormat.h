#pragma once

#include <concepts>
#include <cstdarg>
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

// printf-style formatting that reads formats the way the system's texts are
// written:
//  - in a wide format, %s takes a wide string (const wchar_t*) and %S a
//    narrow one (const char*); %c a wide character and %C a narrow one.
//    In a narrow format it is the other way round. %hs/%hc are always
//    narrow, %ls/%ws/%lc/%wc always wide.
//  - %I64d/%I64u/%I64x take a 64-bit integer, %I32d a 32-bit one, %Id a
//    pointer-sized one; %lld, %zu, %jd, %td as in C. %ld reads a native long.
//  - d i u o x X c s f F e E g G a A p %, with flags "-+ #0", widths and
//    precisions (also "*"). %n writes nothing.
// Narrow strings are Windows-1252 text.
namespace platform {

// The printf-style entry points pass their arguments through a C "..."
// list, where a class object (a std::wstring, a CString, a path) would go as
// its bytes and be read as characters or a number. They take numbers, enums,
// pointers and nullptr only; a text goes by its c_str(). The compiler names
// the argument's type where the assertion fails.
template <typename T>
struct FormatArgument {
    using Type = std::decay_t<T>;
    static constexpr bool valid = std::is_arithmetic_v<Type> || std::is_enum_v<Type> || std::is_pointer_v<Type> ||
                                  std::is_null_pointer_v<Type>;
    static_assert(valid, "a printf-style argument of class type: pass a text by c_str(), a value by its number");
};

template <typename... Args>
inline constexpr bool kFormatArguments = (FormatArgument<Args>::valid && ... && true);

namespace detail {
std::wstring wformatList(const wchar_t* fmt, ...);
void wprintList(const wchar_t* fmt, ...);
std::string formatList(const char* fmt, ...);
} // namespace detail

template <typename... Args>
std::wstring wformat(const wchar_t* fmt, Args... args)
{
    static_assert(kFormatArguments<Args...>);
    return detail::wformatList(fmt, args...);
}
std::wstring vwformat(const wchar_t* fmt, va_list args);

// One argument of a checked formatting, kept with its kind. Texts are held
// by pointer: the value lives only as long as the argument it was made from.
class FormatValue {
public:
    enum class Kind { Integer, Floating, WideText, NarrowText, Pointer };

    template <typename T>
        requires std::is_integral_v<T> || std::is_enum_v<T>
    FormatValue(T value) : m_kind(Kind::Integer), m_integer(toBits(value)) {}
    FormatValue(long double value) : m_kind(Kind::Floating), m_floating(value) {}
    FormatValue(double value) : m_kind(Kind::Floating), m_floating(value) {}
    FormatValue(float value) : m_kind(Kind::Floating), m_floating(value) {}
    FormatValue(const wchar_t* text) : m_kind(Kind::WideText), m_pointer(text) {}
    FormatValue(const std::wstring& text) : m_kind(Kind::WideText), m_pointer(text.c_str()) {}
    FormatValue(const char* text) : m_kind(Kind::NarrowText), m_pointer(text) {}
    FormatValue(const std::string& text) : m_kind(Kind::NarrowText), m_pointer(text.c_str()) {}
    FormatValue(const void* address) : m_kind(Kind::Pointer), m_pointer(address) {}
    FormatValue(std::nullptr_t) : m_kind(Kind::Pointer) {}
    // Text classes that hand out their wide characters.
    template <typename T>
        requires(!std::is_pointer_v<T> && std::is_convertible_v<const T&, const wchar_t*>)
    FormatValue(const T& text) : FormatValue(static_cast<const wchar_t*>(text)) {}

    Kind kind() const { return m_kind; }
    // The integer's bits; the reader converts them to the width it wants.
    unsigned long long integer() const { return m_integer; }
    long double floating() const { return m_floating; }
    const wchar_t* wide() const { return static_cast<const wchar_t*>(m_pointer); }
    const char* narrow() const { return static_cast<const char*>(m_pointer); }
    const void* pointer() const { return m_pointer; }

private:
    template <typename T>
    static unsigned long long toBits(T value)
    {
        if constexpr (std::is_enum_v<T>)
            return toBits(static_cast<std::underlying_type_t<T>>(value));
        else if constexpr (std::is_signed_v<T>)
            return static_cast<unsigned long long>(static_cast<long long>(value));
        else
            return static_cast<unsigned long long>(value);
    }

    Kind m_kind;
    unsigned long long m_integer = 0;
    long double m_floating = 0;
    const void* m_pointer = nullptr;
};

// Formats like wformat from typed values, so a format from outside (a
// translation) cannot read an argument that is not there or of another
// kind: any conversion the values cannot satisfy gives no text at all.
// Integers of any width satisfy integer and character conversions; wide and
// narrow texts are different kinds. Values beyond the conversions are
// ignored, as printf ignores them.
std::optional<std::wstring> wformatChecked(const wchar_t* fmt, const std::vector<FormatValue>& values);

// Writes the formatted text to standard output as UTF-8 and flushes it.
template <typename... Args>
void wprint(const wchar_t* fmt, Args... args)
{
    static_assert(kFormatArguments<Args...>);
    detail::wprintList(fmt, args...);
}
void vwprint(const wchar_t* fmt, va_list args);

template <typename... Args>
std::string format(const char* fmt, Args... args)
{
    static_assert(kFormatArguments<Args...>);
    return detail::formatList(fmt, args...);
}
std::string vformat(const char* fmt, va_list args);

} // namespace platform
