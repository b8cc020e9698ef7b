#pragma once

#include "platform/CPoint.h"
#include "platform/CRect.h"
#include "platform/CSize.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/DateTime.h"
#include "platform/FindData.h"
#include "platform/Message.h"
#include "platform/WinGeometry.h"
#include "sysutil/StringEnumHelper.h"

#include <cstdint>
#include <string>
#include <vector>

class CComboBox;
class CBitmap;
class CDC;
class CImageList;
class CFont;
class CWnd;
class KvzProbe;

// The console hardware models.
enum EConsoleType : int {
    eConsoleUnknown = -1,
    eConsoleQuarro = 0,
    eConsoleVelmora = 1,
    eConsoleWQZ = 2,
    eConsoleJXB = 3,
    eConsoleStelvo = 4,
    eConsoleTellun = 5,
};

// The host program's process-wide facts and shared helpers, all static. The
// host and a few libraries write the flags; any thread reads them without a
// lock, as plain bytes and words.
class utilsOrvena {
public:
    utilsOrvena& operator=(const utilsOrvena&) { return *this; }

    static bool DevMode;
    static bool ServiceMode;
    static bool AppExiting;
    static bool AppInitDone;
    static bool CursorClippingDisabled;
    static bool ResearchMode;
    static HWND m_hwndTutorial;
    static HWND m_hwndLastForeground;
    static CString ThumbnailImagePath;

    // Fills the console-type table; runs once while the library loads.
    static bool StaticInit();
    // Empty text for a type not in the table.
    static const wchar_t* MapConsoleName(EConsoleType type);
    // Case-sensitive; -1 for a text not in the table.
    static EConsoleType MapConsoleType(const wchar_t* text);
    static void SetConsoleType(EConsoleType type);
    static EConsoleType GetConsoleType();
    static bool IsConsoleOnMainScreen();

    static void SetFullscreen(bool on) { m_bFullscreen = on; }
    static bool IsFullscreen() { return m_bFullscreen; }
    static void SetLayoutLeft(bool on) { m_bLayoutLeft = on; }
    static bool IsLayoutLeft() { return m_bLayoutLeft; }
    static void SetShowTrueFrequency(bool on) { m_showTrueFrequency = on; }
    static bool ShowTrueFrequency() { return m_showTrueFrequency; }

    static void SetMiniPanelPos(const CRect& rect) { m_rMiniPane = rect; }
    static CRect GetMiniPanelPos() { return m_rMiniPane; }
    static void SetKeyboardPanelPos(const CRect& rect) { m_rKeyboardPane = rect; }
    static CRect GetKeyboardPanelPos() { return m_rKeyboardPane; }
    static void SetBlockerPanelPos(const CRect& rect) { m_rBlockerPane = rect; }
    static CRect GetBlockerPanelPos() { return m_rBlockerPane; }

    static CSize GetMainScreenSize();
    static CSize GetImagingSize();

    // Null allowed: research mode is then never active.
    static void SetIsResearchModeActiveCallback(bool (*callback)());
    static bool IsResearchModeActive();

    // Sets a lock key's toggle state (virtual key code of Caps, Num or
    // Scroll Lock); sends nothing when it is in that state already, or
    // when there is no display to ask.
    static void SetKeyState(unsigned char virtualKey, int state);
    // The C library's allocator has no heap modes to switch: nothing to do.
    static void EnableLowFragmentationHeap() {}

    // Settings under "Settings\Capture" of the host's profile.
    static unsigned GetPrintButtonFlags(unsigned button);
    // The application action id; all bits set for a name the vocabulary
    // does not know.
    static unsigned GetPrintButtonAction(unsigned button);

    // False for no probe and for a probe marked hidden.
    static bool IsProbeSupported(const KvzProbe* probe);

    // The OEM variants; this build is none of them.
    static bool isTellunBuild() { return false; }
    static bool isMorvikBuild() { return false; }
    static bool isPemrakBuild() { return false; }
    static bool isWoldeBuild() { return false; }
    static bool isTarvinBuild() { return false; }
    static bool isGosmelBuild() { return false; }
    static bool isQuessaBuild() { return false; }
    static bool isBrenloBuild() { return false; }
    static bool isFadrunBuild() { return false; }
    static bool isOEMBuild();
    static bool isOEMChineseOnlyBuild();

    // Host paths. Separators come out in native form; a folder ends in one.
    static CString GetApplicationFilePath();
    static CString GetApplicationPath();
    // A path setting of "System\Path"; the default when it is empty.
    static CString GetRegistryPath(const wchar_t* name, const wchar_t* defaultPath);
    static std::wstring GetImage(const wchar_t* name);
    static CString GetPatientRootPath();
    // The descriptions that belong to a stored object (a path without
    // extension in its study folder, or one folder deeper).
    static CString GetObjectPath(const wchar_t* objectPath);
    static CString GetPatientPath(const wchar_t* objectPath);
    static CString GetStudyPath(const wchar_t* objectPath);
    // Where the user's copy of a suite's protocol file goes (null suite: the
    // active one); creates the user folder of the suite when missing.
    static CString GetProtocolSavePath(const wchar_t* fileName, const wchar_t* suite);
    // The copy in force: the user's, the active suite's, the base suites'
    // or the factory settings'; empty when there is none.
    static CString GetProtocolFile(const wchar_t* fileName);
    static CString GetFactoryProtocolFile(const wchar_t* fileName);
    static CString GetBaseProtocolFile(const wchar_t* fileName);
    // Resolves a file that a layout file names relative to itself; empty
    // (and logged) when no candidate exists.
    static CString ParsePath(const wchar_t* basePath, const wchar_t* path);
    // Clears the read-only mode of an existing file; false when it stays
    // read-only. A missing file is writable.
    static bool CheckFileIsWritable(const wchar_t* file);

    // Study checks and the file operations around the patient store.
    // "month-day-year-examtype", empty parts skipped; with fewer than four
    // parts false and both outputs untouched, else the exam type is set and
    // the answer tells whether the date is a real one.
    static bool ParseStudyID(const CString& id, COleDateTime& date, CString& examType);
    // Checks a "study.xml" and, with fix, repairs its mandatory fields (a
    // copy of the patient folder goes into the backup folder first when that
    // exists). True when the file was missing or unreadable, or anything was
    // repaired; the findings are printed.
    static bool ValidateStudy(const CString& studyFile, bool fix, const CString& backupFolder);
    // Hidden files count; hidden folders and links are passed over.
    static int64_t GetDirectorySize(const CString& folder);
    // A file or folder tree; a missing one is passed over silently.
    static void RemoveDirectoryW(const wchar_t* path, int absolute);
    // Operation codes of platform/ShellFileOperation.h; 1 on success, else 0
    // and the error logged. Paths of 259 characters or more are refused.
    static int SHFileOperationW(unsigned operation, const wchar_t* from, const wchar_t* to, int silent,
                                unsigned short flags, HWND owner, const wchar_t* progressTitle, void* nameMappings);
    static int GetFileData(const wchar_t* file, WIN32_FIND_DATAW* data);
    // The root of the first drive exports can go to: a removable drive, then
    // a fixed drive on USB, else the fixed drive whose letter begins
    // preferred. The system's own drives (A:, B:, C:, D:) never qualify.
    static bool FindFirstRemovableDrive(CString& drive, const CString& preferred);
    static bool IsUsbBus(wchar_t driveLetter);
    // A byte count as a double, for shares of a volume.
    static double ui64ToDouble(std::uint64_t value) { return static_cast<double>(value); }

    // Product and machine facts.
    enum EStelvoType : int { eStelvoNone = -1, eStelvoTouch0DFC = 0, eStelvoTouch0EEF = 1 };
    struct NetworkAdapter {
        // "Wireless adapter <name>" or "Network adapter <name>".
        std::wstring instanceName;
        // The interface name.
        std::wstring deviceName;
    };

    // An entry of a file's version strings; empty when absent.
    static CString GetStringTableEntry(const wchar_t* file, const wchar_t* entry);
    static CString GetStringTableEntry(const wchar_t* entry);
    // Read once; without the entry, the text of "product.description.notset".
    static CString GetProductName();
    static CString GetProductPublisher();
    static CString GetProductVersion();
    static CString GetBuildDate();
    // The IPv4 address of the host name, dotted; empty when unknown.
    static CString GetLocalIP();
    // The network adapters in name order, loopback left out.
    // The instance name of an adapter: "Wireless adapter <name>" or "Network adapter <name>".
    static std::wstring AdapterInstanceName(const std::wstring& device, bool wireless);
    static std::vector<NetworkAdapter> GetNetworkAdapters();
    // The interface name of the first wireless adapter, or empty.
    static std::wstring GetWirelessAdapterGuid();
    static bool IsWirelessAdapterAvailable();
    // The first recognised touch controller in the order the devices came.
    static EStelvoType QueryStelvoType();
    // Where the kernel's device tree is read ("/sys"; empty restores it).
    static void SetSysfsRoot(const std::wstring& root);

    // Appends behind the array's present entries.
    static void StlListToMfcList(const std::vector<std::wstring>& list, CStringArray& array);

    // Whole years and months between two dates, as the patient dialogs show
    // an age. A component of a date that is not valid reads as -1.
    static int GetYearSpan(const COleDateTime& from, const COleDateTime& to);
    static int GetMonthSpan(const COleDateTime& from, const COleDateTime& to);

    // Drawing and dialog helpers, for the GUI thread. Colours are 0x00bbggrr.
    // sides: 1 left, 2 top, 4 right, 8 bottom.
    static void DrawBorder(CDC* dc, const CRect& rect, int sides, unsigned long bottomColour, unsigned long topColour);
    static void DrawGradient(CDC* dc, const CRect& rect, unsigned long top, unsigned long bottom);
    // The lower part takes the odd row.
    static void DrawDoubleGradient(CDC* dc, const CRect& rect, unsigned long upperTop, unsigned long upperBottom,
                                   unsigned long lowerTop, unsigned long lowerBottom);
    // The bitmap scaled to the size with half-tone averaging; the list keeps
    // its own copy with the mask colour transparent.
    static void AddImage(CImageList& list, CBitmap& bitmap, const CSize& size, unsigned long mask);
    static void BGRtoRGB(unsigned char* pixels, int width, int height);
    // Never taller than the source.
    static CSize fitWithAspectRatio(const CSize& size, const CSize& bounds);
    // A full-screen dialog centred over the main window; empty while exiting.
    static CRect CalculateDialogRect();
    // Where the imaging area starts in the main window's client area; a
    // negative side asks for the default imaging size.
    static CPoint CalculateSystemOrigin(CSize size);
    // Lines that fit the width in the context's font; a line feed always
    // breaks, a number breaks from its unit, CJK text between any two
    // characters, and other words too wide stay whole.
    static std::vector<CString> WrapStr(CDC* dc, CString text, int width);
    // mode 0 keeps the dialog centred, 1 its top-left corner, any other its size.
    static void ChangeDialogFont(CWnd* dialog, CFont* font, int mode);
    // Room for count items (the box's own count when not positive), at
    // most maxItems, and at least one.
    static void SetComboBoxDropdownHeight(CComboBox& box, int count, int maxItems);
    // The modal popup of the owner (null: the main window), skipping
    // balloons and tool windows; null when there is none.
    static HWND FindPopupWindow(HWND owner);
    // Escape and Return, a few times, until the popup is gone.
    static void ClosePopup(HWND popup, HWND owner);
    // False when there is no popup; else a worker closes them one by one.
    static bool ClosePopups(HWND owner);

private:
    static EConsoleType m_consoleType;
    static StringEnumHelper m_consoleTypeMap;
    static const bool m_staticInit;
    static bool m_bFullscreen;
    static bool m_bLayoutLeft;
    static bool m_showTrueFrequency;
    static CRect m_rMiniPane;
    static CRect m_rKeyboardPane;
    static CRect m_rBlockerPane;
    static bool (*m_researchModeCallback)();
};
