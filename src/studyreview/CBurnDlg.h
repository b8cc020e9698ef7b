#pragma once

#include "platform/CString.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CListCtrl.h"
#include "platform/gui/CProgressCtrl.h"
#include "widgets/CCustomDialog.h"

#include <cstdint>
#include <string>
#include <vector>

class CDicomPrint;
class CDicomStore;
class CStarDiscBurn;
class IImagePrinter;

// The modal export dialog of the review window: one list of destinations
// (the burner's disc writers, the drives present now, re-read every second,
// and the service destinations), the export options with their remembered
// settings, a progress bar, Save Settings, Send and Close. Send exports the
// burner's queue to the chosen destination; the dialog stays open. GUI
// thread only.
class CBurnDlg : public CCustomDialog {
public:
    static constexpr UINT kTemplateId = 1;
    static constexpr UINT kSendId = 1001;
    static constexpr UINT kDestinationsId = 1002;
    static constexpr UINT kMetaDataId = 1003;
    static constexpr UINT kConversionId = 1005;
    static constexpr UINT kPrivacyId = 1006;
    static constexpr UINT kFolderNameId = 1007;
    static constexpr UINT kProgressId = 1008;
    static constexpr UINT kDicomDirProfileId = 1009;
    static constexpr UINT kSaveSettingsId = 1020;
    static constexpr UINT kProgressGroupId = 1021;
    static constexpr std::uintptr_t kRefreshTimer = 1;
    // The destination codes besides the drive entries' indexes.
    static constexpr std::uint32_t kWriterCode = 0xFFFF0000u;
    static constexpr std::uint32_t kDicomStoreCode = 0xFFFB0000u;
    static constexpr std::uint32_t kDicomPrintCode = 0xFFFA0000u;
    static constexpr std::uint32_t kPrinterCode = 0xFFF90000u;
    static constexpr std::uint32_t kPandavoCode = 0xFFF80000u;
    static constexpr std::uint32_t kSharingCode = 0xFFF70000u;
    static constexpr std::uint32_t kCarrowlinkCode = 0xFFF60000u;
    static constexpr int kDicomDirFormat = 5;

    struct DriveEntry {
        std::wstring label;
        std::wstring root;
    };

    explicit CBurnDlg(CWnd* parent);
    ~CBurnDlg() override;

    void SetBurner(CStarDiscBurn* burner) { m_pBurner = burner; }
    int DoModal() override;
    void UpdateCombo();

    static bool IsDiscWriter(std::uint32_t code) { return (code & 0xFFFF0000u) == 0xFFFF0000u; }
    static bool HasNoDrive(std::uint32_t code);

    // Set by the creator before the dialog runs; not owned.
    CDicomStore* m_pDicomStore = nullptr;
    CDicomPrint* m_pDicomPrint = nullptr;
    IImagePrinter* m_pImagePrinter = nullptr;
    int m_exportReportPdf = 0;

    // The controls, for the tests to look at.
    CListCtrl& Destinations() { return m_destinations; }
    CComboBox& Conversion() { return m_conversion; }
    CComboBox& FolderNames() { return m_folderNames; }
    const std::vector<DriveEntry>& Drives() const { return m_drives; }

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnTimer(std::uintptr_t id) override;
    void OnSend();
    void OnDeviceChanged(const NMLISTVIEW& change);
    void OnMetaData();
    void OnSaveOptions();
    void OnSelchangeConversion();

private:
    void addEntry(const std::wstring& text, std::uint32_t code);
    std::uint32_t entryCode(int item) const;
    int selectedEntry() const;
    int chosenFormat() const;
    bool noDriveSelected() const;
    void refreshDrives();
    void warnOfFreeSpace(const DriveEntry& drive);
    void sendToWriter(std::uint32_t code, int format, const CString& dicomDir);
    void sendToDrive(std::uint32_t code, int format, const CString& dicomDir);

    CComboBox m_dicomDirProfile;
    CComboBox m_conversion;
    CListCtrl m_destinations;
    int m_metaData = 1;
    int m_privacy = 0;
    CString m_folderName;
    CComboBox m_folderNames;
    CProgressCtrl m_progress;
    std::vector<DriveEntry> m_drives;
    CStarDiscBurn* m_pBurner = nullptr;
    bool m_destinationApplied = false;
};
