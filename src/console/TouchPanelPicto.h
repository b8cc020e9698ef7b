#pragma once

#include "console/TouchPanel.h"
#include "platform/CString.h"

#include <vector>

// The active preset's body-mark pictograms, one push button each showing
// the picture; a touch sends the zone action that places it.
class CTouchPanelPicto : public CTouchPanel {
public:
    static constexpr int kPictSetAction = 253;

    CTouchPanelPicto();
    ~CTouchPanelPicto() override = default;

    void Show(int show, bool force, CBitmap* background, bool notify) override;

    // The pictogram files of the last show, in the preset's order.
    const std::vector<CString>& GetPaths() const { return m_paths; }

private:
    std::vector<CString> m_paths;
};
