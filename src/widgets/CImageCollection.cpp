/*
 * Keeps the list of a folder's image files and report files, and ties each item's mark to the
 * export queue and its thumbnail to a loader. The items, the set of their paths, the reports, the
 * view ranges and the change signal all live in the message window object, which the methods here
 * work on. LoadImages rebuilds the list from the disk; views then announce what they show through
 * a range function, or ask GetBitmap, and hear of finished thumbnails through Register. Items and
 * paths have to change together, since the path set is what keeps duplicates out.
 */
#include "widgets/CImageCollection.h"

#include "foundation/CEntity.h"
#include "platform/FolderListing.h"
#include "platform/PathString.h"
#include "widgets/CCollectionMessageWnd.h"
#include "widgets/CFileQueue.h"
#include "widgets/CThumbNailer.h"
#include "widgets/FilePaths.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

// Entries are in lower case without a dot, and isOneOf compares exactly. The video list is a part
// of this one, so a file that counts as video also counts as an image.
constexpr const wchar_t* kImageExtensions[] = {L"png", L"avi", L"mpg", L"mkv", L"jpg", L"raw", L"bmp", L"vol", L"gtv"};
constexpr const wchar_t* kVideoExtensions[] = {L"avi", L"mpg", L"mkv", L"raw", L"vol", L"gtv"};
constexpr wchar_t kReportEnding[] = L".rpt.xml";

template <std::size_t N>
bool isOneOf(const CString& extension, const wchar_t* const (&list)[N])
{
    return std::any_of(std::begin(list), std::end(list), [&](const wchar_t* entry) { return extension == entry; });
}

// The array size includes the terminating null, hence the - 1: the last 8 characters are compared,
// in lower case, so "A.RPT.XML" is a report too.
bool isReportFile(const CString& path)
{
    CString ending = path.Right(static_cast<int>(std::size(kReportEnding)) - 1);
    return ending.MakeLower() == kReportEnding;
}

// The folder beside a volume or raw cine that holds its data: the path up
// to its last "."; empty when there is none.
CString dataFolderOf(const CString& path)
{
    const int dot = path.ReverseFind(L'.');
    return dot < 0 ? CString() : path.Left(dot);
}

// The extension of the last component, with its dot, in lower case; empty
// when the component has none.
CString lastComponentExtension(const CString& path)
{
    const CString name = widgetspath::fileName(path);
    const int dot = name.ReverseFind(L'.');
    CString extension = dot < 0 ? CString() : name.Mid(dot);
    return extension.MakeLower();
}

// A volume with a data folder keeps its history in the folder's
// description; anything else in its side file.
CString storeHistoryFile(const CString& path)
{
    const CString dataFolder = dataFolderOf(path);
    if (!dataFolder.IsEmpty() && widgetspath::exists(dataFolder) && lastComponentExtension(path) == L".vol")
        return dataFolder + L"/volume.3dd.xml";
    return path + L".xml";
}

// Sums up the attempts in the item's history. Two stored and one failed give eDcmStrMixed; a
// missing or invalid document, or one without attempts, gives eDcmStrNone. An attempt without the
// "stored" attribute counts as failed.
eDcmStrStatus storeStatusOf(const CString& path)
{
    const CString history = storeHistoryFile(path);
    if (!widgetspath::exists(history))
        return eDcmStrNone;
    const CEntity document(history, 0);
    if (!document.IsValid())
        return eDcmStrNone;
    std::vector<CEntity> attempts;
    document.Query(attempts, L"/object/dicomstoragehistory/attempt");
    int stored = 0;
    int failed = 0;
    for (const CEntity& attempt : attempts)
        ++(attempt.GetAttributeInt(L"stored", 0) != 0 ? stored : failed);
    if (stored > 0)
        return failed > 0 ? eDcmStrMixed : eDcmStrSuccess;
    return failed > 0 ? eDcmStrFailed : eDcmStrNone;
}

// One function shared by all collections. As a local static it is constructed on first use, so it
// can be set at any point of the program's start.
CImageCollection::CreateThumbnailFunction& createThumbnailFunction()
{
    static CImageCollection::CreateThumbnailFunction function;
    return function;
}

} // namespace

// The window object exists from here on, even before Create gives it a handle, so the methods use
// m_wnd without testing it.
CImageCollection::CImageCollection() : m_wnd(std::make_unique<CCollectionMessageWnd>()) {}

// Defined here because the unique_ptr needs the complete CCollectionMessageWnd to delete it.
CImageCollection::~CImageCollection() = default;

bool CImageCollection::Create() const
{
    if (!m_wnd->GetSafeHwnd())
        m_wnd->CreateMessageOnly();
    return m_wnd->GetSafeHwnd() != nullptr;
}

// The old items are moved into a map by path, and the list is rebuilt in the order of the folder
// listing. Whatever is still in the map at the end belongs to files that are gone and is dropped
// with it. An empty folder name just empties the collection.
void CImageCollection::LoadImages(const CString& folder, bool readStoreStatus)
{
    std::map<CString, CollectionItem> previous;
    for (CollectionItem& item : m_wnd->m_items)
        previous.emplace(item.path, std::move(item));
    m_wnd->m_items.clear();
    m_wnd->m_paths.clear();
    m_wnd->m_reports.RemoveAll();
    if (folder.IsEmpty())
        return;
    for (const platform::FolderEntry& entry : platform::listFolder(folder.str(), L"*.*")) {
        if (entry.isDirectory())
            continue;
        const CString path = folder + L"/" + CString(entry.name);
        const auto survivor = previous.find(path);
        if (survivor != previous.end()) {
            // A kept item bypasses AddFile, so its path has to be entered here as well, or a later
            // AddFile would add it a second time.
            m_wnd->m_paths.insert(path);
            m_wnd->m_items.push_back(std::move(survivor->second));
            previous.erase(survivor);
            continue;
        }
        // Without a queue new items start unchecked. Reports come through here on every scan,
        // because the map holds items only.
        AddFile(path, readStoreStatus, m_fileQueue && m_fileQueue->FileExists(path) != -1);
    }
    // Only now are the indexes final, so loads for the visible ranges start after the whole scan.
    m_wnd->LoadVisibleThumbnails();
}

bool CImageCollection::AddFile(const CString& path, bool readStoreStatus, bool check)
{
    // The items are exactly the image files: pictures, movies, cines,
    // volumes and research data.
    if (IsImageFile(path)) {
        // The insertion fails for a path already listed; the existing item then stays as it is and
        // the store history is not read.
        if (m_wnd->m_paths.insert(path).second)
            m_wnd->m_items.emplace_back(path, check, readStoreStatus ? storeStatusOf(path) : eDcmStrNone);
        return true;
    }
    if (isReportFile(path))
        m_wnd->m_reports.Add(path);
    return false;
}

int CImageCollection::GetCount() const
{
    return static_cast<int>(m_wnd->m_items.size());
}

bool CImageCollection::IsValidIndex(int index) const
{
    return index >= 0 && index < GetCount();
}

CString CImageCollection::GetPath(int index) const
{
    return IsValidIndex(index) ? m_wnd->m_items[index].path : CString();
}

int CImageCollection::GetImageCheck(int index) const
{
    return IsValidIndex(index) && m_wnd->m_items[index].check ? 1 : 0;
}

bool CImageCollection::SetImageCheck(int index, int check)
{
    if (!IsValidIndex(index))
        return false;
    m_wnd->m_items[index].check = check != 0;
    return true;
}

// Flips the mark first and then acts on the new state. For "a.vol" the queue gets "a.vol",
// "a.vol.xml" if that exists, and the files of folder "a" if that exists; unchecking takes out the
// same set.
bool CImageCollection::ToggleImageCheck(int index)
{
    if (!IsValidIndex(index))
        return false;
    CollectionItem& item = m_wnd->m_items[index];
    item.check = !item.check;
    if (!m_fileQueue)
        return true;
    const CString sideFile = item.path + L".xml";
    const CString extension = CThumbNailer::GetExtension(item.path);
    const CString dataFolder = dataFolderOf(item.path);
    const bool withDataFolder =
        (extension == L"vol" || extension == L"raw") && !dataFolder.IsEmpty() && widgetspath::exists(dataFolder);
    if (item.check) {
        m_fileQueue->AddToQueue(item.path);
        if (widgetspath::exists(sideFile))
            m_fileQueue->AddToQueue(sideFile);
        if (withDataFolder)
            m_fileQueue->AddFilesToQueue(dataFolder, true, CString());
    } else {
        m_fileQueue->RemoveFromQueue(item.path);
        if (widgetspath::exists(sideFile))
            m_fileQueue->RemoveFromQueue(sideFile);
        if (withDataFolder)
            m_fileQueue->RemoveFilesFromQueue(dataFolder);
    }
    return true;
}

eDcmStrStatus CImageCollection::GetDcmStoreStatus(int index) const
{
    return IsValidIndex(index) ? m_wnd->m_items[index].status : eDcmStrNone;
}

int CImageCollection::GetReportCount() const
{
    return m_wnd->m_reports.GetSize();
}

CString CImageCollection::GetReport(int index) const
{
    return index >= 0 && index < GetReportCount() ? m_wnd->m_reports[index] : CString();
}

// Stops at the last item rather than wrapping round: with 3 items and m_selected 2, 3 >= 3 answers
// false. An empty collection answers false too.
bool CImageCollection::SelectNextImage()
{
    if (m_selected + 1 >= GetCount())
        return false;
    ++m_selected;
    return true;
}

bool CImageCollection::SelectPrevImage()
{
    if (m_selected - 1 < 0)
        return false;
    --m_selected;
    return true;
}

// The items behind the removed one move down by one index. The path leaves the set as well, so
// that the file can be added again later.
void CImageCollection::RemoveImage(const CString& path)
{
    auto& items = m_wnd->m_items;
    const auto found = std::find_if(items.begin(), items.end(), [&](const CollectionItem& item) { return item.path == path; });
    if (found != items.end())
        items.erase(found);
    m_wnd->m_paths.erase(path);
}

void CImageCollection::RemoveImages()
{
    m_wnd->m_items.clear();
    m_wnd->m_paths.clear();
    m_wnd->m_reports.RemoveAll();
    m_selected = 0;
}

Gdiplus::Bitmap* CImageCollection::GetBitmap(int index)
{
    if (!IsValidIndex(index))
        return nullptr;
    CollectionItem& item = m_wnd->m_items[index];
    // With a loader already present no second load is started, and the caller gets what is stored
    // so far, which may be null.
    if (item.thumbnail.bitmap || item.loader)
        return item.thumbnail.bitmap.get();
    if (m_wnd->GetSafeHwnd()) {
        m_wnd->StartLoad(index);
        return nullptr;
    }
    // The result is stored in the item, so the next call returns it from the test above; if no
    // picture came out, the next call tries again.
    item.thumbnail = CThumbNailer::GetGdiThumbnail(item.path, SIZE{0, 0});
    return item.thumbnail.bitmap.get();
}

// The returned function and m_ranges refer to the same pair, so the window sees a new range as
// soon as it is written. The function holds a plain pointer to the window, which the collection
// owns.
std::function<void(int, int)> CImageCollection::GetRangeFunction(const void* owner)
{
    auto range = std::make_shared<std::pair<int, int>>(0, 0);
    m_wnd->m_ranges[owner] = range;
    CCollectionMessageWnd* const window = m_wnd.get();
    return [window, range](int first, int end) {
        // As the range starts as (0, 0), a first call with an empty view does nothing.
        if (range->first == first && range->second == end)
            return;
        *range = {first, end};
        window->LoadVisibleThumbnails();
    };
}

// Slots added at the back are called in the order in which they were registered.
boost::signals2::connection CImageCollection::Register(std::function<void(int)> slot)
{
    return m_wnd->m_changed.connect(std::move(slot), boost::signals2::at_back);
}

// "xml" is refused before the research test, so side files and reports do not become items
// whatever that test answers.
bool CImageCollection::IsImageFile(const CString& path)
{
    const CString extension = CThumbNailer::GetExtension(path);
    if (extension == L"xml")
        return false;
    return isOneOf(extension, kImageExtensions) || CThumbNailer::IsResearchExtension(extension);
}

bool CImageCollection::IsVideoFile(const CString& path)
{
    const CString extension = CThumbNailer::GetExtension(path);
    if (extension == L"xml")
        return false;
    return isOneOf(extension, kVideoExtensions) || CThumbNailer::IsResearchExtension(extension);
}

// Counts on the disk, independent of any loaded collection. Trailing slashes are cut so that the
// joined paths have just one; a name of nothing but slashes becomes empty and gives 0.
int CImageCollection::GetImageCount(const CString& folder)
{
    CString base(platform::toNativeSeparators(folder.str()));
    base.TrimRight(L"/");
    if (base.IsEmpty())
        return 0;
    const auto entries = platform::listFolder(base.str(), L"*.*");
    return static_cast<int>(std::count_if(entries.begin(), entries.end(), [&](const platform::FolderEntry& entry) {
        return !entry.isDirectory() && IsImageFile(base + L"/" + CString(entry.name));
    }));
}

// Replaces the function for all collections; an empty one unsets it. Copies handed out earlier by
// getCreateThumbnailFn stay as they were.
void CImageCollection::setCreateThumbnailFn(CreateThumbnailFunction function)
{
    createThumbnailFunction() = std::move(function);
}

CImageCollection::CreateThumbnailFunction CImageCollection::getCreateThumbnailFn()
{
    return createThumbnailFunction();
}
