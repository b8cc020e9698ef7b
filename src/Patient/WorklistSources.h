#pragma once

#include "Patient/IWorklistProvider.h"

#include <memory>

// The one worklist source in use: the DICOM worklist (type 0) while the
// DICOM library's worklist service runs, else the external PACS database
// (type 1) with EnableZentroa set, else the exam-sharing schedule (type 2)
// with EnableTolvane or EnableExamSharing set, else none. Each source's
// provider registers how it is had and released; a chosen source that has
// not registered gives none. GUI thread only.

using WorklistSourceGet = std::shared_ptr<IWorklistProvider> (*)();
using WorklistSourceRelease = void (*)();

// Replaces the source of that type (0 to 2); null functions remove it.
void RegisterWorklistSource(int type, WorklistSourceGet get, WorklistSourceRelease release);

// The type GetWorklistProvider chooses: 0 to 2, or 3 for none.
int GetWorklistType();
// Whether a source is chosen.
bool IsWorklistEnabled();
std::shared_ptr<IWorklistProvider> GetWorklistProvider();
// Refresh of the source in use, if any.
void RefreshWorklist();
// Every registered source lets its provider go.
void ReleaseWorklistProviders();
