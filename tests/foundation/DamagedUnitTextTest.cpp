#include "foundation/CValue.h"

#include "platform/MutationRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <memory>

namespace {

// A malloc'd, terminated copy of exactly the text, so a read past its end is seen.
struct FreeText {
    void operator()(wchar_t* text) const { std::free(text); }
};
std::unique_ptr<wchar_t, FreeText> exactText(const std::wstring& text)
{
    auto* copy = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    std::wmemcpy(copy, text.c_str(), text.size() + 1);
    return std::unique_ptr<wchar_t, FreeText>(copy);
}

} // namespace

TEST(DamagedUnitTextTest, ADamagedUnitNameIsUnknownOrNamesAUnitThatHasAName)
{
    for (int unit = CValue::UNIT_NONE; unit < CValue::kTableSize; ++unit) {
        const std::wstring name = CValue::StringFromUnit(static_cast<CValue::UnitType>(unit));
        readEachMutant(name, 40, 80 + unit, 1 << 10, [](const std::wstring& mutant) {
            const auto text = exactText(mutant);
            const CValue::UnitType read = CValue::UnitFromString(text.get());
            CValue value(1.0, CValue::UNIT_MM);
            value.setUnit(text.get());
            EXPECT_EQ(value.getUnit(), read);
            if (read == CValue::UNIT_UNKNOWN)
                return;
            // Only a name in the table reads as a unit, and its unit's own name reads back to it.
            EXPECT_EQ(CValue::UnitFromString(CValue::StringFromUnit(read)), read);
            EXPECT_GE(read, CValue::UNIT_NONE);
            EXPECT_LT(read, CValue::kTableSize);
        });
    }
}
