#pragma once

#include "Patient/CWorklistLUT.h"

// The exam-sharing schedule's copy: the table TolvaneWorklist_Index of
// index.mdb and the item folders under ".Tolvaneworklist_lut", laid out and
// kept for the day like the worklist's. A row holds the study's mapped exam
// type, its start date, and the schedule's own exam type as its procedure
// description.
class CTolvaneWorklistLUT : public CWorklistLUT {
public:
    CTolvaneWorklistLUT();

protected:
    std::vector<IndexValue> RowValues(const CEntity& patient, const CEntity& study) const override;
};
