#include "Reporting/CMeasurementControl.h"

// The sections of the clinical applications. Each begins on the first page
// (BeginSection) and places its rows with the builders; the obstetric,
// cardiac, vascular and other-application layouts are added here as they
// come.

void CMeasurementControl::GenerateCardiac(int) {}

void CMeasurementControl::GenerateVascular(int) {}

void CMeasurementControl::GenerateOther(int, int) {}
