#include "Patient/CTolvaneWorklistLUT.h"

#include "foundation/CEntity.h"

CTolvaneWorklistLUT::CTolvaneWorklistLUT() : CWorklistLUT(L"TolvaneWorklist_Index", L".Tolvaneworklist_lut", L"i_tw_")
{
}

std::vector<IndexValue> CTolvaneWorklistLUT::RowValues(const CEntity& patient, const CEntity& study) const
{
    return {patient.GetValueString(L"MasterID", L""),
            study.GetValueString(L"AccessionID", L""),
            patient.GetValueString(L"LastName", L""),
            patient.GetValueString(L"FirstName", L""),
            study.GetValueString(L"exam_type", L""),
            study.GetValueDateTime(L"Start_Date"),
            study.GetValueString(L"exam_type_imported", L"")};
}
