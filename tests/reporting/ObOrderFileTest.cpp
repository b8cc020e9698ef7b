/*
 * Builds order files byte by byte and checks which measurement names
 * CMeasurementControl::LoadOBOrder reads from them. OrderBytes chains calls that append a count
 * and then strings in their several length forms; OrderFile writes the result as MmtOrder.dat into
 * the Settings or UserSettings folder and loads it into an array. The expected names cover
 * well-formed files, the choice between the two folders, and files whose counts or lengths promise
 * more than they hold.
 */
#include "MeasurementControlRig.h"

#include "platform/CStringArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Bytes of an order file, written the way the archive lays them out.
struct OrderBytes {
    std::string bytes;

    OrderBytes& u8(std::uint8_t v)
    {
        bytes.push_back(static_cast<char>(v));
        return *this;
    }
    // Low byte first: 0xFFFE is written as FE FF. The wider forms build on this one, so they are
    // little-endian too.
    OrderBytes& u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v)).u8(static_cast<std::uint8_t>(v >> 8)); }
    OrderBytes& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v)).u16(static_cast<std::uint16_t>(v >> 16)); }
    OrderBytes& u64(std::uint64_t v) { return u32(static_cast<std::uint32_t>(v)).u32(static_cast<std::uint32_t>(v >> 32)); }
    // Signed, so that a test can write a negative count; -1 becomes four FF bytes.
    OrderBytes& count(std::int32_t n) { return u32(static_cast<std::uint32_t>(n)); }
    // 8-bit text (Windows-1252) with a one-byte length.
    OrderBytes& narrow(const std::string& text)
    {
        // The text must be shorter than 255 bytes, because a length byte of FF announces the
        // longer forms.
        u8(static_cast<std::uint8_t>(text.size()));
        bytes += text;
        return *this;
    }
    // 8-bit text with the 16-bit length form.
    OrderBytes& narrowLong(const std::string& text)
    {
        // "HC" becomes FF 02 00 48 43.
        u8(0xFF).u16(static_cast<std::uint16_t>(text.size()));
        bytes += text;
        return *this;
    }
    // UTF-16LE text as a library writing Unicode strings lays it out.
    OrderBytes& wide(const std::u16string& text)
    {
        // The length counts 16-bit units, not bytes or characters. "BPD" becomes FF FE FF 03 42 00
        // 50 00 44 00, and a character stored as a surrogate pair counts as two.
        u8(0xFF).u16(0xFFFE).u8(static_cast<std::uint8_t>(text.size()));
        for (char16_t unit : text)
            u16(static_cast<std::uint16_t>(unit));
        return *this;
    }
};

struct OrderFile : ::testing::Test {
    MeasurementScratch scratch;

    void write(const char* folder, const OrderBytes& file) const
    {
        scratch.folder.write(std::string(folder) + "/MmtOrder.dat", file.bytes);
    }
    // The names in before go into the array first, which shows whether loading appends to them,
    // replaces them or leaves them alone.
    std::vector<std::wstring> load(const std::vector<std::wstring>& before = {}) const
    {
        CStringArray names;
        for (const std::wstring& name : before)
            names.Add(name.c_str());
        CMeasurementControl::LoadOBOrder(names);
        std::vector<std::wstring> out;
        for (int i = 0; i < names.GetSize(); ++i)
            out.push_back(names[i].str());
        return out;
    }
};

using Names = std::vector<std::wstring>;

} // namespace

// The loader adds "OFD (HC)" right after OFD, so three stored names give four. A separate HC in
// the file keeps its own place.
TEST_F(OrderFile, ReadsEveryStringFormAndFollowsOfdWithItsHeadCircumference)
{
    write("Settings", OrderBytes().count(3).wide(u"BPD").wide(u"OFD").wide(u"HC"));
    EXPECT_EQ(load(), (Names{L"BPD", L"OFD", L"OFD (HC)", L"HC"}));

    write("Settings", OrderBytes().count(4).narrow("BPD").narrow("OFD").narrowLong("HC").narrow("F\xE9mur"));
    // "kept" stays in front, so loading appends. Byte E9 is the Windows-1252 code of the accented
    // e in the last name.
    EXPECT_EQ(load({L"kept"}), (Names{L"kept", L"BPD", L"OFD", L"OFD (HC)", L"HC", L"F\u00E9mur"}));

    // The wide form with a 16-bit length after the mark.
    OrderBytes longWide;
    longWide.count(1).u8(0xFF).u16(0xFFFE).u8(0xFF).u16(2).u16(u'A').u16(u'C');
    write("Settings", longWide);
    EXPECT_EQ(load(), (Names{L"AC"}));

    // A character beyond the 16-bit plane comes from its surrogate pair.
    write("Settings", OrderBytes().count(1).wide(u"A\U0001F600"));
    EXPECT_EQ(load(), (Names{L"A\U0001F600"}));
}

TEST_F(OrderFile, TheUserCopyWinsWhateverItHolds)
{
    write("Settings", OrderBytes().count(2).narrow("BPD").narrow("HC"));
    EXPECT_EQ(load(), (Names{L"BPD", L"HC"}));
    // A user file with a count of zero still wins: the result is empty and does not fall back to
    // BPD and HC from Settings.
    write("UserSettings", OrderBytes().count(0));
    EXPECT_EQ(load(), Names{});
    write("UserSettings", OrderBytes().count(1).narrow("AC"));
    EXPECT_EQ(load(), (Names{L"AC"}));
}

TEST_F(OrderFile, MissingOrEmptyCountsGiveNoNames)
{
    // No file has been written yet, so the array comes back as it went in.
    EXPECT_EQ(load({L"BPD"}), (Names{L"BPD"}));
    // The string after the count is complete, so only the count can be what keeps BPD out.
    for (std::int32_t count : {0, -1, INT32_MIN}) {
        write("Settings", OrderBytes().count(count).narrow("BPD"));
        EXPECT_EQ(load(), Names{}) << count;
    }
    // Two bytes cannot fill the 32-bit count, and the 3 in them must not be taken for one.
    write("Settings", OrderBytes().u16(3));
    EXPECT_EQ(load(), Names{});
}

TEST_F(OrderFile, ADamagedFileKeepsTheCompleteNamesAndSizesNothingByItsLengths)
{
    // In each case BPD and HC are complete and the damage comes after them or in the count. Memory
    // reserved from the stated sizes would be enormous, for example 2^31 - 1 names, so only bytes
    // really present may decide. The case cut short promises nine characters and holds one.
    const struct {
        const char* what;
        OrderBytes file;
    } cases[] = {
        {"count beyond the names", OrderBytes().count(5).narrow("BPD").narrow("HC")},
        {"2^31 - 1 names", OrderBytes().count(INT32_MAX).narrow("BPD").narrow("HC")},
        {"string cut short", OrderBytes().count(3).narrow("BPD").narrow("HC").u8(9).u8('A')},
        {"32-bit length 0xFFFFFFFE",
         OrderBytes().count(3).narrow("BPD").narrow("HC").u8(0xFF).u16(0xFFFF).u32(0xFFFFFFFE)},
        {"64-bit length", OrderBytes().count(3).narrow("BPD").narrow("HC").u8(0xFF).u16(0xFFFF).u32(0xFFFFFFFF).u64(
                              0x7FFFFFFFFFFFFFFFull)},
        {"wide 64-bit length", OrderBytes().count(3).narrow("BPD").narrow("HC").u8(0xFF).u16(0xFFFE).u8(0xFF).u16(
                                   0xFFFF).u32(0xFFFFFFFF).u64(0xFFFFFFFFFFFFFFFFull)},
        {"wide 0xFFFFFFFF length",
         OrderBytes().count(3).narrow("BPD").narrow("HC").u8(0xFF).u16(0xFFFE).u8(0xFF).u16(0xFFFF).u32(0xFFFFFFFF)},
    };
    for (const auto& c : cases) {
        write("Settings", c.file);
        EXPECT_EQ(load(), (Names{L"BPD", L"HC"})) << c.what;
    }
}
