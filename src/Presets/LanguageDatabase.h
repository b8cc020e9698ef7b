#pragma once

#include "platform/CString.h"
#include "platform/CStringArray.h"

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The translations of the user-interface texts: the languages listed in
// mldb.xml, one translation file per language named after it, and the
// dictionary of the current language (English text to foreign text). Language
// 0 is the base language the English texts are written in; it is current at
// construction with an empty dictionary. Dictionaries travel to and from
// translators as workbooks.
//
// No locks: the host uses one database from its GUI thread.
class LanguageDatabase {
public:
    using Sheets = std::vector<std::pair<CString, std::unique_ptr<CStringArray>>>;

    LanguageDatabase() = default;
    virtual ~LanguageDatabase() = default;

    // folder ends with a path separator. True when it lists a language.
    bool Open(const CString& folder);
    void Close();

    std::map<int, CString> GetLanguages() const;
    CString GetLanguageName(int id) const;
    int GetCurrentLanguage() const { return m_currentLanguage; }
    bool SetCurrentLanguage(int id);
    // The smallest free id from 71 upwards, or -1.
    int AddLanguage(const CString& name);
    bool DeleteLanguage(const CString& name);

    // The given pointer itself when the text has no entry; the result stays
    // valid until the dictionary changes.
    const wchar_t* DictTranslate(const wchar_t* english) const;
    CString DictFindString(const CString& english) const;
    // The entry stays set in memory even when the file is not written.
    bool DictUpdateString(const CString& english, const CString& foreign);
    bool DictDeleteString(const CString& english);
    void ForEachTranslation(const std::function<void(const CString&, const CString&)>& visit) const;

    // Writes one sheet per table ("English", "Translated"), after the sheets
    // of a workbook already at the path; sheet names holding "]" are skipped.
    bool Export(const wchar_t* path, const Sheets& sheets) const;
    // Reads every table of the workbook past its header row into the
    // dictionary and saves the translation file. A failed read changes
    // nothing.
    bool Import(const wchar_t* path);

protected:
    // The build that offers Chinese alone; tests stand in for it.
    virtual bool chineseOnlyBuild() const;

private:
    void replaceValue(const CString& english, const CString& foreign);
    bool saveLanguages() const;
    bool saveTranslations() const;

    std::map<std::wstring, CString> m_translations;
    std::map<int, CString> m_languages;
    CString m_folder;
    int m_currentLanguage = 0;
};
