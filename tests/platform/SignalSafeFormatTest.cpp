#include "platform/SignalSafeFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SignalSafeFormatTest, FormatsLikePrintfForTheConversionsItKnows)
{
    char out[128];
    const struct {
        std::string got;
        std::string expected;
    } cases[] = {
        {(platform::safeFormat(out, sizeof out, "%02d/%d %04x:%016llx", 3, -7, 0x33u, 0x55aa53df9992ull), out),
         "03/-7 0033:000055aa53df9992"},
        {(platform::safeFormat(out, sizeof out, "%-10d|%17s|%s", 4734232, "", "text"), out),
         "4734232   |                 |text"},
        {(platform::safeFormat(out, sizeof out, "%d%% %u %llu %c %05d", 6, 4000000000u, 18446744073709551615ull, 'x',
                               -42),
          out),
         "6% 4000000000 18446744073709551615 x -0042"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.expected);
}

TEST(SignalSafeFormatTest, CutsToTheBufferAndAlwaysTerminates)
{
    char out[6] = "xxxxx";
    EXPECT_EQ(platform::safeFormat(out, sizeof out, "%s", "longer than six"), 5u);
    EXPECT_STREQ(out, "longe");
}

TEST(SignalSafeFormatTest, DecodesUtf8IntoUtf16)
{
    const std::string text = "a\xC2\xB5\xE2\x82\xAC\xF0\x9F\x98\x80\xFF!";
    char16_t out[16] = {};
    const size_t n = platform::safeUtf8ToUtf16(text.data(), text.size(), out, 16);
    EXPECT_EQ(std::u16string(out, n), u"a\u00B5\u20AC\U0001F600\uFFFD!");
    EXPECT_EQ(platform::safeUtf8ToUtf16(text.data(), text.size(), out, 4), 3u) << "a pair that does not fit is left out";
}

} // namespace
