#pragma once

#include "Patient/IListCtrlCustomizer.h"
#include "Patient/ListColumnLayout.h"

#include <cstddef>

// The column set of a DICOM queue list: fixed columns whose headings do not
// sort, their layout kept in a profile value of Settings\Patient.
class CQueueListCustomizer : public IListCtrlCustomizer {
public:
    // The table must outlive the customizer.
    CQueueListCustomizer(const ListColumnSpec* columns, std::size_t count, const wchar_t* layoutValue);

    void Attach(CDynamicListCtrl* list) override;
    void Detach(CDynamicListCtrl* list) override;

private:
    const ListColumnSpec* m_columns;
    std::size_t m_count;
    const wchar_t* m_layoutValue;
};
