#pragma once

#include "Patient/OBStartDate.h"
#include "foundation/CEntity.h"
#include "platform/DateTime.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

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
    // A new GUID as "{8-4-4-4-12}" hex digits (the third group in lower
    // case); empty when none could be had.
    static std::wstring GenerateGuidID();

    // "End Study" and "Archive" of the sender "Patient" are enabled while a
    // study is current and a patient (or, with the unassigned patient in
    // use, that one) is; "Reuse Active" while a named patient is current.
    static void UpdateActionState();
    // The current study's exam type (and chosen application) becomes
    // examType and the study is saved; nothing without a current study or
    // with an empty type.
    static void UpdateApp(const std::wstring& examType);

    // The texts of the obstetric start dates; anything but the three other
    // texts, matched exactly, is LMP.
    static const wchar_t* StartTypeString(OBStartDate type);
    static OBStartDate StringToStartType(const std::wstring& text);

    // Obstetric dating over the gestational duration D, Settings\Measurements
    // GestationalDuration (default 280 days), read on every call; ages are
    // whole days at date, the day of the examination.
    // From the LMP: edd = lmp + D; ga when lmp is not after date, else -1;
    // an LMP that is not valid gives ga -1 and a null edd.
    static void CalculateFromLMP(const COleDateTime& lmp, const COleDateTime& date, int& ga, COleDateTime& edd);
    // From the EDD: lmp = edd - D and ga as above; an EDD that is not valid
    // gives ga -1 and leaves lmp.
    static void CalculateFromEDD(const COleDateTime& edd, const COleDateTime& date, int& ga, COleDateTime& lmp);
    // From the age: lmp = date - ga, edd = lmp + D; a negative age changes
    // nothing.
    static void CalculateFromGA(int ga, const COleDateTime& date, COleDateTime& edd, COleDateTime& lmp);
    // The start date of the type counts 0 (LMP, and any unknown type), 14
    // (oocyte retrieval), 17 (day 3 transfer) or 19 days (day 5 transfer)
    // from the LMP.
    static void LMPToStartDate(const COleDateTime& lmp, OBStartDate type, COleDateTime& start);
    static void StartDateToLMP(const COleDateTime& start, OBStartDate type, COleDateTime& lmp);
    // The base name of a capture file.
    static std::wstring GetFileName();
    // Moves the old file-name setting from Settings\Patient to Settings\Capture.
    static void MigrateReg();
    static void ValidateStudies(const std::wstring& folder, bool autoFix, const std::wstring& log);

    // Makes the pair current (empty records: none); the host's CreateStudy
    // callback gets the previous pair and flag, and the scratch records of
    // the unassigned folder are deleted.
    static void SetPatientStudy(const CEntity& patient, const CEntity& study, bool flag);
    // Saves the patient and the study into their folders and indexes them:
    // 0 when saved, 2 when the operator rule refuses, 1 when the folder
    // cannot be made (nothing saved).
    static int CreatePatientStudy(CEntity& patient, CEntity& study);
    // Completes a study record before it is saved at path (its study.xml):
    // a re-save keeps its ids, count and storage history, a new study starts
    // its own.
    static void PrepareStudyRecord(const std::wstring& path, CEntity& study);
    // "%s, %s %s" of the last, first and middle names; empty without them.
    static std::wstring ComposeName(const CEntity& patient);
    // Runs the patient entry dialog on copies of the records; its result,
    // 10 for a cancel by "end exam". An accepted pair becomes current and is
    // copied back.
    static int EditPatientStudy(CEntity& patient, CEntity& study, const std::wstring& pidText, bool assign);
    // Sets the study's index status (only from requiredStatus when that is
    // not empty) and waits for the study list to read it again.
    static void SetStudyStatus(const std::wstring& sid, const std::wstring& pid, const std::wstring& examType,
                               const std::wstring& requiredStatus, const std::wstring& newStatus);
    // Removes a study folder (path: the folder or its study.xml) and its
    // index row, ending it first when it is current; false when its records
    // do not load or an index statement failed.
    static bool DeleteStudy(const std::wstring& path);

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

    // The end-of-study exports: the reporting-system store copy, the FTP
    // upload and the exam-sharing copy with its backup clean-up.
    static void ExportEndedExam(const CEntity& patient, const CEntity& study);
    // Starts the upload of the study folder (no trailing separator) on a
    // thread of its own; 0 when the upload is off.
    static int TransferExamFTP(const std::wstring& folder);
    // The upload thread's body: 0 after a completed upload, else 1.
    static unsigned FTPTransferThread(const std::wstring& folder);
    static std::wstring FTPErrorText(int code);
    // The upload password: kept protected in the profile, read back in the
    // clear for the login only; a legacy value in the clear still reads.
    static std::wstring GetFTPPassword();
    static bool SetFTPPassword(const std::wstring& password);
    // Copies of the exam's records for the reporting system; 1 when made.
    static int CopyPandavoFiles(const CEntity& patient, const CEntity& study);
    static int CopyPandavoFiles(const std::vector<std::wstring>& studyFolders);
    // The exam-sharing copy of one study folder into the shadow folder; 0
    // for an empty shadow text, else 1.
    static int TransferExam(const std::wstring& shadow, const std::wstring& studyFolder);
    static int CopyTolvaneFiles(const std::vector<std::wstring>& studyFolders);
    // Deletes exam-sharing backups older than the retention; exit code 0.
    static unsigned BackupCleanupThread();
    // Waits for the uploads and clean-ups still running (the store's stop).
    static void JoinExportThreads();

    // The patient variable collection, owned here; null when none.
    static CPatientVariableCollection* GetCollection();
    static void SetCollection(std::unique_ptr<CPatientVariableCollection> collection);
};
