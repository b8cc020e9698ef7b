/*
 * Chooses the search panel by testing the sources in order of precedence, so a running DICOM
 * worklist wins over the others, and gives null when no source applies.
 */
#include "Patient/WorklistSearchPanels.h"

#include "Patient/CDicomSearchDlg.h"
#include "Patient/CTolvaneSearchDlg.h"
#include "Patient/CZentroaDb.h"
#include "Patient/CZentroaSearchDlg.h"
#include "Patient/WorklistSources.h"
#include "dicom/CDicomWorklist.h"

IWorklistDlg* CreateWorklistSearchDlg()
{
    if (CDicomWorklist::m_worklist)
        return new CDicomSearchDlg(nullptr);
    if (CZentroaDb::IsEnabled())
        return new CZentroaSearchDlg(nullptr);
    if (GetWorklistType() == 2)
        return new CTolvaneSearchDlg(nullptr);
    return nullptr;
}
