#pragma once

class IWorklistDlg;

// A new search panel of the active worklist source, owned by the caller:
// the DICOM panel while the DICOM worklist service runs, else the external
// PACS database's when it is enabled, else the exam-sharing schedule's when
// that is enabled, else none.
IWorklistDlg* CreateWorklistSearchDlg();
