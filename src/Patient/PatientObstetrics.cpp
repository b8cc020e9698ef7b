/*
 * Works out obstetric dates and carries an earlier study's dating into a new one. The Calculate
 * functions share one relation, edd = lmp + duration, and count the age in days from lmp; the
 * duration comes from the settings, 280 when none is set. CarryForwardOBData goes through the
 * patient's studies from the latest back, clones the first ob_info it can use and has the derived
 * values worked out again before the clone goes into the new study.
 */
#include "Patient/PatientObstetrics.h"

#include "Patient/Patient.h"
#include "Patient/PatientFolders.h"
#include "foundation/CEntity.h"
#include "platform/FileName.h"
#include "sysutil/sysutil.h"

#include <filesystem>
#include <map>

namespace {

constexpr const wchar_t* kObstetricSettings = L"Settings\\Measurements";
constexpr int kObCarryForwardDays = 365;

double gestationalDuration()
{
    return sysutil::GetProfileIntW(kObstetricSettings, L"GestationalDuration", 280);
}

// Days from lmp to the start date: 14 for a retrieval, and 3 or 5 more for the transfers. For any
// other type the start date is the lmp itself.
double startTypeOffset(OBStartDate type)
{
    switch (type) {
    case OocyteRetrieval:
        return 14.0;
    case Day3Transfer:
        return 17.0;
    case Day5Transfer:
        return 19.0;
    default:
        return 0.0;
    }
}

// The whole days from lmp to date; -1 when lmp lies after date (or date is
// no date at all).
int obAgeAt(const COleDateTime& lmp, const COleDateTime& date)
{
    if (date.GetStatus() != COleDateTime::valid || (lmp > date && lmp != date))
        return -1;
    return COleDateTime::WholeDays(date - lmp);
}

bool sameRecordFile(const std::wstring& a, const std::wstring& b)
{
    if (a.empty() || b.empty())
        return false;
    return platform::toPath(a).lexically_normal() == platform::toPath(b).lexically_normal();
}

// The dating worked out again at the time of the study it comes from.
void rederiveObInfo(CEntity& ob, const COleDateTime& time)
{
    // The named source value is kept and the others are derived from it. With another or an empty
    // source the record stays as it was copied.
    const std::wstring from = ob.GetValueString(L"ga_and_edd_derived_from", L"");
    int ga = -1;
    COleDateTime lmp;
    COleDateTime edd;
    if (from == L"LMP") {
        Patient::CalculateFromLMP(ob.GetValueDateTime(L"lmp"), time, ga, edd);
        ob.SetValue(L"ga", ga);
        ob.SetValueDateTime(L"edd", edd, 1, 0, 1);
    } else if (from == L"EDD") {
        Patient::CalculateFromEDD(ob.GetValueDateTime(L"edd"), time, ga, lmp);
        ob.SetValue(L"ga", ga);
    } else if (from == L"GA") {
        ga = ob.GetValueInt(L"ga", -1);
        // A missing ga reads as -1 and leaves the stored edd alone.
        if (ga >= 0) {
            Patient::CalculateFromGA(ga, time, edd, lmp);
            ob.SetValueDateTime(L"edd", edd, 1, 0, 1);
        }
    }
}

} // namespace

void Patient::CalculateFromLMP(const COleDateTime& lmp, const COleDateTime& date, int& ga, COleDateTime& edd)
{
    ga = -1;
    // Both outputs are reset first, so an invalid lmp gives ga -1 and a null edd instead of the
    // caller's old values.
    edd.SetStatus(COleDateTime::null);
    if (lmp.GetStatus() != COleDateTime::valid)
        return;
    // With 280 days, an lmp of 1 January 2023 gives an edd of 8 October 2023.
    edd = lmp + gestationalDuration();
    ga = obAgeAt(lmp, date);
}

void Patient::CalculateFromEDD(const COleDateTime& edd, const COleDateTime& date, int& ga, COleDateTime& lmp)
{
    // Here only ga is reset; lmp keeps what the caller had in it.
    if (edd.GetStatus() != COleDateTime::valid) {
        ga = -1;
        return;
    }
    lmp = edd - gestationalDuration();
    ga = obAgeAt(lmp, date);
}

void Patient::CalculateFromGA(int ga, const COleDateTime& date, COleDateTime& edd, COleDateTime& lmp)
{
    // Without a usable age or date both outputs stay untouched, so the caller must initialise
    // them.
    if (ga < 0 || date.GetStatus() != COleDateTime::valid)
        return;
    // An age of 70 on 12 March 2023 puts lmp at 1 January 2023.
    lmp = date - static_cast<double>(ga);
    edd = lmp + gestationalDuration();
}

void Patient::LMPToStartDate(const COleDateTime& lmp, OBStartDate type, COleDateTime& start)
{
    start = lmp + startTypeOffset(type);
}

void Patient::StartDateToLMP(const COleDateTime& start, OBStartDate type, COleDateTime& lmp)
{
    // The exact inverse of LMPToStartDate for the same type: a Day5Transfer on 20 January leads
    // back to 1 January.
    lmp = start - startTypeOffset(type);
}

void CarryForwardOBData(const CEntity& patient, CEntity& study)
{
    if (study.GetValueEntity(L"ob_info", false).IsValid())
        return;
    const std::wstring folder = Patient::GetPatientLocation(patient);
    if (folder.empty())
        return;
    std::multimap<COleDateTime, std::wstring> studies;
    GetStudies(folder, studies);
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // The map is ordered by study time, so walking it backwards meets the latest study first and
    // the first hit can end the search.
    for (auto it = studies.rbegin(); it != studies.rend(); ++it) {
        if (COleDateTime::WholeDays(now - it->first) > kObCarryForwardDays)
            continue;
        const std::wstring path = it->second + L"study.xml";
        CEntity earlier(path.c_str(), 0);
        // The new study may already have a file in this folder; without the comparison it could
        // serve as its own source.
        if (!earlier.IsValid() || sameRecordFile(path, study.GetPath()))
            continue;
        const CEntity ob = earlier.GetValueEntity(L"ob_info", false);
        if (!ob.IsValid())
            continue;
        CEntity copy = ob.Clone(false);
        rederiveObInfo(copy, it->first);
        study.SetValue(copy);
        return;
    }
}
