#pragma once

#include "Patient/IListCtrlCustomizer.h"

// The columns of the worklist: patient id, accession, last and first name,
// exam type, date and procedure, sortable by their headings; the layout
// and the sort are kept in Settings\Patient ("WorklistColumns",
// "WorklistColumn", "WorklistDirection").
class CWorklistCustomizer : public IListCtrlCustomizer {
public:
    ~CWorklistCustomizer() override = default;

    void Attach(CDynamicListCtrl* list) override;
    void Detach(CDynamicListCtrl* list) override;
};
