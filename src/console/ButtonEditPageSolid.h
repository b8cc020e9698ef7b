#pragma once

#include "console/ButtonEditPage.h"

// The fill page of solid faces: whether the face is filled at all.
class CButtonEditPageSolid : public CButtonEditPage {
public:
    void ReadStyle(const tButtonStyle& style) override;
    static constexpr UINT kTemplateId = 6003;
    static constexpr UINT kFillId = 8055;

    CButtonEditPageSolid();

    int m_fill = 1;

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    bool IsValueControl(UINT id) const override { return id == kFillId; }
    bool WriteValue(UINT id, tButtonStyle& style) override;
};
