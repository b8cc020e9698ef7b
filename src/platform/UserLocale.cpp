/*
 * Answers locale questions by asking ICU for a formatter, a pattern or a symbol table and
 * converting the result to a wide string. The name set by the caller sits in one mutex-guarded
 * global that every query reads afresh, and no formatter is kept, so a new name takes effect on
 * the next query. The separator and field order are found by scanning the short date pattern, not
 * a formatted date.
 */
#include "platform/UserLocale.h"

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <cwctype>
#include <memory>
#include <mutex>

namespace {

std::mutex g_userLocaleMutex;
std::string g_userLocaleName;

icu::Locale currentUserLocale()
{
    std::lock_guard<std::mutex> lock(g_userLocaleMutex);
    return g_userLocaleName.empty() ? icu::Locale::getDefault() : icu::Locale(g_userLocaleName.c_str());
}

std::wstring wideOfIcu(const icu::UnicodeString& text)
{
    std::wstring out;
    // Steps by code point: a surrogate pair has U16_LENGTH 2, so both halves are skipped and one
    // wchar_t takes the whole character.
    for (int32_t i = 0; i < text.length();) {
        const UChar32 c = text.char32At(i);
        out.push_back(static_cast<wchar_t>(c));
        i += U16_LENGTH(c);
    }
    return out;
}

// The fields as the locale writes them, in a zone without offsets so that
// what is given is what is shown.
std::wstring formatUserLocaleFields(icu::DateFormat* format, int year, int month, int day, int hour, int minute,
                                    int second)
{
    // Takes ownership before any check so that every early return frees the formatter; a null from
    // the ICU factory also ends here as an empty string.
    std::unique_ptr<icu::DateFormat> owned(format);
    if (!owned || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(*icu::TimeZone::getGMT(), status);
    if (U_FAILURE(status))
        return {};
    // The range checks let 30 February through. A strict calendar makes getTime fail on it, where
    // a lenient one would roll over into March.
    calendar.setLenient(false);
    // ICU counts months from zero, so December goes in as 11.
    calendar.set(year, month - 1, day, hour, minute, second);
    const UDate when = calendar.getTime(status);
    if (U_FAILURE(status))
        return {};
    // The instant was built in GMT. Formatted in a zone west of it, midnight would show as the
    // previous day.
    owned->setTimeZone(*icu::TimeZone::getGMT());
    icu::UnicodeString text;
    owned->format(when, text);
    return wideOfIcu(text);
}

} // namespace

std::wstring UserLocale::FormatDate(int year, int month, int day)
{
    return formatUserLocaleFields(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, currentUserLocale()),
                                  year, month, day, 0, 0, 0);
}

std::wstring UserLocale::FormatTime(int hour, int minute, int second)
{
    // The date only has to be valid, since the time style doesn't show it.
    return formatUserLocaleFields(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, currentUserLocale()),
                                  2000, 1, 1, hour, minute, second);
}

void UserLocale::SetLocale(const std::string& name)
{
    std::lock_guard<std::mutex> lock(g_userLocaleMutex);
    g_userLocaleName = name;
}

std::string UserLocale::GetLocaleName()
{
    return currentUserLocale().getName();
}

std::wstring UserLocale::GetShortDateFormat()
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, currentUserLocale()));
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format.get());
    if (simple == nullptr)
        return L"M/d/yy";
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return wideOfIcu(pattern);
}

std::wstring UserLocale::GetDateSeparator()
{
    const std::wstring pattern = GetShortDateFormat();
    bool inField = false;
    bool quoted = false;
    // With "dd.MM.yy" the first 'd' sets inField and the '.' is returned. White space is passed
    // over, so a pattern with only spaces between its fields gives an empty string.
    for (const wchar_t c : pattern) {
        if (c == L'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && std::iswalpha(c)) {
            inField = true;
        } else if (inField && !std::iswspace(c)) {
            return std::wstring(1, c);
        }
    }
    return {};
}

bool UserLocale::IsDayBeforeMonth()
{
    // Year letters are passed over: "yy/M/d" meets 'M' first and gives false. A pattern with
    // neither letter also gives false.
    for (const wchar_t c : GetShortDateFormat()) {
        const wchar_t upper = static_cast<wchar_t>(std::towupper(c));
        if (upper == L'M')
            return false;
        if (upper == L'D')
            return true;
    }
    return false;
}

std::wstring UserLocale::GetListSeparator()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(currentUserLocale(), status);
    if (U_FAILURE(status))
        return L",";
    const icu::UnicodeString decimal = symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol);
    // A list joined by the decimal character could not be split again: "1,5,2" might hold two
    // numbers or three.
    return decimal == icu::UnicodeString(u",") ? L";" : L",";
}
