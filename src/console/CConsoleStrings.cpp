/*
 * Gathers the distinct texts of the touch layouts by walking the protocol folders and reading each
 * layouts.xml found there. All files feed one set, which is copied to the caller's list only at
 * the end.
 */
#include "console/CConsole.h"

#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/kvzPath.h"

#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The attribute of every child of every element of that name, at any depth.
void collectChildAttributes(const kvzXMLNode& root, const wchar_t* elementName, const wchar_t* attribute,
                            std::set<std::wstring>& texts)
{
    std::vector<kvzXMLNode> holders;
    root.getChildrenByName(holders, elementName, true);
    for (const kvzXMLNode& holder : holders)
        for (kvzXMLNode child = holder.getFirstChild(); child.isValid(); child = child.getNextElement()) {
            // A child without the attribute yields the empty default and is skipped, so no empty
            // text enters the set.
            std::wstring text = child.getAttribute(attribute, L"");
            if (!text.empty())
                texts.insert(std::move(text));
        }
}

} // namespace

int CConsole::GetStringList(CStringArray& list)
{
    namespace fs = std::filesystem;
    int result = 1;
    // The set removes duplicates across all suites and sorts the texts, so the list does not
    // follow the order of the files.
    std::set<std::wstring> texts;
    kvzXMLFile document;
    std::error_code error;
    // The error-code overloads keep file system failures from throwing; a folder that cannot be
    // opened ends the loop at once.
    for (fs::directory_iterator entry(fs::path(kvzPath::getPath(kvzPath::Protocols, L"")), error), end;
         !error && entry != end; entry.increment(error)) {
        if (!entry->is_directory(error))
            continue;
        const fs::path layouts = entry->path() / "layouts.xml";
        if (!fs::exists(layouts, error))
            continue;
        if (!document.open(layouts.wstring(), false)) {
            // One unreadable file changes the result but does not stop the walk, so the texts of
            // the other suites are still delivered.
            result = 0;
            continue;
        }
        const kvzXMLNode root = document.getRootElement();
        collectChildAttributes(root, L"Buttons", L"caption", texts);
        collectChildAttributes(root, L"Mode", L"caption", texts);
        collectChildAttributes(root, L"Texts", L"text", texts);
        document.close();
    }
    // Entries already in the list stay, and the new texts are not compared with them.
    for (const std::wstring& text : texts)
        list.Add(CString(text.c_str()));
    return result;
}
