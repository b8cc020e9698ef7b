/*
 * Keeps the list of languages and the dictionary of the current language in memory, backed by XML
 * files in one folder. Open reads the list from mldb.xml and must come first, since
 * SetCurrentLanguage finds the translation file through the language's name in that list. Lookups,
 * edits and the workbook import and export then work on the loaded dictionary. Each save rewrites
 * a whole file from its map, so the map must hold everything that is to stay in the file.
 */
#include "Presets/LanguageDatabase.h"

#include "Presets/Workbook.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "foundation/kvzXMLFile.h"
#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "sysutil/kvzLogger.h"

#include <cstdio>

namespace {

constexpr const char* kLanguageDbLogFile = "src/Presets/languagedatabase";
constexpr int kChinese = 36;
constexpr int kFirstAddedId = 71;
const wchar_t* const kSchemaInstance = L"http://www.w3.org/2001/XMLSchema-instance";

kvzXMLNode newRoot(kvzXMLFile& file, const wchar_t* name, const wchar_t* schema)
{
    file.newDocument(name, false);
    kvzXMLNode root = file.getRootElement();
    root.setAttribute(L"xmlns:xsi", kSchemaInstance);
    root.setAttribute(L"xsi:noNamespaceSchemaLocation", schema);
    return root;
}

// CDATA lets the texts hold characters such as "<" and "&" unescaped.
void appendCData(kvzXMLNode& parent, const wchar_t* name, const std::wstring& text)
{
    kvzXMLNode element = parent.createElement(name, nullptr);
    element.setCDATAValue(L"", text.c_str());
}

void logError(const char* function, const std::wstring& error)
{
    // The logged line number is that of this helper; the function name tells the callers apart.
    // The text is passed as an argument, so percent signs in it are not read as formats.
    kvzLogger::kvzLogHelper(kLanguageDbLogFile, function, __LINE__, kvzLogger::LOG_ERROR, 0)(L"%s", error.c_str());
}

} // namespace

bool LanguageDatabase::chineseOnlyBuild() const
{
    return utilsOrvena::isOEMChineseOnlyBuild();
}

// The folder must end with a separator, because file names are appended to it directly. When
// mldb.xml does not open, the former folder and list stay in place.
bool LanguageDatabase::Open(const CString& folder)
{
    kvzXMLFile file;
    if (!file.open((folder + L"mldb.xml").str(), false))
        return false;
    m_folder = folder;
    m_languages.clear();
    const kvzXMLNode root = file.getRootElement();
    for (kvzXMLNode child = root.getFirstChild(); child.isValid(); child = child.getNextElement()) {
        const std::wstring name = child.getValueByName(L"name", L"");
        // The name is also its translation file's name in this folder.
        if (!platform::isPlainFileName(name)) {
            logError(__func__, L"LanguageDatabase::Open: a language name that is no file name is left out: " + name);
            continue;
        }
        // An entry without an id is filed under -1; of two entries with one id, the later replaces
        // the earlier.
        m_languages[child.getIntChild(L"id", -1)] = CString(name);
    }
    return !m_languages.empty();
}

void LanguageDatabase::Close()
{
    m_languages.clear();
    m_folder = CString();
}

std::map<int, CString> LanguageDatabase::GetLanguages() const
{
    // The Chinese-only build offers this one entry whatever the loaded list holds.
    if (chineseOnlyBuild())
        return {{kChinese, CString(L"Chinese")}};
    return m_languages;
}

CString LanguageDatabase::GetLanguageName(int id) const
{
    const auto found = m_languages.find(id);
    return found == m_languages.end() ? CString() : found->second;
}

bool LanguageDatabase::SetCurrentLanguage(int id)
{
    // In the Chinese-only build, any id other than Chinese is treated as 0.
    if (chineseOnlyBuild() && id != kChinese)
        id = 0;
    if (id == m_currentLanguage)
        return true;
    const auto found = m_languages.find(id);
    // An unknown id leaves the current language and its dictionary as they are.
    if (found == m_languages.end())
        return false;
    m_currentLanguage = id;
    // The old texts go before the new file is read, so the dictionary never mixes two languages.
    m_translations.clear();
    // A text holding "]]>" is stored as adjacent CDATA sections; the
    // element's whole text is the value.
    const CEntity document((m_folder + found->second + L".xml").str().c_str(), 0);
    if (!document.IsValid())
        return false;
    std::vector<CEntity> entries;
    document.Query(entries, L"translation");
    for (const CEntity& entry : entries)
        replaceValue(CString(entry.Query(L"english[1]").GetText()), CString(entry.Query(L"foreign[1]").GetText()));
    return true;
}

int LanguageDatabase::AddLanguage(const CString& name)
{
    if (!platform::isPlainFileName(name.str()))
        return -1;
    // The map runs in ascending order of id, so stepping past each match finds the lowest free id
    // from 71 on: with 2, 71, 72 and 74 in use the result is 73. The same loop rejects a name that
    // is already listed.
    int candidate = kFirstAddedId;
    for (const auto& [id, existing] : m_languages) {
        if (existing == name)
            return -1;
        if (id == candidate)
            ++candidate;
    }
    // The entry has to be in the map before saving, as saveLanguages writes the map; it is taken
    // out again on failure so that memory and file agree.
    m_languages[candidate] = name;
    if (!saveLanguages()) {
        m_languages.erase(candidate);
        return -1;
    }
    return candidate;
}

bool LanguageDatabase::DeleteLanguage(const CString& name)
{
    for (auto it = m_languages.begin(); it != m_languages.end(); ++it) {
        if (it->second != name)
            continue;
        // Copied before the erase, which destroys the element and invalidates the iterator; the
        // copy restores the entry when saving fails.
        const std::pair<int, CString> removed = *it;
        m_languages.erase(it);
        if (!saveLanguages()) {
            m_languages.insert(removed);
            return false;
        }
        // The translation file goes only after the list without this language is saved, so a
        // failed save loses no translations. The result does not depend on whether the removal
        // succeeds.
        std::remove(platform::toUtf8((m_folder + name + L".xml").str()).c_str());
        return true;
    }
    return false;
}

// Returns the argument itself when there is no translation, null included. Otherwise the text
// belongs to the dictionary entry, so the pointer must not be kept across a change of the
// dictionary or language.
const wchar_t* LanguageDatabase::DictTranslate(const wchar_t* english) const
{
    if (!english)
        return english;
    const auto found = m_translations.find(english);
    return found == m_translations.end() ? english : static_cast<const wchar_t*>(found->second);
}

CString LanguageDatabase::DictFindString(const CString& english) const
{
    const auto found = m_translations.find(english.str());
    // Unlike DictTranslate, a missing entry gives an empty text, which looks the same as an entry
    // with an empty translation.
    return found == m_translations.end() ? CString() : found->second;
}

bool LanguageDatabase::DictUpdateString(const CString& english, const CString& foreign)
{
    replaceValue(english, foreign);
    return saveTranslations();
}

bool LanguageDatabase::DictDeleteString(const CString& english)
{
    // False means either that the text was not in the dictionary or that the file could not be
    // saved.
    if (m_translations.erase(english.str()) == 0)
        return false;
    return saveTranslations();
}

void LanguageDatabase::ForEachTranslation(const std::function<void(const CString&, const CString&)>& visit) const
{
    // The visitor runs while the map is being walked, so it must not delete entries or switch the
    // language.
    for (const auto& [english, foreign] : m_translations)
        visit(CString(english), foreign);
}

bool LanguageDatabase::Export(const wchar_t* path, const Sheets& sheets) const
{
    std::vector<Workbook::Sheet> book;
    std::wstring error;
    const std::wstring target = path ? path : L"";
    // The sheets of an existing workbook are read first and written back ahead of the new ones. If
    // it does not read, the export stops here and leaves the file alone.
    if (FILE* existing = std::fopen(platform::toUtf8(target).c_str(), "rb")) {
        std::fclose(existing);
        if (!Workbook::read(target, book, error)) {
            logError(__func__, L"LanguageDatabase::Export: " + error);
            return false;
        }
    }
    for (const auto& [name, texts] : sheets) {
        // Sheet names with a closing bracket are left out here, and Import passes over them too.
        if (name.Find(L']') >= 0)
            continue;
        Workbook::Sheet sheet{name.str(), {{std::wstring(L"English"), std::wstring(L"Translated")}}};
        // A null text list still yields a sheet, with just the heading row.
        for (int i = 0; texts && i < texts->GetSize(); ++i) {
            const CString& english = texts->GetAt(i);
            Workbook::Cell translated;
            if (m_currentLanguage != 0) {
                const wchar_t* foreign = DictTranslate(english);
                // DictTranslate hands back the English text when it finds nothing, so an equal
                // text leaves the cell empty. The translator sees a gap, and Import skips the row
                // if it stays empty.
                if (english.str() != foreign)
                    translated = std::wstring(foreign);
            }
            sheet.rows.push_back({english.str(), translated});
        }
        book.push_back(std::move(sheet));
    }
    if (!Workbook::write(target, book, error)) {
        logError(__func__, L"LanguageDatabase::Export: " + error);
        return false;
    }
    return true;
}

bool LanguageDatabase::Import(const wchar_t* path)
{
    std::vector<Workbook::Sheet> book;
    std::wstring error;
    if (!Workbook::read(path ? path : L"", book, error)) {
        logError(__func__, L"LanguageDatabase::Import: " + error);
        return false;
    }
    // Applied to a copy so that a translation file that cannot be written
    // leaves the dictionary as it was.
    auto before = m_translations;
    for (const Workbook::Sheet& sheet : book) {
        if (sheet.name.find(L']') != std::wstring::npos)
            continue;
        // Row 0 is the heading that Export writes, so the texts start at row 1.
        for (size_t row = 1; row < sheet.rows.size(); ++row) {
            const auto& cells = sheet.rows[row];
            // Both cells must hold text: a row with "Depth" and a blank second cell leaves an
            // existing translation of "Depth" untouched.
            if (cells.size() < 2 || !cells[0] || !cells[1] || cells[0]->empty() || cells[1]->empty())
                continue;
            replaceValue(CString(*cells[0]), CString(*cells[1]));
        }
    }
    if (!saveTranslations()) {
        m_translations = std::move(before);
        return false;
    }
    return true;
}

void LanguageDatabase::replaceValue(const CString& english, const CString& foreign)
{
    // Replaces an existing translation, so the last of several entries for one English text wins,
    // both on loading and on import.
    m_translations.insert_or_assign(english.str(), foreign);
}

bool LanguageDatabase::saveLanguages() const
{
    kvzXMLFile file;
    kvzXMLNode root = newRoot(file, L"languages", L"mldb.xsd");
    for (const auto& [id, name] : m_languages) {
        kvzXMLNode language = root.createElement(L"language", nullptr);
        language.createElement(L"name", name);
        language.createElement(L"id", std::to_wstring(id).c_str());
    }
    return file.save((m_folder + L"mldb.xml").str().c_str());
}

bool LanguageDatabase::saveTranslations() const
{
    const auto language = m_languages.find(m_currentLanguage);
    // The file is named after the current language, so nothing can be saved when that language is
    // not in the list, for instance after its deletion.
    if (language == m_languages.end())
        return false;
    kvzXMLFile file;
    kvzXMLNode root = newRoot(file, L"translations", L"translations.xsd");
    for (const auto& [english, foreign] : m_translations) {
        kvzXMLNode entry = root.createElement(L"translation", nullptr);
        appendCData(entry, L"english", english);
        appendCData(entry, L"foreign", foreign.str());
    }
    return file.save((m_folder + language->second + L".xml").str().c_str());
}
