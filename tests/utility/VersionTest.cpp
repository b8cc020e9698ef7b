/*
 * Tests reading version data out of binaries, the check of the raw record bytes, and random UUIDs.
 * The program's own record and strings, embedded by UtilityTestMain.cpp, serve as the known
 * values, so a change there must be repeated here. Damaged records are made by building a good one
 * with makeRecord, turning it into bytes and altering those. Reading yields either a complete
 * version or none, which is why the tests check the result before they use its fields.
 */
#include "utility/Version.h"
#include "utility/VersionRecord.h"
#include "QStringPrinter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <boost/uuid/uuid_io.hpp>
#include <gtest/gtest.h>

#include <set>
#include <string>

using kvz::FileVersion;

namespace {

QByteArray bytesOf(const kvz::version::Record& record)
{
    // This QByteArray constructor copies the bytes, so a temporary record can be passed in and the
    // result altered freely.
    return QByteArray(reinterpret_cast<const char*>(record.data()), static_cast<int>(record.size()));
}

} // namespace

TEST(Version, ProgramVersionComesFromItsOwnRecord)
{
    // UtilityTestMain.cpp embeds 1.2.3.4 with the product version 6.1.
    const auto version = kvz::version::application();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->productVersion, QStringLiteral("6.1"));
    EXPECT_EQ(version->fileVersion, FileVersion::Numbers(1, 2, 3, 4));
}

TEST(Version, LibraryVersionComesFromTheBuild)
{
    const auto version = kvz::version::dll();
    ASSERT_TRUE(version);
    // Binds to the numbers inside version, which has to outlive the four names. They are put
    // together again below, so that 6, 1 and 0 would have to give the text "6.1.0" and the test
    // needs no change for a new release.
    const auto& [major, minor, patch, build] = version->fileVersion;
    EXPECT_EQ(version->productVersion,
              QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch))
        << "the product version is the build's version text";
    EXPECT_EQ(build, 0);
}

TEST(Version, RecordParsing)
{
    const auto full = kvz::version::parseRecord(bytesOf(kvz::version::makeRecord(6, 1, 0, 123, "6.1 SP2")));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->fileVersion, FileVersion::Numbers(6, 1, 0, 123));
    EXPECT_EQ(full->productVersion, QStringLiteral("6.1 SP2"));

    const auto noText = kvz::version::parseRecord(bytesOf(kvz::version::makeRecord(2, 0, 0, 1, "")));
    // A record with an empty text is still a valid record; the caller gets the numbers and an
    // empty product version, not a missing result.
    ASSERT_TRUE(noText);
    EXPECT_TRUE(noText->productVersion.isEmpty());
    EXPECT_EQ(noText->fileVersion, FileVersion::Numbers(2, 0, 0, 1));

    QByteArray wrongSignature = bytesOf(kvz::version::makeRecord(1, 2, 3, 4, "6.1"));
    // One wrong byte at the start is enough for a refusal, although the numbers and the text
    // behind it are intact.
    wrongSignature[0] = 0;
    EXPECT_FALSE(kvz::version::parseRecord(wrongSignature));
    // A record cut after 13 bytes is refused as a whole; the numbers at its front aren't handed
    // out without the rest.
    EXPECT_FALSE(kvz::version::parseRecord(bytesOf(kvz::version::makeRecord(1, 2, 3, 4, "6.1")).left(13)));
    QByteArray overlong = bytesOf(kvz::version::makeRecord(1, 2, 3, 4, "6.1"));
    overlong[12] = 65;
    EXPECT_FALSE(kvz::version::parseRecord(overlong));
}

TEST(Version, FilesWithoutARecordHaveNoVersion)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Begins with the ELF magic, so looking at the first four bytes doesn't rule the file out. The
    // literal is split because E is a hex digit and would otherwise become part of the \x7f
    // escape.
    file.write("\x7f" "ELF and then nothing useful");
    file.close();
    EXPECT_FALSE(kvz::version::readRecord(text));
    EXPECT_FALSE(kvz::version::readRecord(dir.filePath(QStringLiteral("missing.so"))));
    // A real program file, but one that has no such record.
    EXPECT_FALSE(kvz::version::readRecord(QStringLiteral("/bin/sh")));
}

TEST(Version, StringEntriesComeFromTheSecondSection)
{
    // UtilityTestMain.cpp embeds them beside the record.
    const auto entries = kvz::version::readStrings(QCoreApplication::applicationFilePath());
    ASSERT_EQ(entries.count(QStringLiteral("BuildDate")), 1u);
    EXPECT_EQ(entries.at(QStringLiteral("BuildDate")), QStringLiteral("2026-12-17"));
    EXPECT_EQ(entries.at(QStringLiteral("ProductVersion")), QStringLiteral("6.1"));
    EXPECT_EQ(entries.at(QStringLiteral("ProductName")), QStringLiteral("Kestrava Test"));
    EXPECT_TRUE(kvz::version::readStrings(QStringLiteral("/bin/sh")).empty());

    // Pieces linked together, an empty value, a repeated name, a cut-off pair.
    const QByteArray linked("A\0one\0\0\0B\0\0A\0two\0C", 18);
    const auto parsed = kvz::version::parseStrings(linked);
    ASSERT_EQ(parsed.size(), 2u);
    EXPECT_EQ(parsed.at(QStringLiteral("A")), QStringLiteral("one"));
    EXPECT_TRUE(parsed.at(QStringLiteral("B")).isEmpty());
}

TEST(RandomUuid, VersionFourWithRfcVariant)
{
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i)
    {
        const std::string text = boost::uuids::to_string(kvz::randomUuid());
        ASSERT_EQ(text.size(), 36u);
        // Takes the groups of 8, 4, 4, 4 and 12 digits without their hyphens, which leaves 32
        // digits.
        const std::string digits = text.substr(0, 8) + text.substr(9, 4) + text.substr(14, 4) +
                                   text.substr(19, 4) + text.substr(24);
        // Digit 12 opens the third group and holds the version.
        EXPECT_EQ(digits[12], '4') << text;
        // Digit 16 opens the fourth group. The RFC variant fixes its two top bits to 10, which
        // leaves the values 1000 to 1011, or 8, 9, a and b.
        EXPECT_NE(std::string("89ab").find(digits[16]), std::string::npos) << text;
        seen.insert(text);
    }
    // The set drops repeats, so a size of 64 means that no two UUIDs were equal.
    EXPECT_EQ(seen.size(), 64u);
}
