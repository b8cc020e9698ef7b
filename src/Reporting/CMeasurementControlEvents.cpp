#include "Reporting/CMeasurementControl.h"

// The report wires these already; what each does to the sections' rows
// comes with the section events.
void CMeasurementControl::OnButtonClicked(int, CWnd*) {}

void CMeasurementControl::OnEditFocusChanged(int, CWnd*, int) {}

void CMeasurementControl::PopulateMeasurements(CReportWnd* report)
{
    m_report = report;
}

void CMeasurementControl::OutputMmts(kvzXMLNode&) {}

void CMeasurementControl::UpdateGraphPage() {}
