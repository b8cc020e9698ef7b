#pragma once

#include "Patient/IApplicationPage.h"
#include "platform/DateTime.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CEdit.h"
#include "widgets/CQrmDateEdit.h"

// The page of the gynaecology applications: the start date of the cycle,
// the expected ovulation that the cycle length gives, and the counts. It
// shares the study's ob_info with the obstetrics page. Loading runs the
// change handlers: a loaded cycle length recomputes the ovulation.
class CGYNPage : public IApplicationPage {
public:
    static constexpr UINT kTemplateId = 5;
    static constexpr int kStartKindId = 1154;
    static constexpr int kStartDateId = 1037;
    static constexpr int kOvulationLabelId = 1155;
    static constexpr int kOvulationId = 1038;
    static constexpr int kCycleId = 1039;
    static constexpr int kGravidaId = 1040;
    static constexpr int kParaId = 1041;
    static constexpr int kAbortaId = 1042;

    explicit CGYNPage(CWnd* parent = nullptr);

    bool Save(CEntity& patient, CEntity& study) override;
    bool Load(CEntity& patient, CEntity& study) override;
    int GetTemplateID() const override { return kTemplateId; }

    CComboBox m_startKind;
    CQrmDateEdit m_startDate;
    CQrmDateEdit m_ovulation;
    CEdit m_counts[4];

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void recomputeOvulation();
    void reshowStartDate();
    bool validate();

    COleDateTime m_lmp;
};
