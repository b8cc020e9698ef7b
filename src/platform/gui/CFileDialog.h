#pragma once

#include "platform/gui/GdiTypes.h"

#include <functional>
#include <optional>
#include <string>

class CWnd;

// File dialog flags.
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;

// The platform's file dialog, for opening or saving as. The filter is the
// platform's "description|pattern|...||" list; a chosen name without an
// extension gets the default one. OK gives IDOK and the path; cancelling or
// closing gives IDCANCEL and an empty path.
class CFileDialog {
public:
    struct Request {
        bool open = false;
        std::wstring defaultExtension;
        std::wstring fileName;
        DWORD flags = 0;
        std::wstring filter;
        CWnd* parent = nullptr;
    };
    // Answers the dialog in place of the operator: a path for OK, nothing for cancel.
    using Answerer = std::function<std::optional<std::wstring>(const Request&)>;

    CFileDialog(bool openFileDialog, const wchar_t* defaultExtension = nullptr, const wchar_t* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const wchar_t* filter = nullptr,
                CWnd* parent = nullptr);

    // While an answerer is set no dialog opens; an empty one gives the
    // operator the dialogs back. Returns the one replaced.
    static Answerer SetAnswerer(Answerer answerer);
    // The filter as Qt's dialog takes it: "description (patterns)" entries
    // separated by ";;".
    static std::wstring QtFilter(const std::wstring& filter);

    int DoModal();
    std::wstring GetPathName() const { return m_path; }

private:
    Request m_request;
    std::wstring m_path;
};
