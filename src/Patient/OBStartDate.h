#pragma once

// What an obstetric study's start date counts from.
enum OBStartDate : int {
    LMP = 0,
    OocyteRetrieval = 1,
    Day3Transfer = 2,
    Day5Transfer = 3,
};
