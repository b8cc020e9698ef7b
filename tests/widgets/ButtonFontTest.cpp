/*
 * Checks how a button font description is ordered, stored in XML and turned into a font by the
 * shared repository. The description is the repository's key, so its order and equality decide
 * which buttons share a font. The cache is static, and the fixture empties it after each test so
 * that the entry counts start from zero.
 */
#include "StyleXml.h"
#include "platformgui/QtTestApp.h"

#include "platform/gui/CFont.h"
#include "widgets/FontDescriptor.h"
#include "widgets/FontRepository.h"

#include <gtest/gtest.h>

#include <string>

namespace {

FontDescriptor font(const wchar_t* name, int size, bool bold)
{
    FontDescriptor d;
    d.name = name;
    d.size = size;
    d.bold = bold;
    return d;
}

// The Qt application has to exist before a font is made. Destroy also invalidates the font
// pointers a test received.
struct FontCache : ::testing::Test {
    FontCache() { qtTestApp(); }
    ~FontCache() override { FontRepository::Destroy(); }
};

} // namespace

TEST(FontDescription, OrdersBySizeThenWeightThenName)
{
    // Size outweighs the rest: 12 bold comes before 14 regular. At equal size regular precedes
    // bold, even for Tahoma against Arial.
    EXPECT_TRUE(font(L"Arial", 12, true) < font(L"Arial", 14, false));
    EXPECT_FALSE(font(L"Arial", 14, false) < font(L"Arial", 12, true));
    EXPECT_TRUE(font(L"Tahoma", 16, false) < font(L"Arial", 16, true));
    EXPECT_TRUE(font(L"Arial", 16, true) < font(L"Tahoma", 16, true));
    // Names compare by character code, so capitals come first and spellings that differ in case
    // are different keys.
    EXPECT_TRUE(font(L"ARIAL", 16, true) < font(L"arial", 16, true));
    EXPECT_NE(font(L"ARIAL", 16, true), font(L"arial", 16, true));
    const FontDescriptor reset;
    EXPECT_EQ(reset, font(L"Tahoma", 16, true));
}

TEST(FontDescription, BoldIsStoredByLeavingTheAttributeOut)
{
    StyleXml xml(R"(<font name="Arial" size="12" bold="0"/>)");
    kvzXMLNode element = xml.root();
    FontDescriptor loaded;
    loaded.Load(element);
    EXPECT_EQ(loaded, font(L"Arial", 12, false));

    font(L"Verdana", 20, true).Store(element);
    // The element still carried bold="0" from loading, so storing a bold font has to remove the
    // attribute, not merely skip it.
    EXPECT_EQ(element.getAttribute(L"bold", L"missing"), L"missing");
    FontDescriptor back;
    back.Load(element);
    EXPECT_EQ(back, font(L"Verdana", 20, true));

    font(L"Verdana", 20, false).Store(element);
    EXPECT_EQ(element.getAttribute(L"bold", L""), L"0");
}

TEST(FontDescription, MissingAttributesReadAsEmptyFaceSize16Bold)
{
    StyleXml xml("<font/>");
    // Starts from other values to show that a missing attribute overwrites the field. The name
    // becomes empty, not the Tahoma of a reset description.
    FontDescriptor loaded = font(L"Arial", 9, false);
    loaded.Load(xml.root());
    EXPECT_EQ(loaded, font(L"", 16, true));
}

TEST_F(FontCache, OneFontPerDescription)
{
    CFont* arial = FontRepository::GetFont(font(L"Arial", 14, true));
    EXPECT_EQ(FontRepository::GetFont(font(L"Arial", 14, true)), arial);
    EXPECT_NE(FontRepository::GetFont(font(L"arial", 14, true)), arial);
    EXPECT_EQ(FontRepository::m_fonts.size(), 2u);

    LOGFONTW description;
    ASSERT_TRUE(arial->GetLogFont(&description));
    // The size is passed on as a positive height, and bold selects weight 700, regular 100.
    EXPECT_EQ(description.lfHeight, 14);
    EXPECT_EQ(description.lfWeight, 700);
    LOGFONTW thin;
    ASSERT_TRUE(FontRepository::GetFont(font(L"Arial", 14, false))->GetLogFont(&thin));
    EXPECT_EQ(thin.lfWeight, 100);
}

TEST_F(FontCache, LongFaceNameIsCutTo31Characters)
{
    const std::wstring face(40, L'x');
    LOGFONTW description;
    ASSERT_TRUE(FontRepository::GetFont(font(face.c_str(), 16, true))->GetLogFont(&description));
    // lfFaceName holds 32 characters including the terminating null, which leaves 31 of the 40.
    EXPECT_EQ(std::wstring(description.lfFaceName), face.substr(0, 31));
}

TEST_F(FontCache, DestroyMakesNewFontsAfterwards)
{
    const FontDescriptor tahoma;
    FontRepository::GetFont(tahoma);
    FontRepository::Destroy();
    EXPECT_TRUE(FontRepository::m_fonts.empty());
    // The addresses are not compared, since a new font may get the memory of the old one.
    CFont* again = FontRepository::GetFont(tahoma);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsCreated());
    EXPECT_EQ(FontRepository::m_fonts.size(), 1u);
}
