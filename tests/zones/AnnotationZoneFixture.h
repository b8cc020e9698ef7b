#pragma once

#include "ImageZoneFixture.h"

#include "Presets/PresetAssignment.h"
#include "Zones/CZoneAnnotations.h"
#include "foundation/CEntity.h"
#include "platform/gui/CFont.h"
#include "sysutil/sysutil.h"

#include <QTest>

#include <string>

namespace zones_test {

// The annotations zone over a 400 x 300 image area, with a profile of the
// test's own and the preset's words at hand.
class AnnotationZoneTest : public ImageZoneTest {
protected:
    static constexpr const wchar_t* kSection = L"Settings\\Annotations";

    CZoneAnnotations* annotations(const CRect& rect = CRect(0, 0, 400, 300))
    {
        load(zoneEntry(R"(id="a" name="Annotation" type="Annotation" container="0")",
                       imageVariables(R"(<variable id="Image Flip" type="integer" value="0"/>)")));
        setRect(0, rect);
        auto* zone = make<CZoneAnnotations>(0);
        zone->Update(true);
        return zone;
    }
    static void setting(const wchar_t* name, int value) { sysutil::WriteProfileInt(kSection, name, value); }
    static int setting(const wchar_t* name) { return sysutil::GetProfileIntW(kSection, name, -12345); }

    // The cell of the default zone font, as fontconfig resolves "Arial Bold".
    static CSize cell()
    {
        CFont font;
        font.CreatePointFont(100, L"Arial Bold");
        return font.textExtent(L"W");
    }

    // A preset whose annotation group holds the words.
    PresetUtility::PresetAssignment preset(const std::wstring& words)
    {
        const std::wstring path = folder.write("preset.xml", "<preset name=\"p\" state=\"1\"><annotations>" +
                                                                 std::string(words.begin(), words.end()) +
                                                                 "</annotations></preset>");
        CEntity document(path.c_str(), 0);
        PresetUtility::PresetAssignment assignment;
        assignment = document.GetRoot();
        return assignment;
    }
    static void type(CZone* zone, const char* text) { QTest::keyClicks(zone->widget(), text); }
    static void press(CZone* zone, Qt::Key key) { QTest::keyClick(zone->widget(), key); }
    // The row without its trailing blanks.
    static std::wstring text(CZoneAnnotations* zone, int row)
    {
        std::wstring line = zone->GetRows().at(row);
        line.erase(line.find_last_not_of(L' ') + 1);
        return line;
    }
};

} // namespace zones_test
