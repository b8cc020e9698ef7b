/*
 * Looks up texts by key, formats them with checked arguments, and translates the captions of
 * existing windows. A text goes from KvzTString through platform::wformatChecked; when the check
 * fails, the failure is logged and the base text gets its turn before the empty result. The
 * caption walk sends each window's text through the same line-end clean-up and lookup as a single
 * text. Nothing is kept here between calls.
 */
#include "commonui/LocalizedText.h"

#include "foundation/KvzTString.h"
#include "platform/gui/CWnd.h"
#include "sysutil/kvzLogger.h"

#include <string>

namespace {

constexpr const char* kLocalizedTextSource = "src/commonui/commonui";

void logFormatError(const wchar_t* format, const std::wstring& key, const wchar_t* text, const wchar_t* base = nullptr)
{
    const kvzLogger::kvzLogHelper log(kLocalizedTextSource, "GetStr", __LINE__, kvzLogger::LOG_ERROR, 0);
    if (base)
        log(format, key.c_str(), text, base);
    else
        log(format, key.c_str(), text);
}

bool equalsNoCase(const std::wstring& a, const wchar_t* b)
{
    return CString(a.c_str()).CompareNoCase(b) == 0;
}

} // namespace

CString GetStrValues(const char* key, const std::vector<platform::FormatValue>& args)
{
    // A null key is looked up as the empty key, so neither the lookup nor the length count below
    // meets a null pointer.
    const char* safeKey = key ? key : "";
    // Copied: the translator may reuse its buffer.
    std::wstring translated = KvzTString::get(safeKey, true);
    if (auto text = platform::wformatChecked(translated.c_str(), args))
        return CString(std::move(*text));

    const std::wstring wideKey(safeKey, safeKey + std::char_traits<char>::length(safeKey));
    const std::wstring base = KvzTString::get(safeKey, false);
    // A base text equal to the translation would fail the same check again, so only the second
    // message is logged then. When the two differ and neither fits, both messages are logged.
    if (base != translated) {
        logFormatError(L"[%s] - The string '%s' could not be formated.  It probably doesn't match the format "
                       L"specifier(s) found in '%s'.",
                       wideKey, translated.c_str(), base.c_str());
        if (auto text = platform::wformatChecked(base.c_str(), args))
            return CString(std::move(*text));
        translated = base;
    }
    logFormatError(L"[%s] - The string '%s' could not be formated.  It's likely that the expected format "
                   L"specifier(s) were not satisfied.",
                   wideKey, translated.c_str());
    return CString();
}

CString TranslateStr(CString text)
{
    // Pairs must go first: "a\r\nb" becomes "a\nb", while replacing single returns first would
    // turn it into "a\n\nb".
    text.Replace(L"\r\n", L"\n");
    text.Replace(L'\r', L'\n');
    return CString(KvzTString::translate(text));
}

void TranslateChildControls(HWND parent, long /*extra*/)
{
    constexpr std::size_t kMaxText = 999;
    CWnd* window = CWnd::FromHandle(parent);
    if (!window)
        return;
    for (CWnd* child : window->GetDescendants()) {
        const std::wstring className = child->GetClassName().substr(0, 127);
        if (equalsNoCase(className, L"Edit") || equalsNoCase(className, L"ComboBox") ||
            equalsNoCase(className, L"ListBox"))
            continue;
        const std::wstring text = child->GetWindowText().substr(0, kMaxText);
        child->SetWindowText(TranslateStr(CString(text)).str());
    }
}
