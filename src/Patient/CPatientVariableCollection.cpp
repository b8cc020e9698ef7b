#include "Patient/CPatientVariableCollection.h"

#include "Patient/CVariableEx.h"
#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"
#include "foundation/osUtils.h"
#include "sysutil/kvzLogger.h"
#include "sysutil/sysutil.h"

#include <memory>

namespace {

bool patientCollectionUsesDefault()
{
    return sysutil::GetProfileIntW(Patient::kSettingsSection, L"UseDefaultPatient", 1) != 0;
}

// Sets the Boolean variable, when the store has one of that id, into changed.
void setPatientSwitch(const CVariableCollection& store, const char* id, bool value, VariableChangeSet& changed)
{
    if (CVariable<bool>* variable = store.FindBooleanVariable(id))
        variable->SetValue(value, changed);
}

} // namespace

CPatientVariableCollection::CPatientVariableCollection()
{
    const std::wstring lastPatient = sysutil::GetProfileStringW(Patient::kSettingsSection, L"LastPatientID", L"");
    const std::wstring lastStudy = sysutil::GetProfileStringW(Patient::kSettingsSection, L"LastStudyID", L"");
    if (!lastPatient.empty()) {
        // A MasterID that names no patient folder loads nothing.
        const std::wstring folder = CreatePatientPath(lastPatient, false);
        if (!folder.empty()) {
            m_patient.Load((folder + L"/patient.xml").c_str(), L"patient", 0);
            kvzLogger::checkPath(__FILE__, __func__, __LINE__, (folder + L"/" + lastStudy).c_str());
            m_study.Load((folder + L"/" + lastStudy + L"/study.xml").c_str(), L"study", 0);
        }
    } else if (patientCollectionUsesDefault()) {
        const CEntity current = Patient::GetStudy();
        const std::wstring path = current.GetPath();
        if (!path.empty())
            m_study.Load(path.c_str(), L"study", 0);
    }
    Initialize();
}

CPatientVariableCollection::~CPatientVariableCollection()
{
    // The lookup variables go while the records they read still exist.
    RemoveAll();
}

bool CPatientVariableCollection::Initialize()
{
    RemoveAll();
    const bool loaded = LoadVariablesList(SOURCE_PATIENT, false, nullptr) && LoadDefaultValues(SOURCE_PATIENT);
    LockOptimizations();
    return loaded && LoadDisplaySettings();
}

bool CPatientVariableCollection::LoadDisplaySettings()
{
    auto changed = std::make_unique<VariableChangeSet>();
    setPatientSwitch(*this, "show patient id",
                     sysutil::GetProfileIntW(Patient::kSettingsSection, L"ShowPatientID", 1) != 0, *changed);
    setPatientSwitch(*this, "show patient info",
                     sysutil::GetProfileIntW(Patient::kSettingsSection, L"HidePatientInfo", 0) == 0, *changed);
    UpdateVariables(std::move(changed), UPDATE_POST);
    RefreshLookups();
    return true;
}

void CPatientVariableCollection::SetPatientStudy(const CEntity& patient, const CEntity& study)
{
    m_patient = patient;
    m_study = study;
    RefreshLookups();
}

CEntity CPatientVariableCollection::GetPatient()
{
    const std::wstring path = m_patient.GetPath();
    if (m_patient.IsValid() && !path.empty()) {
        CEntity reloaded(path.c_str(), 0);
        if (reloaded.IsValid())
            m_patient = reloaded;
    }
    return m_patient;
}

CEntity CPatientVariableCollection::GetStudy()
{
    const std::wstring path = m_study.GetPath();
    if (!path.empty()) {
        CEntity reloaded(path.c_str(), 0);
        if (reloaded.IsValid())
            m_study = reloaded;
    } else if (patientCollectionUsesDefault()) {
        // As every study asked for without a current one, it belongs to the
        // unassigned patient.
        const CEntity unassigned = Patient::GetTempPatient();
        if (unassigned.IsValid())
            m_study = Patient::CreateStudy(unassigned, COleDateTime::GetCurrentTime(), L"Generic");
    }
    return m_study;
}

std::wstring CPatientVariableCollection::GetPatientFolder() const
{
    return CreatePatientPath(m_patient.GetValueString(L"MasterID", L""), false);
}

std::wstring CPatientVariableCollection::GetStudyFolder() const
{
    const std::wstring patientFolder = GetPatientFolder();
    if (patientFolder.empty())
        return {};
    return CreateStudyPath(patientFolder, m_study.GetValueString(L"exam_type", L""), m_study, nullptr);
}

bool CPatientVariableCollection::RefreshLookups()
{
    auto changed = std::make_unique<VariableChangeSet>();
    for (const auto& entry : m_lookups)
        entry.second->Refresh(*changed);
    return UpdateVariables(std::move(changed), UPDATE_POST);
}

bool CPatientVariableCollection::Save()
{
    // A folder that cannot be made shows in the record's failed save.
    bool saved = true;
    if (m_patient.IsValid()) {
        const std::wstring folder = GetPatientFolder();
        saved = !folder.empty();
        if (saved) {
            osUtils::CreateDirectoryW(folder);
            saved = m_patient.Save((folder + L"/patient.xml").c_str()) != 0;
        }
    }
    if (m_study.IsValid()) {
        const std::wstring folder = GetStudyFolder();
        bool studySaved = !folder.empty();
        if (studySaved) {
            osUtils::CreateDirectoryW(folder);
            kvzLogger::checkPath(__FILE__, __func__, __LINE__, folder.c_str());
            studySaved = m_study.Save((folder + L"/study.xml").c_str()) != 0;
        }
        saved = saved && studySaved;
    }
    return saved;
}

void CPatientVariableCollection::RemoveAll()
{
    CVariableCollection::RemoveAll();
    m_lookups.clear();
}

CVariableBase* CPatientVariableCollection::CreateVariable(const kvzXMLNode& element, ESource source)
{
    const std::wstring lookup = element.getAttribute(L"lookup", L"");
    if (lookup.empty()) {
        // An ordinary variable of an id takes the place of a lookup one.
        m_lookups.erase(element.getAttributeANSI(L"id", ""));
        CVariableCollection::CreateVariable(element, source);
        return nullptr;
    }
    VarInfo info;
    info.Load(element);
    // Whatever type the list declares, the value is the record's text.
    info.m_type = VARTYPE_STRING;
    info.m_isAlias = false;
    auto* variable = new CVariableEx(info, SOURCE_PATIENT);
    const bool fromStudy = element.getAttribute(L"source", L"") == L"study";
    variable->SetLookup(fromStudy ? &m_study : &m_patient, lookup,
                        CVariableEx::ExTypeFromText(element.getAttribute(L"extype", L"")));
    m_lookups[variable->GetID()] = variable;
    Add(variable);
    return variable;
}
