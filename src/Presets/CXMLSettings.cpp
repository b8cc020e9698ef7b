/*
 * Reads and writes single texts in XML settings files that are looked up first in the user folder
 * and then in the factory folder. GetValue tries both copies through find(), while SetValue
 * touches the user copy alone and creates it when it is missing. Both put the key in upper case
 * first, so callers may pass it in any case. The author table methods are the same calls with
 * file, element and attribute fixed.
 */
#include "Presets/CXMLSettings.h"

#include "foundation/CEntity.h"
#include "foundation/kvzXMLFile.h"
#include "platform/FileName.h"
#include "sysutil/kvzPath.h"

#include <filesystem>

namespace {

const wchar_t* const kTables = L"tables.xml";

CString upper(const CString& key)
{
    CString result = key;
    result.MakeUpper();
    return result;
}

bool exists(const std::wstring& path)
{
    // With the error code overload a file system error counts as "not there" instead of throwing.
    std::error_code ignored;
    return std::filesystem::is_regular_file(platform::toPath(path), ignored);
}

// The first root child of that name whose attribute holds the key.
bool find(const std::wstring& path, const CString& element, const CString& attribute, const CString& key,
          CString& value)
{
    if (!exists(path))
        return false;
    const CEntity document(path.c_str(), L"settings", 0);
    // Only the key is quoted; element and attribute go into the query as they stand and must be
    // valid names there.
    const CEntity found = document.Query(L"%s[@%s = %s]", element.str().c_str(), attribute.str().c_str(),
                                         CEntity::QuoteStr(upper(key).str()).c_str());
    if (!found.IsValid())
        return false;
    // An element with empty text still counts as found, so an empty user value hides the factory
    // value and the default.
    value = CString(found.GetText());
    return true;
}

} // namespace

CString CXMLSettings::GetValue(const CString& fileName, const CString& element, const CString& attribute,
                               const CString& key, const CString& defaultValue)
{
    // The user copy holds only the keys the operator has written; every other
    // key keeps its factory value.
    CString value;
    // The order matters: the factory copy is searched only when the user copy lacks the key.
    if (find(kvzPath::getPath(kvzPath::UserSettings, fileName.str()), element, attribute, key, value) ||
        find(kvzPath::getPath(kvzPath::Settings, fileName.str()), element, attribute, key, value))
        return value;
    return defaultValue;
}

void CXMLSettings::SetValue(const CString& fileName, const CString& element, const CString& attribute,
                            const CString& key, const CString& value)
{
    const std::wstring path = kvzPath::getPath(kvzPath::UserSettings, fileName.str());
    kvzXMLFile file;
    // Opening fails for a missing file as well as for an unreadable one. The existence test tells
    // them apart, so a new document is started only where no file would be overwritten.
    if (!file.open(path, false)) {
        if (exists(path))
            return;
        file.newDocument(L"settings", false);
    }
    kvzXMLNode root = file.getRootElement();
    if (root.isValid()) {
        // The last argument asks for the element to be added when none matches.
        kvzXMLNode node = root.findElementByAttribute(element.str().c_str(), attribute.str().c_str(),
                                                      upper(key).str().c_str(), true);
        node.setValue(value.str().c_str());
    }
    file.save(path.c_str());
}

CString CXMLSettings::GetAuthorTableValue(const CString& calculationId, const CString& defaultValue)
{
    return GetValue(kTables, L"author", L"name", calculationId, defaultValue);
}

void CXMLSettings::SetAuthorTableValue(const CString& calculationId, const CString& author)
{
    SetValue(kTables, L"author", L"name", calculationId, author);
}
