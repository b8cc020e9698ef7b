#pragma once

#include "foundation/CEntity.h"
#include "platform/DateTime.h"

#include <map>
#include <memory>
#include <set>
#include <string>

class CPatientVariableCollection;

// The patient store's folders and records: every patient in a folder of its
// own under the patient root with patient.xml, every study in a sub-folder
// named by its study ID with study.xml. Paths use "/" throughout.
class Patient {
public:
    Patient() = delete;

    // The profile section of the store's settings.
    static constexpr const wchar_t* kSettingsSection = L"Settings\\Patient";

    // The patient root; it ends with a separator.
    static std::wstring GetPatientPath();
    // The folder of the unassigned patient (no trailing separator).
    static std::wstring GetDefaultPatientPath();
    // The record's path without "/patient.xml" (or "\patient.xml").
    static std::wstring GetPatientLocation(const CEntity& patient);
    static std::wstring GetPatientLocation();
    // n < 0: the current study's folder with its trailing separator; else the
    // n-th study folder of the current patient in ascending study time.
    static std::wstring GetStudyLocation(int n);

    // The current patient; without one and with UseDefaultPatient set, the
    // unassigned patient, made on demand.
    static CEntity GetPatient();
    // The indexed patient of that pid; true when exactly one row matches.
    static bool GetPatient(const std::wstring& pid, CEntity& patient);
    static CEntity GetStudy();
    static CEntity GetStudy(const std::wstring& examType);
    static CEntity GetTempPatient();
    static CEntity GetTempStudy();
    static CEntity GetCurrentPatient();
    static CEntity GetCurrentStudy();

    static bool IsDefaultPatient(const CEntity& patient);
    static bool IsDefaultPatient();
    static bool IsPatientValid();
    static bool IsExamValid();

    static bool IsDuplicatePatient(const CEntity& patient, std::wstring& folder);
    static bool IsDuplicateExam(const CEntity& patient, const CEntity& study, const std::wstring& examType);
    static bool IsDuplicateExam(const CEntity& patient, const CEntity& study, const std::wstring& examType,
                                std::wstring& patientFolder, std::wstring& studyFolder);
    static bool IsDuplicateExam(const std::wstring& masterId, const CEntity& study, const std::wstring& examType,
                                std::wstring& patientFolder, std::wstring& studyFolder);
    static bool IsDuplicateExam(const std::wstring& masterId, const std::wstring& examType);

    // 1 when the study folder holds an item, else 0.
    static int GetItemCount(const CEntity& study);
    static int GetItemCount(const CEntity& study, const std::wstring& path);

    static CEntity GetObject(const std::wstring& name);
    static bool DeleteObject(const CEntity& object);

    static std::wstring GeneratePatientID();
    // The base name of a capture file.
    static std::wstring GetFileName();
    // Moves the old file-name setting from Settings\Patient to Settings\Capture.
    static void MigrateReg();
    static void ValidateStudies(const std::wstring& folder, bool autoFix, const std::wstring& log);

    // A new study record of the patient, saved in its folder; empty when the
    // folder cannot be made.
    static CEntity CreateStudy(const CEntity& patient, const COleDateTime& time, const std::wstring& examType);
    // Removes the patients' folders and index rows, then re-opens the patient
    // list; 0 when an index statement failed.
    static int DeletePatients(const std::set<std::wstring>& paths);

    // The operators list and the exam information lists.
    static std::wstring GetOperatorEmail(const std::wstring& operatorId);
    static std::wstring GetOperatorProtocolPath(const std::wstring& operatorId);
    static int GetOperatorInformation(std::map<std::wstring, std::wstring>* operatorIds,
                                      std::set<std::wstring>* physicians);
    static int SaveOperatorInformation(const std::map<std::wstring, std::wstring>* operatorIds,
                                       const std::set<std::wstring>* physicians);

    // The patient variable collection, owned here; null when none.
    static CPatientVariableCollection* GetCollection();
    static void SetCollection(std::unique_ptr<CPatientVariableCollection> collection);
};
