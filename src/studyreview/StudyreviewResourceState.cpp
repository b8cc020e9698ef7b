/*
 * Settles the module before the base guard is constructed, with CStudyreviewApp::Module() standing
 * in for null.
 */
#include "studyreview/StudyreviewResourceState.h"

#include "studyreview/CStudyreviewApp.h"

namespace studyreview {

CManageDllResourceState::CManageDllResourceState(HINSTANCE module)
    : ::CManageDllResourceState(module ? module : CStudyreviewApp::Module())
{
}

} // namespace studyreview
