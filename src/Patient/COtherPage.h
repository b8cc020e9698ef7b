#pragma once

#include "Patient/IApplicationPage.h"
#include "platform/gui/CComboBox.h"
#include "platform/gui/CEdit.h"

#include <string>

// The page of every application that is neither obstetric, gynaecological
// nor preclinical: height and weight, metric or imperial, each as a main
// and a sub field, the body surface area they give, and for two
// applications a default heart rate (7) or a PSA value (12).
class COtherPage : public IApplicationPage {
public:
    static constexpr UINT kTemplateId = 4;
    static constexpr int kHeightUnitId = 1026;
    static constexpr int kHeightId = 1027;
    static constexpr int kHeightUnitLabelId = 1157;
    static constexpr int kHeightSubId = 1158;
    static constexpr int kHeightSubLabelId = 1159;
    static constexpr int kWeightUnitId = 1028;
    static constexpr int kWeightId = 1029;
    static constexpr int kWeightUnitLabelId = 1160;
    static constexpr int kWeightSubId = 1161;
    static constexpr int kWeightSubLabelId = 1162;
    static constexpr int kBSALabelId = 1126;
    static constexpr int kBSAId = 1124;
    static constexpr int kHeartRateLabelId = 1127;
    static constexpr int kHeartRateId = 1125;
    static constexpr int kHeartRateUnitId = 1147;
    static constexpr int kPSALabelId = 1273;
    static constexpr int kPSAId = 1274;
    static constexpr int kPSAUnitId = 1275;

    explicit COtherPage(int application, CWnd* parent = nullptr);

    bool Save(CEntity& patient, CEntity& study) override;
    bool Load(CEntity& patient, CEntity& study) override;
    int GetTemplateID() const override { return kTemplateId; }

    // Height in metres and weight in kilograms from their field pairs.
    double GetHeight() const;
    double GetWeight() const;
    double GetBSA() const { return m_bsa; }

    // Enter in a unit list selects the next entry, wrapping to the first.
    BOOL PreTranslateMessage(MSG* msg) override;

    CComboBox m_heightUnits;
    CComboBox m_weightUnits;
    // Bound so that they tell the page of their changes.
    CEdit m_fields[6];

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Enter in a unit list steps its entries.
    bool KeepsEnter(HWND window) const override;

private:
    struct Quantity;
    const Quantity& height() const;
    const Quantity& weight() const;
    void unitSelected(const Quantity& quantity);
    double readPair(const Quantity& quantity) const;
    void showPair(const Quantity& quantity, double value, int kind);
    int selectedKind(const Quantity& quantity) const;
    void selectKind(const Quantity& quantity, int kind);
    bool validate();
    void computeBSA();
    bool cutToDigits(int id);

    int m_application;
    int m_heightPosition = 0;
    int m_weightPosition = 0;
    double m_bsa = 0;
    int m_validating = 0;
};
