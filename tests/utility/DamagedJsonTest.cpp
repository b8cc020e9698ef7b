#include "utility/Json.h"
#include "QStringPrinter.h"

#include "platform/MutationRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kvz::json;

namespace {

// Every kind of value, escapes of each sort (a surrogate pair among them),
// numbers in each form and a few levels of nesting.
const QString kDocument = QString::fromUtf8(R"({"probe": {"name": "L12-5 \"linear\"", "elements": 192,
 "pitch": 0.2e-3, "offset": -1.5E+2, "focus": [10, 20.5, -0, 1e3], "tags": ["a\\b", "\u00e9\ud83d\ude00", "\n\t\/"],
 "active": true, "spare": false, "note": null, "nested": [[[{"deep": [[]]}]], {}]}})");

} // namespace

TEST(DamagedJsonTest, DamagedTextIsRefusedOrReadBackAsItsOwnForm)
{
    ASSERT_TRUE(parse(kDocument));
    const std::u16string valid(reinterpret_cast<const char16_t*>(kDocument.utf16()), kDocument.size());
    // Nothing is sized from the text: a document this small never needs a block of 64 KB.
    readEachMutant(valid, 3000, 41, 64 << 10, [](const std::u16string& mutant) {
        // parseNext reads from a block of exactly the text's length, so a
        // read past its end is seen.
        const std::vector<QChar> exact(mutant.begin(), mutant.end());
        const QChar* first = exact.data();
        const QChar* last = first + exact.size();
        const auto [next, position] = parseNext(first, last);
        EXPECT_TRUE(position >= first && position <= last);

        const QString text = QString::fromUtf16(mutant.data(), static_cast<int>(mutant.size()));
        const boost::optional<Value> value = parse(text);
        if (!value)
            return;
        EXPECT_TRUE(next);
        // A value read is one that its own written form gives again.
        const QString written = toString(*value);
        const boost::optional<Value> again = parse(written);
        ASSERT_TRUE(again) << written.toStdString();
        EXPECT_EQ(toString(*again), written);
        const boost::optional<Value> indented = parse(toString(*value, 2));
        ASSERT_TRUE(indented);
        EXPECT_EQ(toString(*indented), written);
    });
}
