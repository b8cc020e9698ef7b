#pragma once

#include "Patient/CPatientLUT.h"
#include "Patient/CStudyLUT.h"
#include "Patient/CPatientVariableCollection.h"
#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"
#include "Patient/WorklistSources.h"
#include "foundation/CEntity.h"
#include "platform/DateTime.h"
#include "platform/ProfileStore.h"
#include "platform/ScratchFolder.h"
#include "sysutil/kvzPath.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A patient root and a profile of their own in a scratch folder; the shared
// index, the current records and the clock are reset around each test.
class PatientStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(scratch.path() / "patients");
        std::filesystem::create_directories(scratch.path() / "user");
        kvzPath::setPath(kvzPath::PatientInfo, scratch.wide(L"/patients/"));
        kvzPath::setPath(kvzPath::UserSettings, scratch.wide(L"/user/"));
        platform::ProfileStore::setFolder(scratch.path() / "profile");
    }
    void TearDown() override
    {
        // The worklist sources and the shared tables would outlive the
        // test's patient root.
        ReleaseWorklistProviders();
        CStudyLUT::destroyInstance();
        CPatientLUT::destroyInstance();
        Patient::SetCollection(nullptr);
        COleDateTime::SetClock(nullptr);
        platform::ProfileStore::setFolder({});
        kvzPath::setPath(kvzPath::PatientInfo, L"");
        kvzPath::setPath(kvzPath::UserSettings, L"");
    }

    std::wstring root() const { return Patient::GetPatientPath(); }

    // A patient folder with its record, as the store saves it.
    CEntity savePatient(const std::wstring& folder, const std::wstring& masterId, const std::wstring& last = L"",
                        const std::wstring& first = L"")
    {
        CEntity patient(L"patient");
        patient.SetValue(L"MasterID", CEntityValue(masterId));
        patient.SetValue(L"LastName", CEntityValue(last));
        patient.SetValue(L"FirstName", CEntityValue(first));
        patient.Save((root() + folder + L"/patient.xml").c_str());
        return patient;
    }

    // A study folder with a study.xml of that time and exam type.
    std::wstring saveStudy(const std::wstring& patientFolder, const COleDateTime& time, const std::wstring& examType)
    {
        CEntity study(L"study");
        study.SetValueDateTime(L"time", time, 1, 1, 0);
        study.SetValue(L"exam_type", CEntityValue(examType));
        const std::wstring folder = patientFolder + L"/" + StudyID(time, examType);
        study.Save((folder + L"/study.xml").c_str());
        return folder;
    }

    ScratchFolder scratch;
};

// The fixed "now" of the tests that set the clock: 7 March 2013, 09:08:05.042.
inline SYSTEMTIME fixedNow()
{
    SYSTEMTIME now{};
    now.wYear = 2013;
    now.wMonth = 3;
    now.wDay = 7;
    now.wHour = 9;
    now.wMinute = 8;
    now.wSecond = 5;
    now.wMilliseconds = 42;
    return now;
}
