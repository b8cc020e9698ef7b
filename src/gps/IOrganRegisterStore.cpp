/*
 * Keeps a patient's registrations as Organ entries in organ.xml and brings them back as history.
 * StoreOrgan adds an entry with the scheme's registration data and the current markers;
 * LoadCompatibleHistoryOrgans later picks the entries that fit the active scheme, and
 * LoadHistoryOrgan turns their marks into history sets. What depends on the scheme is left to
 * virtual methods such as StoreRegistrationData and TransformLocation, which the locator classes
 * override.
 */
#include "gps/IOrganRegister.h"

#include "gps/LocatorFactory.h"
#include "platform/FileName.h"
#include "platform/PathString.h"
#include "platform/SystemTime.h"
#include "sysutil/kvzPath.h"

#include <filesystem>
#include <memory>
#include <system_error>

// The patient's organ.xml: one Organ entry per stored registration.
namespace {

constexpr const wchar_t* kOrganFile = L"/organ.xml";

// The path in native form without one trailing separator.
std::wstring withoutTrailingSeparator(const CString& path)
{
    std::wstring native = platform::toNativeSeparators(path.str());
    if (!native.empty() && native.back() == platform::kPathSeparator)
        native.pop_back();
    return native;
}

// A path that ends in a separator gives an empty name, so callers strip it first.
std::wstring lastComponent(const std::wstring& path)
{
    const size_t slash = path.find_last_of(platform::kPathSeparator);
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// organ.xml in the patient folder that holds the study folder.
std::wstring organFileOfStudy(const CString& studyPath)
{
    return platform::removeFileSpec(withoutTrailingSeparator(studyPath)) + kOrganFile;
}

bool fileExists(const std::wstring& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(platform::toPath(path), ignored);
}

COleDateTime localNow()
{
    const SYSTEMTIME time = platform::GetLocalTime();
    return COleDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

void writePosition(const CEntity& element, const XVector3by1& p)
{
    element.SetAttributeDouble(L"x", p.x, -1);
    element.SetAttributeDouble(L"y", p.y, -1);
    element.SetAttributeDouble(L"z", p.z, -1);
}

} // namespace

void IOrganRegister::StoreOrgan(const CString& studyPath)
{
    const unsigned count = CountMarkers();
    if (count == 0)
        return;
    const std::wstring study = withoutTrailingSeparator(studyPath);
    CEntity root(organFileOfStudy(studyPath).c_str(), L"Organs", 0);
    CEntity organ(L"Organ", root);
    organ.SetAttribute(L"studypath", lastComponent(study));
    organ.SetValueDateTime(L"date", localNow(), 1, 1, 1);
    // A scheme that cannot store itself, such as three points with two marked, ends here before
    // root.Save() is reached.
    if (!StoreRegistrationData(organ))
        return;

    CEntity marks = organ.GetValueEntity(L"Marks", true);
    marks.DeleteChildren();
    for (unsigned i = 0; i < count; ++i) {
        const CGpsMark& marker = GetMarker(i);
        CEntity mark(L"Mark", marks);
        // The marker's ID is written, not its place in the loop; LoadHistoryOrgan gives the
        // history mark the same number.
        mark.SetAttribute(L"index", marker.GetID());
        writePosition(mark, marker.GetPosition());
        marker.GetFiducial().Save(mark);
    }
    root.Save();
}

void IOrganRegister::CopyOrMergeOrgan(const CString& fromStudyPath, const CString& toStudyPath)
{
    const std::wstring fromFile = organFileOfStudy(fromStudyPath);
    if (!fileExists(fromFile))
        return;
    const std::wstring toFile = organFileOfStudy(toStudyPath);
    CEntity source(fromFile.c_str(), 0);
    CEntity latest = source.GetLastChildEntity();
    const std::wstring toName = lastComponent(withoutTrailingSeparator(toStudyPath));
    if (latest.IsValid() && lastComponent(withoutTrailingSeparator(fromStudyPath)) != toName)
        latest.SetAttribute(L"studypath", toName);

    // An existing target receives just the source's last entry, while a new target file gets the
    // whole source document, including the renamed entry.
    if (fileExists(toFile)) {
        CEntity destination(toFile.c_str(), L"Organs", 0);
        if (destination.IsValid() && latest.IsValid()) {
            destination.SetValue(latest);
            destination.Save();
        }
    } else {
        source.Save(toFile.c_str());
    }
}

int IOrganRegister::CountOrgans(const CString& patientFile)
{
    CString folder = patientFile;
    folder.Replace(L"patient.xml", L"");
    const std::wstring file = withoutTrailingSeparator(folder) + kOrganFile;
    std::vector<CEntity> organs;
    CEntity::QueryDoc(organs, file.c_str(), L"//Organ");
    // Entries without a Mark are not counted; LoadHistoryOrgan skips them too.
    int count = 0;
    for (const CEntity& organ : organs)
        count += organ.Query(L"./Marks/Mark").IsValid() ? 1 : 0;
    return count;
}

CEntity IOrganRegister::GetLastOrgan(const CString& organFile)
{
    std::vector<CEntity> organs;
    CEntity::QueryDoc(organs, platform::toNativeSeparators(organFile.str()).c_str(), L"//Organ");
    if (organs.empty())
        return CEntity();
    CEntity candidate = organs.back();
    // The search starts from the last entry and goes backwards: with three entries, i takes 1 and
    // then 0, and with one the body never runs. The comparison is strict, so on equal days the
    // entry later in the file stays.
    for (size_t i = organs.size() - 1; i-- > 0;) {
        const COleDateTime best = candidate.GetValueDateTime(L"date");
        const COleDateTime date = organs[i].GetValueDateTime(L"date");
        if (best.GetStatus() == COleDateTime::valid && date.GetStatus() == COleDateTime::valid &&
            date.GetDays() > best.GetDays())
            candidate = organs[i];
    }
    return candidate;
}

bool IOrganRegister::IsEqualToActiveScheme(const CEntity& organ)
{
    if (!organ.IsValid())
        return false;
    const CEntity registration = organ.Query(L"./Registration");
    if (!registration.IsValid())
        return false;
    // A temporary locator takes the stored scheme, because LoadScheme overwrites landmark names
    // and would disturb a registration running on the shared locator. An unknown scheme name gives
    // no locator and counts as not equal.
    const std::unique_ptr<IOrganRegister> locator =
        LocatorFactory::GetLocator(CString(registration.GetAttribute(L"scheme")));
    if (!locator)
        return false;
    locator->LoadScheme(registration);
    return locator->IsEqualToActiveScheme();
}

CString IOrganRegister::GetOrganPointFilePath()
{
    const std::wstring user = kvzPath::getPath(kvzPath::UserSettings, L"OrganKeyPoints.xml");
    const std::wstring factory = kvzPath::getPath(kvzPath::TovixGps, L"OrganKeyPoints.xml");
    // The factory file is copied only while the user has none, so an existing user file is not
    // overwritten. Copy errors are ignored, and the user path is returned even if no file is
    // there.
    if (!fileExists(user) && fileExists(factory)) {
        std::error_code ignored;
        std::filesystem::create_directories(platform::toPath(user).parent_path(), ignored);
        std::filesystem::copy_file(platform::toPath(factory), platform::toPath(user), ignored);
    }
    return CString(user);
}

void IOrganRegister::LoadCompatibleHistoryOrgans(const CEntity& organ)
{
    if (!organ.IsValid())
        return;
    std::vector<CEntity> organs;
    // The entry serves to reach its parent, whose Organ children are then each tested against the
    // active scheme.
    organ.GetParent().GetChildrenByName(organs, L"Organ", false);
    for (const CEntity& entry : organs)
        if (IsEqualToActiveScheme(entry))
            LoadHistoryOrgan(entry);
}

void IOrganRegister::LoadHistoryOrgan(const CEntity& organ)
{
    std::vector<CEntity> marks;
    if (organ.Query(marks, L"./Marks/Mark") == 0)
        return;
    // This must come before the loop: it sets the prior point and rotation that TransformLocation
    // applies to the marks of this entry.
    SetPriorRegistrationInfo(organ);
    const int set = InsertHistorySet(CString(organ.GetAttribute(L"studypath")), organ.GetValueDateTime(L"date"));
    m_historySetIndex = set;
    for (const CEntity& element : marks) {
        CGpsMark mark(element.GetAttributeInt(L"index", 0));
        TransformLocation(element, mark);
        AppendHistoryMarker(static_cast<unsigned>(set), mark);
    }
}
