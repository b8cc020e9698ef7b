#pragma once

#include "Patient/IApplicationPage.h"

// The page of the preclinical applications: the anaesthesia used and free
// notes, kept in the study's preclin_info.
class CPreclinicalPage : public IApplicationPage {
public:
    static constexpr UINT kTemplateId = 28;
    static constexpr int kAnesthesiaId = 1268;
    static constexpr int kNotesId = 1270;

    explicit CPreclinicalPage(CWnd* parent = nullptr);

    bool Save(CEntity& patient, CEntity& study) override;
    bool Load(CEntity& patient, CEntity& study) override;
    int GetTemplateID() const override { return kTemplateId; }
};
