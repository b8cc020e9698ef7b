#include "widgets/disc/CStarDiscBurn.h"

#include "commonui/CStatusBurning.h"
#include "commonui/LocalizedText.h"
#include "commonui/utilsOrvena.h"
#include "foundation/CEntity.h"
#include "platform/FileName.h"
#include "platform/disc/SystemDiscKit.h"
#include "platform/Utf8.h"
#include "platform/WorkerThread.h"
#include "platform/gui/CProgressCtrl.h"
#include "platform/gui/MessageBox.h"
#include "sysutil/kvzLogger.h"
#include "widgets/BurnPrompter.h"
#include "widgets/CFileQueue.h"
#include "widgets/DiscNameRules.h"
#include "widgets/FilePaths.h"
#include "widgets/ProgressDlg.h"
#include "widgets/StudyMediaPaths.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace {

constexpr char kBurnSource[] = "widgets/CStarDiscBurn.cpp";

std::mutex& burnStaticsMutex()
{
    static std::mutex mutex;
    return mutex;
}

CStarDiscBurn::PdfCallback& burnPdfCallback()
{
    static CStarDiscBurn::PdfCallback callback;
    return callback;
}

CStarDiscBurn::KitFactory& burnKitFactory()
{
    static CStarDiscBurn::KitFactory factory;
    return factory;
}

std::function<std::tm()>& burnClock()
{
    static std::function<std::tm()> clock;
    return clock;
}

} // namespace

HWND CStarDiscBurn::m_hParentWnd = nullptr;

struct CStarDiscBurn::ThreadInfo {
    CStarDiscBurn* burner = nullptr;
    int drive = 0;
};

CStarDiscBurn::CStarDiscBurn() : m_prompter(std::make_shared<BurnPrompter>())
{
    CStatusBurning::setState(false);
    KitFactory factory;
    {
        std::lock_guard lock(burnStaticsMutex());
        factory = burnKitFactory();
    }
    m_kit = std::shared_ptr<platform::DiscKit>(factory ? factory() : platform::makeSystemDiscKit());
    const int started = m_kit->upStart();
    if (started != 0)
        std::printf("\n\nFindDevice:main(): StarBurn_UpStartEx() failed, exception %ld\n", static_cast<long>(started));
}

CStarDiscBurn::CStarDiscBurn(const CStarDiscBurn& other)
    : m_queue(other.m_queue), m_folder(other.m_folder), m_generateReports(other.m_generateReports),
      m_exportLayout(other.m_exportLayout), m_burners(other.m_burners), m_nodeCount(other.m_nodeCount),
      m_progressPercent(other.m_progressPercent), m_conversion(other.m_conversion), m_privacy(other.m_privacy),
      m_nameCollisionSolution(other.m_nameCollisionSolution), m_kit(other.m_kit), m_prompter(other.m_prompter)
{
}

CStarDiscBurn& CStarDiscBurn::operator=(const CStarDiscBurn& other)
{
    if (this == &other)
        return *this;
    m_queue = other.m_queue;
    m_folder = other.m_folder;
    m_generateReports = other.m_generateReports;
    m_exportLayout = other.m_exportLayout;
    m_burners = other.m_burners;
    m_nodeCount = other.m_nodeCount;
    m_progressPercent = other.m_progressPercent;
    m_conversion = other.m_conversion;
    m_privacy = other.m_privacy;
    m_nameCollisionSolution = other.m_nameCollisionSolution;
    m_kit = other.m_kit;
    m_prompter = other.m_prompter;
    return *this;
}

CStarDiscBurn::~CStarDiscBurn()
{
    // Copies share the kit; the last one shuts it down.
    if (m_kit.use_count() == 1)
        m_kit->shutDown();
}

void CStarDiscBurn::SetGeneratePDFCallback(PdfCallback callback)
{
    std::lock_guard lock(burnStaticsMutex());
    burnPdfCallback() = std::move(callback);
}

void CStarDiscBurn::SetDiscKitFactory(KitFactory factory)
{
    std::lock_guard lock(burnStaticsMutex());
    burnKitFactory() = std::move(factory);
}

void CStarDiscBurn::SetClock(std::function<std::tm()> clock)
{
    std::lock_guard lock(burnStaticsMutex());
    burnClock() = std::move(clock);
}

std::tm CStarDiscBurn::Now()
{
    std::function<std::tm()> clock;
    {
        std::lock_guard lock(burnStaticsMutex());
        clock = burnClock();
    }
    if (clock)
        return clock();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

void CStarDiscBurn::FindDevices()
{
    m_burners.clear();
    m_kit->enumerateDevices([this](int code, const platform::DiscAddress& address) {
        if (code != 10)
            return;
        std::unique_ptr<platform::DiscGrabber> grabber;
        platform::DiscKitError error;
        if (m_kit->createGrabber(grabber, error, {}, address) != 0 || !grabber)
            return;
        std::string name;
        if (m_kit->deviceName(address, name) != 0 || name.size() < 4) {
            m_kit->release(grabber);
            return;
        }
        BurnerInfo info;
        info.drive = name.substr(4);
        if (info.drive.empty() || info.drive.back() != '/')
            info.drive += '/';
        std::string revision;
        uint32_t cache = 0;
        m_kit->deviceInformation(*grabber, info.vendor, info.product, revision, cache);
        bool answers[10] = {};
        m_kit->supportedMedia(*grabber, answers);
        if (answers[6]) {
            info.port = address.port;
            info.bus = address.bus;
            info.target = address.target;
            info.lun = address.lun;
            info.flag6 = answers[5];
            info.dvdWriter = answers[8];
            info.flag10 = answers[9];
            info.writer = 1;
            info.flag8 = answers[7];
            m_burners.push_back(info);
        }
        m_kit->release(grabber);
    });
}

void CStarDiscBurn::PreBurn(CProgressCtrl* progress, int privacy)
{
    const int size = m_queue ? m_queue->GetSize() : 0;
    if (progress) {
        progress->SetRange32(0, 2 * size);
        progress->SetPos(0);
    }
    PdfCallback callback;
    {
        std::lock_guard lock(burnStaticsMutex());
        callback = burnPdfCallback();
    }
    if (privacy == 0 && callback && m_generateReports != 0 && m_queue) {
        for (int index = 0; index < m_queue->GetSize(); ++index) {
            if (progress)
                progress->SetPos(progress->GetPos() + 1);
            const CString path = m_queue->GetAt(index);
            const std::wstring lowered = studymedia::lower(path.str());
            const size_t record = lowered.find(L"study.xml");
            if (record == std::wstring::npos)
                continue;
            const CString folder = CString(path.str().substr(0, path.str().find_last_of(L"/\\") + 1));
            bool hasReport = false;
            std::error_code failed;
            for (const auto& entry : std::filesystem::directory_iterator(platform::toPath(folder.str()), failed))
                hasReport = hasReport || platform::fromPath(entry.path().filename()).find(L".rpt") != std::wstring::npos;
            if (hasReport)
                continue;
            const CEntity study(path.str().c_str(), 0);
            std::wstring application = study.IsValid() ? study.GetValueString(L"selected_application") : L"";
            if (application.empty() && study.IsValid())
                application = study.GetValueString(L"exam_type");
            if (application.empty())
                application = L"General";
            std::wstring report = path.str();
            report.replace(record, 9, application);
            m_queue->AddToQueue(CString(report + L".rpt.xml"));
        }
        for (int index = 0; index < m_queue->GetSize(); ++index) {
            if (progress)
                progress->SetPos(progress->GetPos() + 1);
            const CString path = m_queue->GetAt(index);
            const std::wstring lowered = studymedia::lower(path.str());
            if (!studymedia::endsWith(lowered, L"rpt.xml"))
                continue;
            const CString made = callback(path, 0);
            if (!made.IsEmpty() && widgetspath::isFile(made)) {
                studymedia::copyOver(made, studymedia::reportPdf(path));
            } else {
                kvzLogger::kvzLogHelper(kBurnSource, "CStarDiscBurn::PreBurn", __LINE__, kvzLogger::LOG_ERROR, 0)(
                    L"Failed to generate pdf from report file %s", path.str().c_str());
            }
        }
    }
    if (progress)
        progress->SetPos(2 * size);
}

bool CStarDiscBurn::BurnToDrive(CProgressCtrl* progress, int drive)
{
    if (drive < 0 || drive >= static_cast<int>(m_burners.size()))
        return false;
    PreBurn(progress, m_privacy);
    auto info = std::make_unique<ThreadInfo>();
    info->burner = this;
    info->drive = drive;
    auto thread = std::make_unique<platform::WorkerThread>(
        [info = std::shared_ptr<ThreadInfo>(std::move(info))]() -> unsigned {
            CStarDiscBurn& burner = *info->burner;
            const bool success = burner.Burn(info->drive, burner.GetPrivacy()) == 1;
            std::shared_ptr<BurnPrompter> prompter = burner.m_prompter;
            burner.m_progress->Done(success, [prompter, success] {
                prompter->Show(m_hParentWnd, GetStr(success ? "widgets.burn.donemsg" : "widgets.burn.donefailmsg"),
                               CString(), MB_OK | MB_ICONINFORMATION);
            });
            return 0;
        },
        platform::WorkerThread::kPriorityNormal);
    return RunProgressDialog(L"CD-R", std::move(thread));
}

bool CStarDiscBurn::RunProgressDialog(const CString& kind, std::unique_ptr<platform::WorkerThread> thread)
{
    ProgressDlg dialog(nullptr);
    dialog.SetTitle(GetStr("widgets.burn.archivetomsg") + kind);
    dialog.SetThread(std::move(thread));
    m_progress = &dialog;
    const int result = dialog.DoModal();
    m_progress = nullptr;
    return result == IDOK;
}

void CStarDiscBurn::Line(int line, const CString& text)
{
    if (m_progress)
        m_progress->SetText(line, text);
}

void CStarDiscBurn::Title(const CString& text)
{
    if (m_progress)
        m_progress->SetTitle(text);
}

bool CStarDiscBurn::Cancelled()
{
    return m_progress && m_progress->IsCancelled();
}

int CStarDiscBurn::Box(HWND owner, const CString& text, UINT type)
{
    return m_prompter->Show(owner, text, GetStr("widgets.burn.nomediamsgtitle"), type);
}

std::wstring CStarDiscBurn::DiscTypeKey(int type)
{
    static const wchar_t* const keys[] = {
        L"widgets.burn.disctypeunknown", L"widgets.burn.disctypecd",       L"widgets.burn.disctypecdr",
        L"widgets.burn.disctypecdrw",    L"widgets.burn.disctypedvd",      L"widgets.burn.disctypedvdr",
        L"widgets.burn.disctypedvdram",  L"widgets.burn.disctypedvdrwro",  L"widgets.burn.disctypedvdrwsr",
        L"widgets.burn.disctypedvdsrw",  L"widgets.burn.disctypecddd",     L"widgets.burn.disctypecdddr",
        nullptr,                         L"widgets.burn.disctypedvdpr",
    };
    if (type < 0 || type > 13 || !keys[type])
        return {};
    return keys[type];
}

CString CStarDiscBurn::GetDiscTypeString(int type) const
{
    const std::wstring key = DiscTypeKey(type);
    return key.empty() ? CString() : GetStr(platform::toUtf8(key).c_str());
}

int CStarDiscBurn::ShowMessageBox(int kind, int type)
{
    CDialog* dialog = m_progress ? m_progress->GetDialog() : nullptr;
    const HWND owner = dialog ? dialog->GetSafeHwnd() : nullptr;
    const CString text = GetStr(kind == 1 ? "widgets.burn.notemptymsg" : "widgets.burn.closedmsg",
                                GetDiscTypeString(type));
    return Box(owner, text,
               MB_TOPMOST | MB_SYSTEMMODAL | MB_ICONWARNING | (kind == 1 ? MB_YESNOCANCEL : MB_YESNO));
}
