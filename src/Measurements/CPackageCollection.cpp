/*
 * Keeps the list of measurement packages, decides which one is active, and writes an HTML report
 * of them all. Load rebuilds the list from the merged measurement file; SetApp and SwitchPackage
 * then choose the active package, using m_tracker to remember the last choice per mode group and
 * application, and the mode's settings for a default. SwitchPackage also tells listeners and
 * starts a first tool through m_host. m_active and m_tracker hold plain pointers to packages owned
 * by m_packages, so both must be reset whenever that list is deleted. The package getters return
 * copies, whose tools are still the shared descriptors.
 */
#include "Measurements/CPackageCollection.h"
#include "Measurements/CMeasurement.h"
#include "Measurements/CMeasurementCollection.h"
#include "Measurements/CMeasurementFactory.h"
#include "Measurements/CMeasurementsApp.h"
#include "Presets/CApplication.h"
#include "Presets/CModeVariableCollection.h"
#include "actions/ActionState.h"
#include "actions/ActionStateInfo.h"
#include "commonui/LocalizedText.h"
#include "foundation/CEntity.h"
#include "sysutil/kvzLogger.h"

#include <cstdio>
#include <memory>

namespace {

const wchar_t* yesNo(bool flag)
{
    return flag ? L"Yes" : L"No";
}

// Text-mode output as the report asks for it: every line end becomes CR LF
// and the text goes out in the narrow characters of the current locale.
class ReportFile {
public:
    // A failed open leaves m_file null. write does not test for that, so callers check isOpen
    // first.
    explicit ReportFile(const std::wstring& path) : m_file(std::fopen(narrow(path).c_str(), "w")) {}
    ~ReportFile()
    {
        if (m_file)
            std::fclose(m_file);
    }
    // The destructor closes the handle, so a copy would close it a second time.
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;

    bool isOpen() const { return m_file != nullptr; }

    void write(const std::wstring& text)
    {
        for (wchar_t c : text) {
            if (c == L'\n')
                std::fputs("\r\n", m_file);
            else
                std::fputs(narrow(std::wstring(1, c)).c_str(), m_file);
        }
    }

private:
    static std::string narrow(const std::wstring& text)
    {
        std::string out;
        std::mbstate_t state{};
        for (wchar_t c : text) {
            char buffer[MB_LEN_MAX];
            const std::size_t n = std::wcrtomb(buffer, c, &state);
            // A character the locale cannot express becomes a question mark and the rest of the
            // text is still converted.
            if (n == static_cast<std::size_t>(-1))
                out += '?';
            else
                out.append(buffer, n);
        }
        return out;
    }

    std::FILE* m_file;
};

} // namespace

CPackageCollection::~CPackageCollection()
{
    // Packages go before the descriptors they point to. The tracker holds only borrowed pointers,
    // so clearing it frees nothing.
    m_file.close();
    DeletePackages();
    CPackage::DeleteAll();
    m_tracker.clear();
}

// Leaves m_tracker alone, so a caller has to clear it as well, as Load and the destructor do. The
// shared descriptors also survive, which lets a reload reuse them.
void CPackageCollection::DeletePackages()
{
    for (CPackage* package : m_packages)
        delete package;
    m_packages.clear();
    m_active = nullptr;
}

// Gives -1 while no mode variables are active, which ModeGroup puts into group 0.
int CPackageCollection::CurrentMode()
{
    const CModeVariableCollection* variables = CMeasurementsApp::instance().m_activeModeVariables;
    return variables ? static_cast<int>(variables->GetModeID()) : -1;
}

// Modes of one group share a remembered package: 3 and 19 both give 3, so a package chosen in one
// is found again in the other.
int CPackageCollection::ModeGroup(int mode)
{
    switch (mode) {
    case 1:
    case 15:
    case 17:
        return 1;
    case 3:
    case 4:
    case 11:
    case 14:
    case 19:
        return 3;
    case 16:
    case 18:
        return 9;
    default:
        return 0;
    }
}

// Must return the same codes as the numeric overload, because settings entries are compared with
// the current mode through them. The text has to match exactly; other text falls into group 0.
int CPackageCollection::ModeGroup(const std::wstring& modeText)
{
    if (modeText == L"M Mode")
        return 1;
    if (modeText == L"PW Mode")
        return 3;
    if (modeText == L"Elasto Mode")
        return 9;
    return 0;
}

// With modeFlag the result is a representative mode number, without it a display constant. Mode 17
// gives 1 or DISPLAY_M. Mode 19 has its own result here although ModeGroup joins it with 3, and
// modes 16 and 18 take the default.
int CPackageCollection::GetDisplayType(int mode, bool modeFlag)
{
    switch (mode) {
    case 1:
    case 15:
    case 17:
        return modeFlag ? 1 : DISPLAY_M;
    case 3:
    case 4:
    case 11:
    case 14:
        return modeFlag ? 3 : DISPLAY_SPECTRUM;
    case 19:
        return modeFlag ? 19 : DISPLAY_VECTOR_DOPPLER;
    default:
        return modeFlag ? 0 : DISPLAY_B;
    }
}

void CPackageCollection::Load()
{
    // The old packages and the tracker go first, since tracked pointers would otherwise outlive
    // their packages.
    DeletePackages();
    m_tracker.clear();
    m_file.close();
    CMeasurementCollection::MergeCustomMmts(m_file, CString(), CString());
    if (m_file.isDocumentOpen()) {
        const kvzXMLNode root = m_file.getRootElement();
        if (root.isValid()) {
            // Runs on across applications, so ids are unique in the whole list: if the first
            // application has three packages they get 0 to 2 and the next one starts at 3. Ids
            // follow file order and can change on a reload.
            int counter = 0;
            for (kvzXMLNode app = root.getFirstChild(); app.isValid(); app = app.getNextElement()) {
                const int id = app.getAttributeInt(L"id", -1);
                const std::wstring name = app.getAttribute(L"name", L"");
                const bool visible = app.getAttributeInt(L"visible", 1) != 0;
                for (int i = firstClinicalApp; i <= lastClinicalApp; ++i) {
                    const CApplication application(static_cast<clinicalApps>(i));
                    // An id decides when there is one, and then the application must also be
                    // available. The name is compared only when the id is -1, and availability is
                    // not asked for in that case.
                    const bool byId = id == i && application.isAvailable();
                    const bool byName = id == -1 && name == application.getName();
                    if (!byId && !byName)
                        continue;
                    for (kvzXMLNode element = app.getFirstChild(); element.isValid();
                         element = element.getNextElement()) {
                        // Allocated singly so that the address never moves: the constructor has
                        // already stored it in the tools as their parent.
                        auto* package = new CPackage(element, i, application.getName(), counter++);
                        // A hidden application hides its packages, but a visible one does not
                        // override a package's own hidden flag.
                        if (!visible)
                            package->SetVisible(false);
                        m_packages.push_back(package);
                    }
                    // One element belongs to one application; going on could load its packages
                    // twice.
                    break;
                }
            }
        } else {
            m_file.close();
        }
    }
    // Listeners are told even when nothing was loaded. The reset after the call means that loading
    // ends without an active package, even if a listener chose one.
    m_onPackagesLoaded();
    m_active = nullptr;
}

// Chooses among the package_default entries whose mode group and application equal the current
// key. The outer loop runs on after a hit, so the last matching entry with an existing package
// wins. Without a match m_active stays as it was.
void CPackageCollection::LoadDefaultPackage()
{
    const CModeVariableCollection* variables = CMeasurementsApp::instance().m_activeModeVariables;
    if (!variables)
        return;
    const CEntity entries = variables->GetActiveAssignmentMap().GetValueEntity(L"measurements", false);
    std::vector<CEntity> children;
    entries.GetChildrenByName(children, L"package_default", false);
    const GroupKey key = CurrentKey();
    for (const CEntity& entry : children) {
        const int app = entry.GetAttributeInt(L"app", -1);
        if (GroupKey{ModeGroup(entry.GetAttribute(L"mode", L"")), app} != key)
            continue;
        const std::wstring name = entry.GetAttribute(L"package", L"");
        for (CPackage* package : m_packages) {
            if (package->GetName() == name && package->GetApp() == app) {
                m_active = package;
                break;
            }
        }
    }
}

void CPackageCollection::SetApp(int application)
{
    // An application with no visible package is replaced by the general one; -1 passes through
    // unchecked.
    if (application != -1 && !PackageExists(application))
        application = CPackage::kGeneralApplication;
    // Set before the lookup, because tracked packages are filed by mode group and application.
    m_application = application;
    const auto tracked = m_tracker.find(CurrentKey());
    if (tracked != m_tracker.end())
        m_active = tracked->second;
    else if (CMeasurementsApp::instance().m_activeModeVariables)
        LoadDefaultPackage();
    m_onAppChanged(application);
}

// An unknown id is not an error: the default package is tried instead, so true means that some
// package is active, not that the requested one was found.
bool CPackageCollection::SwitchPackage(int id)
{
    if (m_host)
        m_host->FinalizeActiveMeasurement();
    // Cleared first, as LoadDefaultPackage leaves m_active untouched when it finds nothing.
    m_active = nullptr;
    for (CPackage* package : m_packages) {
        if (package->GetID() == id) {
            m_active = package;
            break;
        }
    }
    if (!m_active)
        LoadDefaultPackage();
    kvzLogger::kvzLogHelper(__FILE__, "CPackageCollection::SwitchPackage", __LINE__, kvzLogger::LOG_DEBUG, 0)(
        L"SwitchPackage to %s", m_active ? m_active->GetName().c_str() : L"NULL");

    // Read before the listeners and StartTool run, so the choice is filed under the mode in force
    // now even if one of them changes it.
    const int mode = CurrentMode();
    // An empty package with id -1 tells listeners that none is active.
    m_onPackageSwitched(m_active ? *m_active : CPackage());
    if (m_active && m_host)
        StartTool();

    const GroupKey key{ModeGroup(mode), m_application};
    // Erasing first means that a switch ending without a package also forgets the earlier choice,
    // and SetApp then looks for the default again.
    m_tracker.erase(key);
    if (m_active)
        m_tracker[key] = m_active;
    SendPackageLabel();
    return m_active != nullptr;
}

// Needs both m_active and m_host, which SwitchPackage checks. A package with AutoSelect starts its
// own next tool, or none if there is none; others start a basic tool from the General package.
void CPackageCollection::StartTool()
{
    if (m_active->AutoSelect()) {
        if (CMeasurementDescriptor* next = GetNextMmtInActivePkg())
            m_host->CreateMmt(*next);
        return;
    }
    // Spectrum displays use Velocity, with type 30 for application 7 and 4 otherwise. M displays
    // use Distance with type 20, and the remaining displays Distance with type 21.
    const int display = GetDisplayType(CurrentMode(), false);
    const wchar_t* name = L"Distance";
    eMmtType type = static_cast<eMmtType>(21);
    if (display == DISPLAY_SPECTRUM) {
        name = L"Velocity";
        type = static_cast<eMmtType>(m_application == 7 ? 30 : 4);
    } else if (display == DISPLAY_M) {
        type = static_cast<eMmtType>(20);
    }
    // Only the package is copied. The tool found is the shared descriptor, so setType changes it
    // for other users too, and the pointer does not depend on this copy. Without a General package
    // the copy is empty and no tool starts.
    const CPackage general = GetPackageByName(L"General", -1);
    if (CMeasurementDescriptor* tool = general.FindMeasurement(name)) {
        tool->setType(type, true);
        m_host->CreateMmt(*tool);
    }
}

void CPackageCollection::SendPackageLabel() const
{
    const bool general = m_active && m_active->GetApp() == CPackage::kGeneralApplication;
    const CString label = GetStr(general ? "touchscreen.buttonlabelsmmt.calcs" : "touchscreen.buttonlabelsmmt.generic");
    ActionState::Signal(ActionStateInfo(L"Package", ActionStateText, L"Generic"), label.str(),
                        std::wstring());
}

bool CPackageCollection::LoadVolumePackage()
{
    for (CPackage* package : m_packages) {
        if (package->IsGenVolumePackage()) {
            // The id is taken before SetApp, whose listeners run inside that call; the package
            // itself is not touched afterwards. SetApp has to come before SwitchPackage, which
            // files the choice under m_application.
            const int id = package->GetID();
            SetApp(CPackage::kGeneralApplication);
            return SwitchPackage(id);
        }
    }
    return false;
}

CPackage CPackageCollection::GetPackage() const
{
    return m_active ? *m_active : CPackage();
}

// Takes a position, not an id. Load numbers packages in the order it appends them, so the two
// agree in a freshly loaded list. Out of range gives an empty package with id -1.
CPackage CPackageCollection::GetPackage(int index) const
{
    if (index < 0 || index >= GetPackageCount())
        return CPackage();
    return *m_packages[static_cast<std::size_t>(index)];
}

CPackage CPackageCollection::GetPackageById(int id) const
{
    for (const CPackage* package : m_packages)
        if (package->GetID() == id)
            return *package;
    return CPackage();
}

// Application -1 matches any application, and the first package of that name in load order is
// returned.
CPackage CPackageCollection::GetPackageByName(const std::wstring& name, int application) const
{
    for (const CPackage* package : m_packages)
        if (package->GetName() == name && (application == -1 || package->GetApp() == application))
            return *package;
    return CPackage();
}

// Hidden packages do not count, so an application whose packages are all hidden makes SetApp fall
// back to the general one.
bool CPackageCollection::PackageExists(int application) const
{
    for (const CPackage* package : m_packages)
        if (package->GetApp() == application && package->IsVisible())
            return true;
    return false;
}

// Asks the settings of the active mode, for the current mode group and application only. This is
// separate from the package's own IsVisible flag, and without mode variables the answer is false.
bool CPackageCollection::PackageHidden(const std::wstring& name) const
{
    const CModeVariableCollection* variables = CMeasurementsApp::instance().m_activeModeVariables;
    if (!variables)
        return false;
    const CEntity entries = variables->GetActiveAssignmentMap().GetValueEntity(L"measurements", false);
    std::vector<CEntity> children;
    entries.GetChildrenByName(children, L"package_hidden", false);
    const GroupKey key = CurrentKey();
    for (const CEntity& entry : children) {
        const GroupKey entryKey{ModeGroup(entry.GetAttribute(L"mode", L"")), entry.GetAttributeInt(L"app", -1)};
        if (entryKey == key && entry.GetAttribute(L"package", L"") == name)
            return true;
    }
    return false;
}

CMeasurementDescriptor* CPackageCollection::GetNextMmtInActivePkg() const
{
    if (!m_active || !m_host)
        return nullptr;
    // With no earlier measurement the first tool is next, or null in an empty package. A complete
    // one lets the host pick the successor, and an unfinished one gives its own tool again.
    CMeasurement* last = m_host->GetLastMeasurementInPackage(m_active->GetID());
    if (!last)
        return m_active->GetMeasurement(0);
    if (last->IsComplete())
        return m_host->GetNextMmt(last);
    return const_cast<CMeasurementDescriptor*>(&last->getDescriptor());
}

CMeasurementDescriptor* CPackageCollection::findMeasurement(const std::wstring& toolId,
                                                            const std::wstring& packageName) const
{
    for (const CPackage* package : m_packages) {
        // With a package name, the first package of that name settles the answer, even if it lacks
        // the tool. Without one, the packages are searched in load order until one has it.
        if (!packageName.empty()) {
            if (package->GetName() == packageName)
                return package->findMeasurementById(toolId);
            continue;
        }
        if (CMeasurementDescriptor* tool = package->findMeasurementById(toolId))
            return tool;
    }
    return nullptr;
}

int CPackageCollection::GenerateMeasurementReport(const std::wstring& folder) const
{
    // The name is appended directly, so the folder must end with a separator.
    ReportFile out(folder + L"mmt_report.html");
    if (!out.isOpen())
        return 1;
    out.write(L"<html>\n<title>Kestrava Measurements Output</title>\n");
    out.write(L"<h3>Kestrava Measurements Output</h3><br><br>\n");
    for (int app = firstClinicalApp; app <= lastClinicalApp; ++app) {
        std::vector<CPackage> packages;
        for (const CPackage* package : m_packages)
            if (package->GetApp() == app)
                packages.push_back(*package);
        if (packages.empty())
            continue;
        const std::wstring appName = CApplication(static_cast<clinicalApps>(app)).getName();
        out.write(L"<h4>" + appName + L"<h4>");
        out.write(L"<TABLE border=\"1\" cellpadding=\"3\">\n");
        out.write(L"<tr bgcolor=\"#9acd32\">");
        std::size_t rowStart = 0;
        for (std::size_t i = 0; i < packages.size(); ++i) {
            const std::wstring& name = packages[i].GetName();
            out.write(L"<th><a href=\"#" + appName + L"_" + name + L"\">" + name + L"</a></th>");
            // Packages are laid out five to a row, names above and tools below. With seven, i = 4
            // writes 0 to 4 and sets rowStart to 5; i = 6 is the last and writes 5 and 6.
            if (i - rowStart < 4 && i + 1 < packages.size())
                continue;
            out.write(L"</tr>\n<tr>");
            for (std::size_t j = rowStart; j <= i; ++j) {
                out.write(L"<td>");
                for (int t = 0; t < packages[j].GetMmtCount(); ++t)
                    out.write(packages[j].GetMeasurement(t)->getName() + L"<br>");
                out.write(L"</td>");
            }
            out.write(L"</tr>\n");
            out.write(L"<tr bgcolor=\"#9acd32\">");
            rowStart = i + 1;
        }
        out.write(L"</TABLE><br><br>\n");
    }
    out.write(L"<h3>Detailed Measurement Package List</h3><br>\n");
    for (const CPackage* package : m_packages) {
        const std::wstring appName = CApplication(static_cast<clinicalApps>(package->GetApp())).getName();
        const std::wstring& name = package->GetName();
        out.write(L"<TABLE border=\"1\" cellpadding=\"3\">\n");
        out.write(L"<tr bgcolor=\"#9acd32\">");
        // The anchor must be built just like the link in the summary table, application name,
        // underscore and package name, or the links lead nowhere.
        out.write(L"<th colspan=\"4\"><a name=\"" + appName + L"_" + name + L"\" >App: " + appName +
                  L"</a></th><th colspan=\"5\">Package: " + name + L"</th></tr>\n");
        for (int t = 0; t < package->GetMmtCount(); ++t) {
            const CMeasurementDescriptor* tool = package->GetMeasurement(t);
            const wchar_t* typeName = CMeasurementFactory::GetTypeString(tool->getType());
            // The type name may be null, and adding a null pointer to a std::wstring is undefined,
            // hence the fallback; the unit below gets the same care.
            out.write(L"<tr><th  bgcolor=\"#bcde76\" colspan=\"9\">" + tool->getName() + L" (" +
                      (typeName ? typeName : L"") + L") [" + tool->getId() + L"]</th>");
            out.write(L"<tr><th>ID</th><th>Name</th><th>Unit</th><th>Precision</th><th>Visible</th>"
                      L"<th>Visible In Worksheet</th><th>Visible In Report</th><th>Mapped To</th><th>Calc</th></tr>");
            for (const CToolItem& item : tool->getItems()) {
                const wchar_t* unit = CValue::StringFromUnit(item.getUnit());
                // The cells must stay in the order of the headings written above.
                const std::wstring cells[] = {item.getId(),
                                              item.getName(),
                                              unit ? unit : L"",
                                              std::to_wstring(item.getPrecision()),
                                              yesNo(item.isVisible()),
                                              yesNo(item.isVisibleInWorksheet()),
                                              yesNo(item.isVisibleInReport()),
                                              item.getMapId().empty() ? L"N/A" : item.getMapId(),
                                              yesNo(item.isCalc())};
                std::wstring row = L"<tr>";
                for (std::size_t c = 0; c < std::size(cells); ++c)
                    row += (c ? L" <td>" : L"<td>") + cells[c] + L"</td>";
                out.write(row + L"</tr>");
            }
            out.write(L"</tr>");
        }
        out.write(L"</TABLE><br>\n");
    }
    out.write(L"</html>");
    return 1;
}
