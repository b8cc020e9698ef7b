#include "widgets/CThumbNailer.h"

#include "utility/DataFileExtension.h"

#include <QString>

#include <cwctype>

namespace {

CString changeCase(const std::wstring& text, bool upper)
{
    std::wstring result = text;
    for (wchar_t& ch : result)
        ch = static_cast<wchar_t>(upper ? std::towupper(ch) : std::towlower(ch));
    return CString(result);
}

} // namespace

CString CThumbNailer::GetExtension(const CString& path)
{
    const std::wstring& text = path.str();
    const auto dot = text.rfind(L'.');
    return changeCase(dot == std::wstring::npos ? text : text.substr(dot + 1), false);
}

CString CThumbNailer::GetResearchExtension(const CString& path)
{
    return changeCase(GetExtension(path).str(), true);
}

bool CThumbNailer::IsResearchExtension(const CString& extension)
{
    const auto type = fileExtensionDataType(QString::fromStdWString(L"." + extension.str()));
    return type && *type != udtScreen && *type != udtPNG;
}

bool CThumbNailer::IsResearchFile(const CString& path)
{
    const CString extension = GetExtension(path);
    return !(extension == L"xml") && IsResearchExtension(extension);
}
