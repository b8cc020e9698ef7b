#include "Patient/CStudyLUT.h"

#include "Patient/PatientErrors.h"
#include "Patient/PatientFolders.h"
#include "foundation/CEntity.h"
#include "platform/CString.h"

#include <chrono>
#include <thread>

bool CStudyLUT::writeRow(const IndexValue& sid, const IndexValue& pid, const IndexValue& accession,
                         const IndexValue& examType, const std::wstring& operatorId, const IndexValue& status,
                         const IndexValue& date, bool update)
{
    IndexDatabase* db = connection();
    if (!db) {
        PrintIndexFailure(__func__, nullptr);
        return false;
    }
    // An operator left blank stays NULL.
    const IndexValue operatorValue = operatorId.empty() ? IndexValue() : IndexValue(operatorId);
    const IndexStatement insert{
        L"INSERT INTO Study_Index (sid,pid,accession,exam_type,operatorid,status,studytime) VALUES (?,?,?,?,?,?,?)",
        {sid, pid, accession, examType, operatorValue, status, date}};
    if (db->execute(insert))
        return true;
    if (!update)
        return false;
    IndexStatement rewrite{L"UPDATE Study_Index SET accession=?,status=?,studytime=?", {accession, status, date}};
    if (!operatorId.empty()) {
        rewrite.text += L",operatorid=?";
        rewrite.parameters.push_back(operatorValue);
    }
    rewrite.text += L" WHERE sid=? AND pid=? AND exam_type=?";
    rewrite.parameters.insert(rewrite.parameters.end(), {sid, pid, examType});
    if (!db->execute(rewrite)) {
        PrintIndexFailure(__func__, db);
        return false;
    }
    return true;
}

bool CStudyLUT::AddRecord(const CEntity& patient, const CEntity& study, const std::wstring& sidText, bool update)
{
    if (!patient.IsValid() || !study.IsValid())
        return false;
    const COleDateTime time = study.GetValueDateTime(L"time");
    std::wstring examType = study.GetValueString(L"exam_type", L"");
    const std::wstring sid = sidText.empty() ? StudyID(time, examType) : sidText;
    examType = CString(examType.c_str()).TrimLeft().str();
    if (examType.empty())
        examType = L"Generic";
    const std::wstring operatorId = CString(study.GetValueString(L"operator_id", L"").c_str()).TrimLeft().str();
    return writeRow(sid, patient.GetValueString(L"MasterID", L""), study.GetValueString(L"AccessionID", L""),
                    examType, operatorId, study.GetValueString(L"status", L""), time, update);
}

bool CStudyLUT::AddRecord(int row, CStudyLUT& source)
{
    if (GetPatientPath() == source.GetPatientPath())
        return true;
    if (!source.IsValid() || !source.Move(row))
        return false;
    const std::wstring operatorId = source.GetValue(L"operatorid").text();
    return writeRow(source.GetValue(L"sid").text(), source.GetValue(L"pid").text(),
                    source.GetValue(L"accession").text(), source.GetValue(L"exam_type").text(), operatorId,
                    source.GetValue(L"status").text(), source.GetValue(L"studytime"), true);
}

void CStudyLUT::Import(CStudyLUT& source)
{
    if (!source.IsValid() || GetPatientPath() == source.GetPatientPath())
        return;
    source.Open(IndexStatement{L"Select * from Study_Index", {}}, kAsyncOptions);
    while (source.IsProcessing())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int count = source.GetCount();
    for (int row = 0; row < count; ++row)
        AddRecord(row, source);
}

bool CStudyLUT::SetStatus(const std::wstring& sid, const std::wstring& pid, const std::wstring& examType,
                          const std::wstring& requiredStatus, const std::wstring& newStatus)
{
    IndexDatabase* db = connection();
    IndexStatement statement{L"UPDATE Study_Index SET status=? WHERE sid=? AND pid=? AND exam_type=?",
                             {newStatus, sid, pid, examType}};
    if (!requiredStatus.empty()) {
        statement.text += L" AND status=?";
        statement.parameters.emplace_back(requiredStatus);
    }
    if (!db || !db->execute(statement)) {
        PrintIndexFailure(__func__, db);
        return false;
    }
    return db->changes() > 0;
}

bool CStudyLUT::DeleteStudy(const std::wstring& sid, const std::wstring& pid, const std::wstring& examType)
{
    return SQL(IndexStatement{L"DELETE FROM Study_Index WHERE sid=? AND pid=? AND exam_type=?", {sid, pid, examType}});
}

bool CStudyLUT::DeletePatient(const std::wstring& pid)
{
    return SQL(IndexStatement{L"DELETE FROM Study_Index WHERE pid=?", {pid}});
}
