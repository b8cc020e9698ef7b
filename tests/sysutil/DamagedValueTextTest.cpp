#include "sysutil/UColor.h"
#include "sysutil/UCurve.h"
#include "sysutil/UGainCurve.h"
#include "sysutil/UPoint.h"
#include "sysutil/URect.h"
#include "sysutil/UScanConvert.h"

#include "platform/MutationRun.h"

#include <gtest/gtest.h>

namespace {

// Every text reads as some value (the forms have no refusal); what it reads
// must be a value whose own text reads back to it.
template <typename T>
void readsItsOwnText(const std::wstring& valid, unsigned seed)
{
    SCOPED_TRACE(::testing::internal::GetTypeName<T>());
    EXPECT_EQ(T(valid).ToString(), valid);
    readEachMutant(valid, 600, seed, 4 << 10, [](const std::wstring& text) {
        const T value(text);
        EXPECT_TRUE(T(value.ToString()) == value);
    });
}

} // namespace

TEST(DamagedValueTextTest, EveryDamagedTextReadsAsAValueThatReadsBackFromItsOwnText)
{
    readsItsOwnText<UPoint>(L"[P] 3, -4", 61);
    readsItsOwnText<URect>(L"[R] 20, 40, 10, 30", 63);
    readsItsOwnText<UColor>(L"[RGB] 1, 2, 255", 64);
    readsItsOwnText<UCurve>(L"[C] 10, 80, 40, 25", 65);
    readsItsOwnText<UGainCurve>(L"[GC] 1, -2, 3, 2147483647, 5, 6, -2147483648, 8", 66);
    readsItsOwnText<UScanConvert>(UScanConvert(L"[P] 100, 200; [P] 0, -5; 40; 256; 30; 10; 1540; [R] 0, 480, 0, 640")
                                      .ToString(),
                                  67);
}
