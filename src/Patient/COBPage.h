#pragma once

#include "Patient/CmEdit.h"
#include "Patient/IApplicationPage.h"
#include "foundation/CEntity.h"
#include "platform/DateTime.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CEdit.h"
#include "widgets/CQrmDateEdit.h"

// The page of the obstetric applications: the dating of the pregnancy from
// a start date of four kinds, the gestational age or the due date, of which
// the one typed last gives the other two; the counts, the number of
// fetuses and, when enabled, the basal body temperature. Kept in the
// study's ob_info; "Previous Exam" opens the fetal trend.
class COBPage : public IApplicationPage {
public:
    static constexpr UINT kTemplateId = 3;
    static constexpr int kStartKindId = 1156;
    static constexpr int kStartDateId = 1016;
    static constexpr int kGALabelId = 1030;
    static constexpr int kGAId = 1017;
    static constexpr int kEDDLabelId = 1031;
    static constexpr int kEDDId = 1018;
    static constexpr int kGravidaId = 1019;
    static constexpr int kParaId = 1020;
    static constexpr int kAbortaId = 1021;
    static constexpr int kFetusLabelId = 1233;
    static constexpr int kFetusesId = 1032;
    static constexpr int kBBTLabelId = 1034;
    static constexpr int kBBTUnitId = 1178;
    static constexpr int kBBTId = 1033;
    static constexpr int kPreviousExamId = 1022;

    explicit COBPage(CWnd* parent = nullptr);

    bool Save(CEntity& patient, CEntity& study) override;
    bool Load(CEntity& patient, CEntity& study) override;
    int GetTemplateID() const override { return kTemplateId; }

    // The BBT in that unit (UNIT_DEGC or UNIT_DEGF); -1 without a unit or
    // a value.
    double GetBBT(int unit) const;

    CComboBox m_startKind;
    CQrmDateEdit m_startDate;
    CmEdit m_ga;
    CQrmDateEdit m_edd;
    CEdit m_counts[4];
    CComboBox m_bbtUnit;
    CEdit m_bbt;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    bool recomputeFromStart();
    void recomputeFromEDD();
    void recomputeFromGA();
    void reshowStartDate();
    void bbtUnitSelected();
    void openPreviousExams();
    void updateLabels();
    // bbtLeft: the focus is leaving the BBT field.
    bool validate(bool bbtLeft = false);
    int gaDays(int emptyPart) const;
    void showGA(int days, bool limitWeeks);
    void clearDate(CQrmDateEdit& field);
    void clearFlags() { m_fromLMP = m_fromGA = m_fromEDD = false; }

    COleDateTime m_lmp;
    bool m_fromLMP = false;
    bool m_fromGA = false;
    bool m_fromEDD = false;
    int m_loading = 0;
    int m_lastBBTUnit = 0;
    // The study given to the last Load.
    CEntity m_study;
};
