#pragma once

#include "platform/CString.h"
#include "platform/WideFormat.h"
#include "platform/Message.h"

#include <vector>

// The text of a key in the current language, formatted with the arguments
// by the wide printf conventions. Translations come from outside, so the
// arguments are checked against every conversion of the text before it is
// formatted: a translation that does not fit falls back to the base text,
// and a base text that does not fit gives the empty text; both are logged.
CString GetStrValues(const char* key, const std::vector<platform::FormatValue>& args);

template <typename... Args>
CString GetStr(const char* key, const Args&... args)
{
    return GetStrValues(key, {platform::FormatValue(args)...});
}

// The translation of a text in the base language; its line ends become
// single line feeds first.
CString TranslateStr(CString text);

// Translates the captions of every descendant window except the controls
// that hold data (edit fields, combo and list boxes). extra is not used.
void TranslateChildControls(HWND parent, long extra);
