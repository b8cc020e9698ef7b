#pragma once

#include <string>

// The user locale's facts that date and list controls need, read through
// ICU: the short date's separator and field order, and the separator of
// lists. The process's default locale answers unless a locale was set by
// name (tests set "en_US" and "de_DE"); an empty name gives the default back.
class UserLocale {
public:
    static void SetLocale(const std::string& name);
    static std::string GetLocaleName();

    // The short date pattern, e.g. "M/d/yy" or "dd.MM.yy".
    static std::wstring GetShortDateFormat();
    // The first character between the short date's fields; empty when the
    // pattern has none.
    static std::wstring GetDateSeparator();
    // Scans the short date pattern: the first 'D' (any case) before any 'M'
    // puts the day first.
    static bool IsDayBeforeMonth();
    // A calendar date or a time of day as the locale writes it: the short
    // date ("12/19/26"), or the time with seconds ("4:31:07 PM"). Empty when
    // the fields form no date and time.
    static std::wstring FormatDate(int year, int month, int day);
    static std::wstring FormatTime(int hour, int minute, int second);
    // ";" where the decimal separator is a comma, "," elsewhere.
    static std::wstring GetListSeparator();
};
