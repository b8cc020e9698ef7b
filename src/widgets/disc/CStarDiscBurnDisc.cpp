// The burn itself: the kit calls in their order, the write/append/erase
// decision, the tree of the disc and the kit's events.
#include "widgets/disc/CStarDiscBurn.h"

#include "commonui/CStatusBurning.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "platform/FileName.h"
#include "platform/Utf8.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"
#include "utility/FileSize.h"
#include "widgets/BurnPrompter.h"
#include "widgets/CFileQueue.h"
#include "widgets/DiscNameRules.h"
#include "widgets/FilePaths.h"
#include "widgets/IProgressDlg.h"
#include "widgets/StudyMediaPaths.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace {

constexpr char kDiscSource[] = "widgets/CStarDiscBurnDisc.cpp";
constexpr char kDiscLabel[] = "TOVIX Media";
constexpr int kDiscMaxLevel = 8;
constexpr uint64_t kDiscBlock = 2048;

std::atomic<int> discIsoRenames{0};
std::atomic<int> discLastPercent{-1};

template <typename... Args>
void discLog(int line, const wchar_t* format, Args... args)
{
    kvzLogger::kvzLogHelper(kDiscSource, "CStarDiscBurn::Burn", line, kvzLogger::LOG_INFO, 0)(format, args...);
}

// A failed kit call as the log shows it: "<context> failed, exception ..,
// status .., text '..'" and the ending the call's text has.
struct KitFailure : std::runtime_error {
    KitFailure() : std::runtime_error("burn failed") {}
};

void discLogCall(int line, const wchar_t* call, int exception, const platform::DiscKitError& error,
                 const wchar_t* ending = L"")
{
    discLog(line, L"%s failed, exception %ld, status %ld, text '%s'%s", call, static_cast<long>(exception),
            static_cast<long>(error.status), platform::fromUtf8(error.text).c_str(), ending);
}

// Runs one kit call; a failure is logged and ends the burn.
void discCheck(int line, const wchar_t* call, int exception, const platform::DiscKitError& error,
               const wchar_t* ending = L"")
{
    if (exception == 0)
        return;
    discLogCall(line, call, exception, error, ending);
    throw KitFailure();
}

std::wstring discTimeFolder(const std::tm& time)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%04d-%02d-%02d_%02d-%02d-%02d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday,
                  time.tm_hour, time.tm_min, time.tm_sec);
    return text;
}

bool isDvdType(int type)
{
    return (type >= 5 && type <= 9) || type == 13;
}

} // namespace

// What the burn decided and gathered on its way.
struct CStarDiscBurn::DiscRun {
    int drive = 0;
    int privacy = 0;
    std::tm started{};
    int discType = 0;
    bool erasing = false;
    bool appending = false;
    uint64_t needed = 0;
    CString workFolder;
};

int CStarDiscBurn::Burn(int drive, int privacy)
{
    CStatusBurning::setState(true);
    DiscRun run;
    run.drive = drive;
    run.privacy = privacy;
    run.started = Now();
    m_missingFiles = false;
    std::unique_ptr<platform::DiscTree> tree;
    bool success = false;
    try {
        success = BurnSteps(run, tree);
    } catch (const std::exception&) {
        success = false;
    }
    Line(2, GetStr("widgets.burn.cleanupmsg"));
    m_kit->release(tree);
    m_kit->release(m_grabber);
    if (m_queue)
        m_queue->RemoveConvertedFiles();
    if (!run.workFolder.IsEmpty())
        utilsOrvena::RemoveDirectoryW(run.workFolder.str().c_str(), 1);
    if (m_conversion == 5 && !m_folder.IsEmpty())
        utilsOrvena::RemoveDirectoryW(m_folder.str().c_str(), 1);
    if (success && m_missingFiles)
        success = false;
    discLog(__LINE__, success ? L"Burn(): EXITing with success" : L"Burn(): EXITing with failure");
    CStatusBurning::setState(false);
    return success ? 1 : 0;
}

bool CStarDiscBurn::BurnSteps(DiscRun& run, std::unique_ptr<platform::DiscTree>& tree)
{
    const platform::DiscKitCallback callback = [this](platform::DiscKitEvent& event) { OnKitEvent(event); };
    Line(1, GetStr("widgets.burn.startburnmsg"));
    Line(2, GetStr("widgets.burn.connectingmsg"));
    discLog(__LINE__, L"Burn(): Creating Joliet file tree");
    Line(2, GetStr("widgets.burn.treecreatemsg"));
    platform::DiscKitError error;
    discCheck(__LINE__, L"Burn(): StarBurn_ISO9660FileTree_Create()", m_kit->createTree(tree, error, callback), error);

    const BurnerInfo& burner = m_burners.at(static_cast<size_t>(run.drive));
    const platform::DiscAddress address{burner.port, burner.bus, burner.target, burner.lun};
    discCheck(__LINE__, L"Burn(): StarBurn_CdvdBurnerGrabber_Create()",
              m_kit->createGrabber(m_grabber, error, callback, address), error);
    platform::DiscGrabber& grabber = *m_grabber;

    std::string vendor, product, revision;
    uint32_t cache = 0;
    m_kit->deviceInformation(grabber, vendor, product, revision, cache);
    discLog(__LINE__, L"Burn(): Found CD/DVD device '%s' - '%s' - '%s' with %ld UCHARs of cache",
            platform::fromUtf8(vendor).c_str(), platform::fromUtf8(product).c_str(),
            platform::fromUtf8(revision).c_str(), static_cast<long>(cache));

    bool tao = false, sao = false, daoPq = false, daoRaw = false;
    discCheck(__LINE__, L"Burn(): StarBurn_CdvdBurnerGrabber_ProbeSupportedWriteModes()",
              m_kit->probeWriteModes(grabber, error, tao, sao, daoPq, daoRaw), error);
    discLog(__LINE__, L"Burn(): Write modes: Track-At-Once %d, Session-At-Once %d, Disc-At-Once PQ %d, raw P-W %d",
            tao ? 1 : 0, sao ? 1 : 0, daoPq ? 1 : 0, daoRaw ? 1 : 0);
    if (!tao) {
        discLog(__LINE__, L"Burn(): Track-At-Once is unsupported!!!\r\n");
        return false;
    }

    Line(2, GetStr("widgets.burn.testdevicemsg"));
    const int ready = m_kit->testUnitReady(grabber, error);
    if (ready != 0) {
        discLogCall(__LINE__, L"Burn(): StarBurn_CdvdBurnerGrabber_TestUnitReady()", ready, error);
        Box(m_hParentWnd, GetStr("widgets.burn.nomediamsg"), MB_SYSTEMMODAL | MB_ICONEXCLAMATION);
        return false;
    }

    bool bupEnabled = false, bupSupported = false;
    discCheck(__LINE__, L"Burn(): StarBurn_CdvdBurnerGrabber_GetBUP()",
              m_kit->getBufferUnderrunProtection(grabber, error, bupEnabled, bupSupported), error);
    if (bupSupported) {
        Line(2, GetStr("widgets.burn.enablebufferunderrunmsg"));
        discCheck(__LINE__, L"Burn(): StarBurn_CdvdBurnerGrabber_SetBUP()",
                  m_kit->setBufferUnderrunProtection(grabber, error, true), error);
    }

    Line(2, GetStr("widgets.burn.setmaxspeedmsg"));
    const int speeds = m_kit->setSpeeds(grabber, error, 0xFFFF, 0xFFFF);
    if (speeds != 0)
        discLogCall(__LINE__, L"Burn(): WARNING! StarBurn_CdvdBurnerGrabber_SetSpeeds()", speeds, error);
    platform::DiscSpeeds current;
    discCheck(__LINE__, L"Burn(): StarBurn_CdvdBurnerGrabber_GetSpeeds()", m_kit->getSpeeds(grabber, error, current),
              error);
    discLog(__LINE__, L"Burn(): Current read speed %ld KBps, maximum %ld KBps; current write speed %ld KBps, maximum %ld KBps",
            static_cast<long>(current.currentRead), static_cast<long>(current.maximumRead),
            static_cast<long>(current.currentWrite), static_cast<long>(current.maximumWrite));

    platform::DiscTrackInformation track;
    const int trackRead = m_kit->trackInformation(grabber, error, track);
    if (trackRead != 0)
        discLogCall(__LINE__, L"Burn(): StarBurn_CdvdBurnerGrabber_GetTrackInformation()", trackRead, error);
    discLog(__LINE__, L"Burn(): Track %ld: blank %d, next writable address valid %d, free blocks %ld, next writable address %ld",
            static_cast<long>(track.trackNumber), track.blank ? 1 : 0, track.nextWritableAddressValid ? 1 : 0,
            static_cast<long>(track.freeBlocks), static_cast<long>(track.nextWritableAddress));

    Line(2, GetStr("widgets.burn.getdiscinfomsg"));
    platform::DiscInformation disc;
    discCheck(__LINE__, L"Burn(): StarBurn_CdvdBurnerGrabber_GetDiscInformation()",
              m_kit->discInformation(grabber, error, disc), error);
    run.discType = m_kit->discType(grabber);
    const CString typeName = GetDiscTypeString(run.discType);
    Title(GetStr("widgets.burn.archivetomsg") + typeName + L"...");
    discLog(__LINE__, L"Burn(): Disc erasable %d, disc status %d, last session status %d", disc.erasable ? 1 : 0,
            disc.status, disc.lastSessionStatus);

    if (!Decide(run, disc, typeName))
        return false;

    uint8_t lastTrack = 0;
    discCheck(__LINE__, L"Burn(): StarBurn_CdvdBurnerGrabber_GetLastTrack()", m_kit->lastTrack(grabber, error, lastTrack),
              error, L"\n");
    if (run.appending && lastTrack != 0) {
        discLog(__LINE__, L"Burn(): Importing track %d", static_cast<int>(lastTrack));
        Line(2, GetStr("widgets.burn.importtrackmsg"));
        discCheck(__LINE__, L"Burn(): StarBurn_ISO9660JolietFileTree_ImportTrack()",
                  m_kit->importTrack(grabber, *tree, lastTrack, error), error, L"\n");
    }

    platform::DiscNode* root = m_kit->root(*tree);
    if (!root)
        discLog(__LINE__, L"Burn(): WARNING! StarBurn_ISO9660FileTree_GetRoot() failed\r\n");
    if (!BuildTree(run, *tree, root))
        return false;

    const int level = m_kit->depth(*tree);
    discLog(__LINE__, L"Burn(): Tree level %d", level);
    if (level > kDiscMaxLevel)
        discLog(__LINE__, L"Burn(): Warning: Tree level exceeds allowed 8, image may be unusable!!!");
    discLog(__LINE__, L"Burn(): %ld MBs of cache will be used during burn process", 160L);

    if (run.erasing) {
        Line(2, GetStr("widgets.burn.erasemsg", typeName));
        EraseDisc();
        Line(2, GetStr("widgets.burn.erasedonemsg"));
        const int again = m_kit->trackInformation(grabber, error, track);
        if (again != 0)
            discLogCall(__LINE__, L"Burn(): After erase: StarBurn_CdvdBurnerGrabber_GetTrackInformation()", again,
                        error);
    }

    const kvz::FileSize freeSpace(static_cast<unsigned long long>(track.freeBlocks) * kDiscBlock);
    const kvz::FileSize neededSpace(run.needed);
    if (neededSpace > freeSpace) {
        Box(m_hParentWnd,
            GetStr("widgets.burn.freespaceerrormsg", typeName, typeName, freeSpace.round(kvz::FileSize::MB),
                   neededSpace.round(kvz::FileSize::MB)),
            MB_SYSTEMMODAL | MB_ICONERROR);
        return false;
    }
    Title(GetStr("widgets.burn.archivetospacemsg", typeName, freeSpace.round(kvz::FileSize::MB)));

    discLog(__LINE__, L"Burn(): Building ISO image... ");
    Line(2, GetStr("widgets.burn.buildisomsg"));
    discCheck(__LINE__, L"Burn(): StarBurn_ISO9660FileTree_BuildImage()",
              m_kit->buildImage(*tree, error, track.nextWritableAddress, kDiscLabel), error);
    discLog(__LINE__, L"Burn(): ISO image size %I64d bytes", static_cast<int64_t>(m_kit->imageSize(*tree)));

    discLog(__LINE__, m_kit->powerCalibration(grabber, error) == 0 ? L"Burn(): OPC succeded" : L"Burn(): OPC failed");

    if (Cancelled())
        return false;
    m_progressPercent = 0;
    discLog(__LINE__, L"Burn(): Burn process started");
    Line(1, GetStr("widgets.burn.progress1msg"));
    Line(2, GetStr("widgets.burn.progress2msg", neededSpace.round(kvz::FileSize::MB)));
    if (isDvdType(run.discType))
        m_kit->setDvd(true);
    discCheck(__LINE__, L"Burn(): StarBurn_CdvdBurnerGrabber_TrackAtOnceFromTree()",
              m_kit->trackAtOnceFromTree(grabber, error, *tree), error);

    discLog(__LINE__, L"Closing session... ");
    if (m_progress) {
        m_progressPercent = 100;
        m_progress->SetProgress(100, 100);
        Line(1, GetStr("widgets.burn.finalizemsg"));
        Line(2, CString());
    }
    const int closed = m_kit->closeSession(grabber, error);
    if (closed != 0)
        discLogCall(__LINE__, L"TrackAtOnceFromTree(): StarBurn_CdvdBurnerGrabber_CloseSession()", closed, error);

    discLog(__LINE__, L"Burn(): Ejecting the disc... ");
    Line(2, GetStr("widgets.burn.ejectmsg"));
    discCheck(__LINE__, L"Burn(): StarBurn_CdvdBurnerGrabber_Eject()", m_kit->eject(grabber, error), error);
    return true;
}

bool CStarDiscBurn::Decide(DiscRun& run, const platform::DiscInformation& disc, const CString& typeName)
{
    auto askErase = [&]() {
        const int answer = ShowMessageBox(1, run.discType);
        if (answer == IDYES)
            run.erasing = true;
        else if (answer == IDNO)
            run.appending = true;
        else
            return false;
        return true;
    };
    if (disc.erasable) {
        if (disc.status == 1 || (disc.status == 2 && run.discType == 7))
            return askErase();
        if (disc.status == 2) {
            if (ShowMessageBox(0, run.discType) != IDYES)
                return false;
            run.erasing = true;
        }
        return true;
    }
    if (disc.status == 1) {
        run.appending = true;
        return true;
    }
    if (disc.status == 0)
        return true;
    Box(m_hParentWnd, GetStr("widgets.burn.readonlymsg", typeName), MB_SYSTEMMODAL | MB_ICONERROR);
    discLog(__LINE__, L"Burn(): the disc cannot be written");
    return false;
}

platform::DiscNode* CStarDiscBurn::AddAbsoluteFolderToJolietTree(platform::DiscTree& tree, platform::DiscNode* parent,
                                                                 const CString& path, const CString& name)
{
    platform::DiscKitError error;
    platform::DiscNode* node = nullptr;
    const std::string source = platform::toUtf8(path.str());
    const std::string shown = platform::toUtf8(name.str());
    const int result = m_kit->add(tree, error, source.c_str(), name.IsEmpty() ? nullptr : shown.c_str(), parent, node);
    if (result != 0) {
        discLogCall(__LINE__, L"Burn(): StarBurn_ISO9660FileTree_Add()", result, error);
        return nullptr;
    }
    return node;
}

platform::DiscNode* CStarDiscBurn::AddVirtualFolderToJolietTree(platform::DiscTree& tree, platform::DiscNode* parent,
                                                                const CString& name)
{
    platform::DiscKitError error;
    platform::DiscNode* node = nullptr;
    const std::string folder = platform::toUtf8(name.str());
    const int result = m_kit->add(tree, error, nullptr, folder.c_str(), parent, node);
    if (result != 0) {
        discLogCall(__LINE__, L"Burn(): StarBurn_ISO9660FileTree_Add()", result, error);
        return nullptr;
    }
    return node;
}

bool CStarDiscBurn::BuildTree(DiscRun& run, platform::DiscTree& tree, platform::DiscNode* root)
{
    m_nameCollisionSolution = m_conversion == 5 ? 3 : 2;
    if (m_conversion == 5) {
        if (!m_folder.IsEmpty()) {
            CString folder = m_folder;
            folder.TrimRight(L"/\\");
            if (!AddAbsoluteFolderToJolietTree(tree, root, folder, CString()))
                m_missingFiles = true;
            run.needed = static_cast<uint64_t>(std::max<int64_t>(0, utilsOrvena::GetDirectorySize(m_folder)));
        }
        return true;
    }

    const bool useTemplate = !m_folder.IsEmpty();
    platform::DiscNode* base = root;
    if (useTemplate) {
        m_folder.Replace(L"{PATID}", L"");
        m_folder.Replace(L"{SYSID}", L"");
        m_folder.Replace(L":", L"_");
        for (const std::wstring& component : studymedia::components(m_folder.str())) {
            platform::DiscNode* made = AddVirtualFolderToJolietTree(tree, base, CString(component));
            if (made)
                base = made;
        }
    } else if (m_exportLayout == 0) {
        if (platform::DiscNode* made = AddVirtualFolderToJolietTree(tree, root, CString(discTimeFolder(Now()))))
            base = made;
    }

    static const char* const addKeys[] = {"widgets.burn.addfilesmsg", "widgets.burn.addfilesjpgmsg",
                                          "widgets.burn.addfilesmsgbmp", "widgets.burn.addfilesmsggif"};
    if (m_conversion >= 0 && m_conversion <= 3)
        Line(2, GetStr(addKeys[m_conversion]));

    if (!m_queue)
        return true;
    std::map<std::wstring, platform::DiscNode*> made;
    for (int index = 0; index < m_queue->GetSize(); ++index) {
        if (Cancelled()) {
            discLog(__LINE__, L"Burn(): cancelled while adding files");
            return false;
        }
        const CString path = m_queue->GetAt(index);
        const std::wstring lowered = studymedia::lower(path.str());
        const std::wstring extension = studymedia::extensionOf(lowered);
        const bool report = studymedia::endsWith(lowered, L"rpt.xml");
        const bool record = lowered.find(L"patient.xml") != std::wstring::npos
            || lowered.find(L"worksheet.xml") != std::wstring::npos || lowered.find(L"study.xml") != std::wstring::npos;
        const bool video = extension == L"avi" || extension == L"mpg";
        const bool imageClass = extension != L"xml" && extension != L"avi" && extension != L"rpt"
            && extension != L"mdb" && extension != L"mpg";
        if (extension == L"pdf" || (run.privacy && (report || record || video)))
            continue;

        CString source = path;
        std::wstring name;
        if ((imageClass && (m_conversion != 0 || run.privacy)) || (video && m_conversion == 4)) {
            bool failed = false;
            const CString copy = WorkingCopy(path, m_conversion, run.privacy, run.workFolder, index, failed);
            if (failed && copy.IsEmpty()) {
                discLog(__LINE__, L"Burn(): %s could not be prepared and is left off the disc", path.str().c_str());
                m_missingFiles = true;
                continue;
            }
            if (!copy.IsEmpty())
                source = copy;
        } else if (report && !run.privacy) {
            const CString pdf = studymedia::reportPdf(path);
            if (widgetspath::isFile(pdf)) {
                source = pdf;
                name = studymedia::lower(widgetspath::fileName(pdf).str());
            }
        }
        const std::wstring sourceExtension = studymedia::extensionOf(source.str());
        if (useTemplate && sourceExtension == L"xml")
            continue;

        platform::DiscNode* parent = base;
        if (!useTemplate) {
            std::vector<std::wstring> folders = studymedia::components(studymedia::lower(studymedia::splitDrive(path.str()).rest));
            if (!folders.empty())
                folders.pop_back();
            if (m_exportLayout == 0 && !folders.empty())
                folders.erase(folders.begin());
            if (run.privacy && !folders.empty())
                folders.front() = studymedia::privacyName(run.started);
            std::wstring chain;
            for (const std::wstring& folder : folders) {
                chain += L"/" + folder;
                const auto known = made.find(chain);
                if (known != made.end()) {
                    parent = known->second;
                    continue;
                }
                parent = AddVirtualFolderToJolietTree(tree, parent, CString(folder));
                if (!parent)
                    break;
                made[chain] = parent;
            }
            // Without its folder the file would land elsewhere on the disc.
            if (!parent) {
                m_missingFiles = true;
                continue;
            }
        }
        if (name.empty())
            name = studymedia::lower(studymedia::baseNameOf(path.str()))
                + (sourceExtension.empty() ? L"" : L"." + sourceExtension);
        if (AddAbsoluteFolderToJolietTree(tree, parent, source, CString(name)))
            run.needed += studymedia::fileBytes(source);
        else
            m_missingFiles = true;
    }
    return true;
}

void CStarDiscBurn::OnKitEvent(platform::DiscKitEvent& event)
{
    const std::wstring name = platform::fromUtf8(event.name);
    switch (event.code) {
    case platform::kDiscEventNameAdded:
    case platform::kDiscEventNameIgnored:
        ++m_nodeCount;
        discLog(__LINE__, event.code == 0 ? L"TrackAtOnceFromTree:Callback(): Adding name '%s', tree node(s) %ld\n"
                                          : L"TrackAtOnceFromTree:Callback(): Ignoring name '%s', tree node(s) %ld\n",
                name.c_str(), static_cast<long>(m_nodeCount));
        break;
    case platform::kDiscEventNameRemoved:
        --m_nodeCount;
        discLog(__LINE__, L"TrackAtOnceFromTree:Callback(): Removing name '%s', tree node(s) %ld\n", name.c_str(),
                static_cast<long>(m_nodeCount));
        break;
    case platform::kDiscEventNameCollision:
        if (event.collision)
            RenameCollision(*event.collision);
        break;
    case platform::kDiscEventAnalysisBegins:
        discLog(__LINE__, L"TrackAtOnceFromTree:Callback(): Target file analysis begins");
        break;
    case platform::kDiscEventAnalysisEnds:
        discLog(__LINE__, L"TrackAtOnceFromTree:Callback(): Target file analysis ends, %I64d bytes, %I64d blocks",
                event.total, event.total / 2048);
        break;
    case platform::kDiscEventWriteProgress: {
        if (event.total <= 0)
            break;
        const int percent = static_cast<int>(event.done * 100 / event.total);
        if (discLastPercent.exchange(percent) == percent)
            break;
        m_progressPercent = percent;
        if (m_progress)
            m_progress->SetProgress(percent, 100);
        discLog(__LINE__, L"%I64d%% ", static_cast<int64_t>(percent));
        break;
    }
    default:
        if (event.code >= 6 && event.code <= 39)
            discLog(__LINE__, L"TrackAtOnceFromTree:Callback(): event %d", event.code);
        break;
    }
}

void CStarDiscBurn::RenameCollision(platform::DiscNameCollision& collision)
{
    if (collision.folder)
        collision.answer = m_nameCollisionSolution;
    if (collision.joliet) {
        const std::wstring renamed = discnames::jolietCollisionName(collision.jolietName, Now());
        discLog(__LINE__, L"Joliet: <%s> -> <%s>\n", collision.jolietName.c_str(), renamed.c_str());
        collision.jolietName = renamed;
        return;
    }
    const std::string renamed = discnames::isoCollisionName(collision.isoName, ++discIsoRenames);
    discLog(__LINE__, L"ISO9660: <%S> -> <%S>\n", collision.isoName.c_str(), renamed.c_str());
    collision.isoName = renamed;
}

void CStarDiscBurn::EraseDisc()
{
    discLog(__LINE__, L"Erasing ReWriteable media...");
    platform::DiscKitError error;
    const int result = m_kit->erase(*m_grabber, error);
    if (result != 0) {
        kvzLogger::kvzLogHelper(kDiscSource, "CStarDiscBurn::EraseDisc", __LINE__, kvzLogger::LOG_INFO, 0)(
            L"Blank:main(): StarBurn_CdvdBurnerGrabber_Erase() failed, exception %ld, status %ld, text '%s'",
            static_cast<long>(result), static_cast<long>(error.status), platform::fromUtf8(error.text).c_str());
        return;
    }
    discLog(__LINE__, L"Erase Complete");
}
