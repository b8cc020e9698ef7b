#pragma once

#include "Patient/IListCtrlCustomizer.h"

// The columns of the stored patients' list: the fields the patient form
// shows (its Enable_ switches leave the others out), the last exam and the
// image folder, with a column set of its own for the preclinical layout.
// The layout and the sort are kept in Settings\Patient ("SearchColumns",
// "SearchColumn", "SearchDirection"); the default sort is the last exam,
// newest first.
class CPatientCustomizer : public IListCtrlCustomizer {
public:
    ~CPatientCustomizer() override = default;

    void Attach(CDynamicListCtrl* list) override;
    void Detach(CDynamicListCtrl* list) override;
};
