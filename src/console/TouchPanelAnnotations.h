#pragma once

#include "Presets/CAnnotation.h"
#include "Presets/CItemGroup.h"
#include "console/TouchPanel.h"

// The active preset's annotation texts, one push button each; a touch sends
// the zone action that inserts the text by its place in the list.
class CTouchPanelAnnotations : public CTouchPanel {
public:
    static constexpr int kInsertByIndexAction = 33;

    CTouchPanelAnnotations() = default;
    ~CTouchPanelAnnotations() override = default;

    void Show(int show, bool force, CBitmap* background, bool notify) override;

private:
    CItemGroup<CAnnotation, CAnnotation> m_annotations;
};
