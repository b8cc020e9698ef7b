/*
 * Takes the paths of a study store apart and forms new names from them. Most functions work on the
 * text alone; patientIdOf, fileBytes and copyOver also go to the file system, and splitDrive asks
 * the drive table on each call. The path functions build on components and lower, and no state is
 * kept between calls.
 */
#include "widgets/StudyMediaPaths.h"

#include "foundation/CEntity.h"
#include "platform/DriveTable.h"
#include "platform/FileName.h"
#include "widgets/FilePaths.h"

#include <cwctype>
#include <filesystem>

namespace studymedia {

DrivePath splitDrive(const std::wstring& path)
{
    std::wstring native = path;
    for (wchar_t& ch : native)
        if (ch == L'\\')
            ch = L'/';
    // The result when no drive matches: "\a\b" gives the drive "/" and the rest "a/b". A path of
    // separators alone needs the size as start, because substr throws for npos.
    DrivePath best{L"/", native.substr(native.find_first_not_of(L'/') == std::wstring::npos
                                           ? native.size()
                                           : native.find_first_not_of(L'/'))};
    size_t bestLength = 0;
    for (const platform::Drive& drive : platform::DriveTable::drives()) {
        const std::wstring& root = drive.root;
        // Only a longer root replaces the best one. With roots "/" and "/media/usb/", the path
        // "/media/usb/x/y.avi" ends up with the second and the rest "x/y.avi".
        if (root.size() <= bestLength || native.compare(0, root.size(), root) != 0)
            continue;
        bestLength = root.size();
        best = DrivePath{root, native.substr(root.size())};
    }
    while (!best.rest.empty() && best.rest.front() == L'/')
        best.rest.erase(0, 1);
    return best;
}

// "/a//b\c/" gives a, b and c. Whether the path was absolute is lost, so a caller that needs it
// must check the path itself.
std::vector<std::wstring> components(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    for (const wchar_t ch : path) {
        if (ch == L'/' || ch == L'\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part += ch;
        }
    }
    // The last component has no separator after it to push it.
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::wstring lower(std::wstring text)
{
    for (wchar_t& ch : text)
        ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    return text;
}

std::wstring extensionOf(const std::wstring& path)
{
    const std::wstring name = widgetspath::fileName(path).str();
    // The last dot counts: "Scan.rpt.XML" gives "xml" here and "Scan.rpt" in baseNameOf.
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : lower(name.substr(dot + 1));
}

std::wstring baseNameOf(const std::wstring& path)
{
    const std::wstring name = widgetspath::fileName(path).str();
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

bool endsWith(const std::wstring& text, const std::wstring& tail)
{
    // The size test must come first, as the unsigned subtraction would wrap for a text shorter
    // than the tail.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

uint64_t fileBytes(const CString& path)
{
    std::error_code failed;
    const auto bytes = std::filesystem::file_size(platform::toPath(path.str()), failed);
    // An unreadable file and an empty one both give 0, so the result cannot tell them apart.
    return failed ? 0 : bytes;
}

bool copyOver(const CString& source, const CString& target)
{
    std::error_code failed;
    std::filesystem::copy_file(platform::toPath(source.str()), platform::toPath(target.str()),
                               std::filesystem::copy_options::overwrite_existing, failed);
    return !failed;
}

CString reportPdf(const CString& report)
{
    const std::wstring path = report.str();
    const size_t slash = path.find_last_of(L"/\\");
    // The folder keeps its letter case and its last separator; just the name is lowered.
    // "/d/Scan.RPT.XML" becomes "/d/scan.pdf".
    const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    std::wstring name = lower(path.substr(folder.size()));
    // The longer ending goes first: "rpt.xml" would also match "scan.rpt.xml" and leave
    // "scan..pdf". A name with neither ending keeps its own extension.
    for (const std::wstring tail : {L".rpt.xml", L"rpt.xml"}) {
        if (endsWith(name, tail)) {
            name = name.substr(0, name.size() - tail.size()) + L".pdf";
            break;
        }
    }
    return CString(folder + name);
}

CString patientIdOf(const CString& file)
{
    std::vector<std::wstring> parts = components(file.str());
    // Below three components there is no folder above the file's folder. For "/store/p1/s1/a.avi"
    // the loop stops before the last two, which gives "/store/p1/patient.xml".
    if (parts.size() < 3)
        return {};
    const std::wstring path = file.str();
    const bool absolute = !path.empty() && (path.front() == L'/' || path.front() == L'\\');
    std::wstring record = absolute ? L"/" : L"";
    for (size_t at = 0; at + 2 < parts.size(); ++at)
        record += parts[at] + L"/";
    record += L"patient.xml";
    if (!widgetspath::isFile(record))
        return {};
    const CEntity patient(record.c_str(), 0);
    std::wstring id = patient.IsValid() ? patient.GetValueString(L"MasterID") : std::wstring();
    size_t dots = 0;
    // Each round shortens the id by one character, so the loop ends: "a...b" becomes "a_.b".
    while ((dots = id.find(L"..")) != std::wstring::npos)
        id.replace(dots, 2, L"_");
    for (wchar_t& ch : id)
        if (ch == L'/' || ch == L'\\' || ch == L':')
            ch = L'_';
    return CString(id);
}

namespace {

// Where the store's folders end in the folder's components; -1 when they
// are not there.
long storeEnd(const std::vector<std::wstring>& parts, const std::vector<std::wstring>& store, bool anyCase)
{
    // The strict comparison demands a component after the store's folders, so the returned index
    // is valid in parts. Folders a, b, p with the store a, b give 2.
    for (size_t at = 0; at + store.size() < parts.size(); ++at) {
        bool same = true;
        for (size_t k = 0; k < store.size() && same; ++k)
            same = anyCase ? lower(parts[at + k]) == lower(store[k]) : parts[at + k] == store[k];
        if (same)
            return static_cast<long>(at + store.size());
    }
    return -1;
}

} // namespace

std::wstring renamePatientFolder(const std::wstring& folder, const std::wstring& store, const std::wstring& name)
{
    std::vector<std::wstring> parts = components(folder);
    const std::vector<std::wstring> storeParts = components(store);
    if (storeParts.empty())
        return folder;
    long patientAt = storeEnd(parts, storeParts, false);
    if (patientAt < 0)
        patientAt = storeEnd(parts, storeParts, true);
    if (patientAt < 0)
        return folder;
    const std::wstring patient = parts[static_cast<size_t>(patientAt)];
    std::wstring renamed;
    // The path is rebuilt with a leading "/" and forward slashes, whatever the input used.
    // Renaming p1 to x turns "/data/p1/s1" into "/data/x/s1".
    for (const std::wstring& part : parts)
        renamed += L"/" + (part == patient ? name : part);
    return renamed;
}

std::wstring privacyName(const std::tm& time)
{
    // With a four-digit year the text has 19 characters, day before month, so 64 leave ample room.
    wchar_t text[64];
    std::wcsftime(text, 64, L"%d-%m-%Y_%H-%M-%S", &time);
    return text;
}

} // namespace studymedia
