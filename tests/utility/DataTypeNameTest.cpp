/*
 * Checks the mapping of uData values to their names and file extensions, in both directions. Each
 * named type is a single bit, and the list of types ties the two tables together in the final
 * round trip. Values without a name are treated differently: the name function throws, the
 * extension function falls back to a default, and the reverse lookups return an empty optional.
 */
#include "utility/DataFileExtension.h"
#include "utility/uDataString.h"
#include "QStringPrinter.h"

#include <boost/optional/optional_io.hpp>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

TEST(DataTypeName, NamesAreTheEnumeratorIdentifiers)
{
    EXPECT_EQ(uDataToString(udtBPost32), QStringLiteral("udtBPost32"));
    EXPECT_EQ(uDataToString(udt3DPost), QStringLiteral("udt3DPost"));
    EXPECT_EQ(uDataToString(udtPNG), QStringLiteral("udtPNG"));
}

TEST(DataTypeName, ValueWithoutNameThrowsLogicErrorWithLocation)
{
    // None of these is a named type: no bit at all, the unnamed bits 25 and 31, and 0x3, which
    // combines two named bits.
    for (std::uint32_t value : {0u, 1u << 25, 0x3u, 1u << 31})
    {
        try
        {
            uDataToString(static_cast<uData>(value));
            ADD_FAILURE() << "no exception for " << value;
        }
        catch (const std::logic_error& error)
        {
            const std::string text = error.what();
            // Searching backwards from position 0 can only match at the very start, so this is a
            // prefix test.
            EXPECT_EQ(text.rfind("unexpected state in ", 0), 0u) << text;
            // The message is checked in pieces, so the path and the exact place it reports may
            // change.
            EXPECT_NE(text.find("uDataString"), std::string::npos) << text;
            EXPECT_NE(text.find(" at "), std::string::npos) << text;
            EXPECT_NE(text.find(" (function: "), std::string::npos) << text;
            EXPECT_NE(text.find("uDataToString(uData)"), std::string::npos) << text;
            EXPECT_EQ(text.back(), ')');
        }
    }
}

TEST(DataTypeName, NameLookupIsExact)
{
    EXPECT_EQ(uDataFromString(QStringLiteral("udtECG")), udtECG);
    EXPECT_EQ(*uDataFromString(QStringLiteral("udtECG")), 0x10000u);
    EXPECT_FALSE(uDataFromString(QStringLiteral("udtecg")));
    EXPECT_FALSE(uDataFromString(QStringLiteral(" udtECG")));
    EXPECT_FALSE(uDataFromString(QString()));
}

TEST(DataTypeName, ListHoldsTheNamedBitsInOrder)
{
    const auto types = uDataList();
    // Bits 0 to 24 give 25 entries and bit 28 adds the last one; bits 25 to 27 are skipped.
    ASSERT_EQ(types.size(), 26u);
    for (unsigned bit = 0; bit <= 24; ++bit)
        EXPECT_EQ(types[bit], 1u << bit);
    EXPECT_EQ(types.back(), 1u << 28);
}

TEST(DataFileExtension, ExtensionsAndDefault)
{
    EXPECT_EQ(dataTypeFileExtension(udtTimeStamp), QStringLiteral(".t"));
    EXPECT_EQ(dataTypeFileExtension(udtScreen), QStringLiteral(".avi"));
    EXPECT_EQ(dataTypeFileExtension(udtColorSpectrumRF), QStringLiteral(".colmrf"));
    // Zero, a combination of bits and an unnamed bit all get the default extension.
    EXPECT_EQ(dataTypeFileExtension(static_cast<uData>(0)), QStringLiteral(".dat"));
    EXPECT_EQ(dataTypeFileExtension(static_cast<uData>(0x3)), QStringLiteral(".dat"));
    EXPECT_EQ(dataTypeFileExtension(static_cast<uData>(1u << 26)), QStringLiteral(".dat"));
}

TEST(DataFileExtension, ExtensionLookupIsExact)
{
    EXPECT_EQ(fileExtensionDataType(QStringLiteral(".mrf")), udtMRF);
    EXPECT_EQ(*fileExtensionDataType(QStringLiteral(".mrf")), 1u << 21);
    EXPECT_FALSE(fileExtensionDataType(QStringLiteral("mrf")));
    EXPECT_FALSE(fileExtensionDataType(QStringLiteral(".MRF")));
    // The default works in one direction only, since it stands for no particular type.
    EXPECT_FALSE(fileExtensionDataType(QStringLiteral(".dat")));
}

TEST(DataFileExtension, EveryNamedTypeRoundTripsThroughNameAndExtension)
{
    for (uData type : uDataList())
    {
        const QString extension = dataTypeFileExtension(type);
        EXPECT_TRUE(extension.startsWith(QLatin1Char('.')) && extension != QStringLiteral(".dat"));
        EXPECT_EQ(extension, extension.toLower());
        // This also shows that extensions are unique: if two types shared one, the lookup could
        // return only one of them and the other would fail here.
        EXPECT_EQ(fileExtensionDataType(extension), type);
        EXPECT_EQ(uDataFromString(uDataToString(type)), type);
    }
}
