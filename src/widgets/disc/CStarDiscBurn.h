#pragma once

#include "platform/CString.h"
#include "platform/DiscKit.h"
#include "platform/Message.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CFileQueue;
class CProgressCtrl;
class IProgressDlg;
class BurnPrompter;

namespace platform {
class WorkerThread;
}

// One drive that writes discs, as FindDevices lists it.
struct BurnerInfo {
    std::string product;
    std::string vendor;
    std::string drive;  // the drive's root folder, ending with '/'
    uint8_t port = 0;
    uint8_t bus = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
    uint8_t flag6 = 0;
    uint8_t dvdWriter = 0;
    uint8_t flag10 = 0;
    uint8_t writer = 1;
    uint8_t flag8 = 0;
};

// Writes an export queue to a disc (an ISO9660 image with Joliet names,
// track-at-once) or copies it to a removable drive or folder. A run shows
// the modal progress dialog on the calling (GUI) thread while a worker
// thread does the work and reports through the dialog.
class CStarDiscBurn {
public:
    using PdfCallback = std::function<CString(const CString& report, int flags)>;
    using KitFactory = std::function<std::unique_ptr<platform::DiscKit>()>;

    CStarDiscBurn();
    CStarDiscBurn(const CStarDiscBurn& other);
    CStarDiscBurn& operator=(const CStarDiscBurn& other);
    virtual ~CStarDiscBurn();

    void FindDevices();
    bool BurnToDrive(CProgressCtrl* progress, int drive);
    void SetExport(int exportLayout) { m_exportLayout = exportLayout; }
    int GetNameCollisionSolution() const { return m_nameCollisionSolution; }
    bool IsBurning() const { return false; }
    void SetConversion(int conversion) { m_conversion = conversion; }
    void SetPrivacy(int privacy) { m_privacy = privacy; }
    const std::vector<BurnerInfo>& GetBurners() const { return m_burners; }

    bool SendToRemovable(CProgressCtrl* progress, const CString& destination, int conversion, int useTemplate,
                         const CString& folderTemplate, const CString& storeRoot, int privacy,
                         const CString& oldRoot);
    int SendDicomDirToRemovable(const CString& source, const CString& destination, HWND messageOwner,
                                HWND shellOwner);

    static void SetGeneratePDFCallback(PdfCallback callback);
    // The kit every new burner starts; without one, the machine's drives
    // through libburn (none when libburn finds none).
    static void SetDiscKitFactory(KitFactory factory);
    // The local time the burner reads (tests fix it).
    static void SetClock(std::function<std::tm()> clock);

    CFileQueue* m_queue = nullptr;
    CString m_folder;
    int m_generateReports = 0;
    int m_exportLayout = 0;
    static HWND m_hParentWnd;

    // The string key of a disc type's name; empty for codes without one.
    static std::wstring DiscTypeKey(int type);

private:
    struct ThreadInfo;
    struct DiscRun;
    struct CopyPair {
        CString source;
        CString target;
    };

    int GetConversion() const { return m_conversion; }
    int GetPrivacy() const { return m_privacy; }
    void PreBurn(CProgressCtrl* progress, int privacy);
    bool RunProgressDialog(const CString& kind, std::unique_ptr<platform::WorkerThread> thread);
    int Burn(int drive, int privacy);
    bool BurnSteps(DiscRun& run, std::unique_ptr<platform::DiscTree>& tree);
    // Write, append or erase first; false when the burn must stop.
    bool Decide(DiscRun& run, const platform::DiscInformation& disc, const CString& typeName);
    bool BuildTree(DiscRun& run, platform::DiscTree& tree, platform::DiscNode* root);
    void EraseDisc();
    CString GetDiscTypeString(int type) const;
    int ShowMessageBox(int kind, int type);
    int Box(HWND owner, const CString& text, UINT type);
    // name, when not empty, names the node on the disc.
    platform::DiscNode* AddAbsoluteFolderToJolietTree(platform::DiscTree& tree, platform::DiscNode* parent,
                                                      const CString& path, const CString& name);
    platform::DiscNode* AddVirtualFolderToJolietTree(platform::DiscTree& tree, platform::DiscNode* parent,
                                                     const CString& name);
    void OnKitEvent(platform::DiscKitEvent& event);
    void RenameCollision(platform::DiscNameCollision& collision);
    bool Copy(const CString& destination, int conversion, int useTemplate, const CString& folderTemplate,
              const CString& storeRoot, int privacy, const CString& oldRoot);
    // The working copy of a queued file in a folder of its own under the
    // run's private temporary folder; empty when the queue made none.
    // workFolder is made on first use.
    CString WorkingCopy(const CString& path, int conversion, int privacy, CString& workFolder, int index,
                        bool& failed);
    void copyFile(const CString& source, CString target);
    void Line(int line, const CString& text);
    void Title(const CString& text);
    bool Cancelled();
    static std::tm Now();

    std::vector<BurnerInfo> m_burners;
    int m_nodeCount = 0;
    int m_progressPercent = 0;
    std::unique_ptr<platform::DiscGrabber> m_grabber;
    IProgressDlg* m_progress = nullptr;
    int m_conversion = 0;
    int m_privacy = 0;
    int m_nameCollisionSolution = 2;

    std::shared_ptr<platform::DiscKit> m_kit;
    std::shared_ptr<BurnPrompter> m_prompter;
    // Files the burn leaves off although they should be on the disc.
    bool m_missingFiles = false;
};
