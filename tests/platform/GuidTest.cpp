#include "platform/Guid.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

TEST(GuidTest, NewIdentifiersAreRandomVersionFourAndNeverNull)
{
    std::set<std::tuple<std::uint32_t, std::uint16_t, std::uint16_t>> seen;
    for (int i = 0; i < 64; ++i) {
        GUID guid;
        ASSERT_TRUE(CoCreateGuid(&guid));
        EXPECT_FALSE(guid.isNull());
        EXPECT_EQ(guid.Data3 >> 12, 4) << "the version sits in the third field's top digit";
        EXPECT_EQ(guid.Data4[0] >> 6, 2) << "the variant in the fourth field's top bits";
        seen.emplace(guid.Data1, guid.Data2, guid.Data3);
    }
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_FALSE(CoCreateGuid(nullptr));
    EXPECT_TRUE(GUID().isNull());
}
