#pragma once

#include "Patient/IDataProvider.h"

#include <string>

class CEntity;

// A list provider that is a worklist source: the DICOM modality worklist,
// the external PACS database or the exam-sharing schedule.
class IWorklistProvider : public virtual IDataProvider {
public:
    // The operator ended the current study of that patient; a source that
    // tracks performed studies marks it.
    virtual void OnStudyEnded(const CEntity& patient, const CEntity& study) = 0;
    // Runs the source's worklist query again and tells the consumers.
    virtual void Refresh() = 0;
    // "Dicom", "Zentroa" or "Tolvane".
    virtual std::wstring GetName() = 0;
    // 0 DICOM worklist, 1 external PACS database, 2 exam-sharing schedule.
    virtual int GetType() = 0;
};
