/*
 * Checks SimpleCrypt by scrambling data and reading it back, as bytes and as base64 text, with
 * matching and differing keys and modes. The result alone can't tell a failure from an empty text,
 * so the tests read lastError() straight after the call it belongs to. Several tests change the
 * scrambled bytes by hand, relying on a layout of a version byte, a flags byte and a body, of
 * which the first two are stored in the clear. The later tests feed damaged or lying compressed
 * payloads and also watch how much memory a decryption asks for. Tests that provoke Qt warnings
 * hold a WarningCapture, which gathers them in one list shared by the whole program.
 */
#include "utility/SimpleCrypt.h"
#include "QStringPrinter.h"
#include "platform/LargestAllocation.h"
#include "platform/MutatedInputs.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

constexpr std::uint64_t key = 0x0c2ad4a4acb9f023ULL;

// Collects the Qt warnings issued while it lives.
class WarningCapture
{
public:
    // Qt has one message handler for the whole process, so the one found here is kept and put back
    // at the end. Messages that aren't warnings are dropped meanwhile.
    WarningCapture() { m_previous = qInstallMessageHandler(&WarningCapture::handle); }
    ~WarningCapture()
    {
        // The old handler goes back first, so that no warning issued after the clearing lands in
        // the list. Clearing matters because the list outlives the object: without it the next
        // test would count this one's messages.
        qInstallMessageHandler(m_previous);
        messages().clear();
    }
    // A copy would restore the handler and empty the list a second time, while the first object
    // might still be collecting.
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    // Static because a Qt message handler is a plain function pointer and carries no object. Two
    // captures alive at once would therefore share this list, and the inner one would empty it for
    // the outer.
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            messages().append(text);
    }

    QtMessageHandler m_previous;
};

// 226 bytes, of which 200 are one repeated letter, so that compression is sure to make it shorter.
const QByteArray plainText = QByteArrayLiteral("Patient study 2024-05-17: ") + QByteArray(200, 'a');

} // namespace

TEST(SimpleCrypt, WithoutKeyEverythingFailsWithOneWarningEach)
{
    WarningCapture warnings;
    SimpleCrypt crypt;
    EXPECT_FALSE(crypt.hasKey());
    EXPECT_TRUE(crypt.encryptToByteArray(plainText).isEmpty());
    EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorNoKeySet);
    EXPECT_TRUE(crypt.decryptToString(QStringLiteral("AwI=")).isEmpty());
    EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorNoKeySet);
    // The whole list is compared, so a second warning for one call, or a warning with another
    // text, fails the test as well.
    EXPECT_EQ(WarningCapture::messages(), QStringList({"No key set.", "No key set."}));
}

TEST(SimpleCrypt, AllClearKeyCountsAsAKey)
{
    SimpleCrypt crypt(0);
    EXPECT_TRUE(crypt.hasKey());
    const QByteArray cypher = crypt.encryptToByteArray(plainText);
    EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorNoError);
    EXPECT_EQ(crypt.decryptToByteArray(cypher), plainText);
}

TEST(SimpleCrypt, LayoutIsVersionFlagsAndBody)
{
    SimpleCrypt crypt(key);
    crypt.setCompressionMode(SimpleCrypt::CompressionNever);
    const QByteArray plain("abc");
    // One row for each protection mode: the flag value it puts in byte 1 and the bytes its check
    // value takes in front of the text.
    struct Case
    {
        SimpleCrypt::IntegrityProtectionMode mode;
        char flags;
        int fieldLength;
    };
    for (const Case& c : {Case{SimpleCrypt::ProtectionNone, 0, 0}, Case{SimpleCrypt::ProtectionChecksum, 2, 2},
                          Case{SimpleCrypt::ProtectionHash, 4, 20}})
    {
        crypt.setIntegrityProtectionMode(c.mode);
        const QByteArray cypher = crypt.encryptToByteArray(plain);
        // Two clear bytes, one more byte that is there in every mode, the check value and the
        // text. For the three bytes of "abc" this gives 6 without protection, 8 with the checksum
        // and 26 with the hash. An ASSERT, because the lines below index into the bytes.
        // Compression is off so that the text keeps its length.
        ASSERT_EQ(cypher.size(), 2 + 1 + c.fieldLength + plain.size());
        EXPECT_EQ(cypher.at(0), 3);
        EXPECT_EQ(cypher.at(1), c.flags);
    }
}

TEST(SimpleCrypt, AutomaticCompressionOnlyWhenShorter)
{
    SimpleCrypt crypt(key);
    // Bit 0 of the flags marks a compressed body. A four-byte length and zlib's own six bytes of
    // header and trailer already outweigh the five bytes of "short", so the text is stored as it
    // is.
    EXPECT_EQ(crypt.encryptToByteArray(QByteArray("short")).at(1) & 1, 0);
    EXPECT_EQ(crypt.encryptToByteArray(plainText).at(1) & 1, 1);
    crypt.setCompressionMode(SimpleCrypt::CompressionAlways);
    // The forced mode compresses even where that makes the result longer.
    EXPECT_EQ(crypt.encryptToByteArray(QByteArray("short")).at(1) & 1, 1);
}

TEST(SimpleCrypt, AllNineModeCombinationsRoundTrip)
{
    // Holds characters outside Latin-1, which would be lost if the text went through an encoding
    // with one byte per character.
    const QString text = QString::fromUtf8("Grüße, 超音波 ") + QString(40, QLatin1Char('x'));
    // The loops cast 0, 1 and 2 to the two mode enums, so a mode added with the value 3 isn't
    // covered until the limits are raised.
    for (int compression = 0; compression < 3; ++compression)
        for (int protection = 0; protection < 3; ++protection)
        {
            SimpleCrypt writer(key);
            writer.setCompressionMode(static_cast<SimpleCrypt::CompressionMode>(compression));
            writer.setIntegrityProtectionMode(static_cast<SimpleCrypt::IntegrityProtectionMode>(protection));
            // The modes travel in the data: a reader with other modes decrypts it.
            SimpleCrypt reader(key);
            reader.setCompressionMode(SimpleCrypt::CompressionNever);
            reader.setIntegrityProtectionMode(SimpleCrypt::ProtectionNone);
            EXPECT_EQ(reader.decryptToString(writer.encryptToString(text)), text) << compression << protection;
            EXPECT_EQ(reader.lastError(), SimpleCrypt::ErrorNoError);
            EXPECT_EQ(reader.decryptToByteArray(writer.encryptToByteArray(plainText)), plainText);
        }
}

TEST(SimpleCrypt, TamperingIsDetectedUnderProtection)
{
    for (auto mode : {SimpleCrypt::ProtectionChecksum, SimpleCrypt::ProtectionHash})
    {
        SimpleCrypt crypt(key);
        crypt.setIntegrityProtectionMode(mode);
        const QByteArray cypher = crypt.encryptToByteArray(QByteArray("sensitive setting"));
        // Starts at 2 because the version and flags bytes steer how the rest is read, and damage
        // to them can end in another error. From there on, one flipped bit at any position has to
        // fail the integrity check.
        for (int i = 2; i < cypher.size(); ++i)
        {
            QByteArray changed = cypher;
            changed[i] = static_cast<char>(changed[i] ^ 0x40);
            EXPECT_TRUE(crypt.decryptToByteArray(changed).isEmpty()) << i;
            EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorIntegrityFailed) << i;
        }
        // The neighbouring key differs in its lowest byte only, 0x23 against 0x24, and that is
        // enough to fail the check.
        SimpleCrypt wrongKey(key + 1);
        EXPECT_TRUE(wrongKey.decryptToByteArray(cypher).isEmpty());
        EXPECT_EQ(wrongKey.lastError(), SimpleCrypt::ErrorIntegrityFailed);
    }
}

TEST(SimpleCrypt, WrongKeyWithoutProtectionGivesOtherBytes)
{
    SimpleCrypt crypt(key);
    // With neither check value nor compression there is nothing in the data that could give a
    // wrong key away. The decryption then ends with ErrorNoError and returns other bytes, so
    // callers who need to notice a wrong key must use a protection mode.
    crypt.setIntegrityProtectionMode(SimpleCrypt::ProtectionNone);
    crypt.setCompressionMode(SimpleCrypt::CompressionNever);
    const QByteArray cypher = crypt.encryptToByteArray(QByteArray("sensitive setting"));
    // Changes one byte of the key, 0xF0 to 0x0F, and leaves the other seven alone.
    SimpleCrypt wrongKey(key ^ 0xFF00);
    const QByteArray plain = wrongKey.decryptToByteArray(cypher);
    EXPECT_NE(plain, QByteArray("sensitive setting"));
    EXPECT_EQ(wrongKey.lastError(), SimpleCrypt::ErrorNoError);
}

TEST(SimpleCrypt, NotAScrambledTextGivesErrorTwo)
{
    WarningCapture warnings;
    SimpleCrypt crypt(key);
    EXPECT_TRUE(crypt.decryptToString(QStringLiteral("AAAA")).isEmpty());
    EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorUnknownVersion);
    // A null text has no version byte at all and is reported just like a wrong one, not as an
    // empty result without error.
    EXPECT_TRUE(crypt.decryptToString(QString()).isEmpty());
    EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorUnknownVersion);
    // Base64 text handed over as bytes is not the scrambled bytes.
    const QString base64 = crypt.encryptToString(QStringLiteral("text"));
    // The QByteArray overload takes its argument as scrambled bytes and doesn't decode base64.
    // Base64 begins with a printable character, which can't equal the version byte 3.
    EXPECT_TRUE(crypt.decryptToString(base64.toLatin1()).isEmpty());
    EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorUnknownVersion);
    EXPECT_EQ(WarningCapture::messages().count(QStringLiteral("Invalid version or not a cyphertext.")), 3);
}

TEST(SimpleCrypt, FailedDecompressionIsAnError)
{
    WarningCapture warnings;
    SimpleCrypt crypt(key);
    crypt.setCompressionMode(SimpleCrypt::CompressionNever);
    crypt.setIntegrityProtectionMode(SimpleCrypt::ProtectionNone);
    // A payload that announces 16 bytes but holds no zlib stream, marked as
    // compressed after the fact (the flags are not scrambled).
    QByteArray cypher = crypt.encryptToByteArray(QByteArray("\x00\x00\x00\x10not zlib data", 17));
    // Sets bit 0, the compression mark, and leaves the protection bits as they are. With
    // protection off there is no check value to fail first, so the damage is found by the
    // decompression. The payload's length of 17 is passed explicitly because it starts with zero
    // bytes, which would end a C string.
    cypher[1] = static_cast<char>(cypher[1] | 1);
    EXPECT_TRUE(crypt.decryptToByteArray(cypher).isEmpty());
    EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorDecompressionFailed);

    // An empty text compressed is a valid, empty payload.
    crypt.setCompressionMode(SimpleCrypt::CompressionAlways);
    EXPECT_TRUE(crypt.decryptToByteArray(crypt.encryptToByteArray(QByteArray())).isEmpty());
    // The empty result looks the same as the failure above; the error code is the one difference.
    EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorNoError);
}

namespace {

// The scrambled form of payload, stored without compression and then marked
// compressed (the flags are not scrambled), so the payload reaches the
// decompression as it stands.
QByteArray markedCompressed(const QByteArray& payload)
{
    // Protection has to be off here: the tests that use this want ErrorDecompressionFailed, and no
    // integrity check should come in between.
    SimpleCrypt crypt(key);
    crypt.setCompressionMode(SimpleCrypt::CompressionNever);
    crypt.setIntegrityProtectionMode(SimpleCrypt::ProtectionNone);
    QByteArray cypher = crypt.encryptToByteArray(payload);
    cypher[1] = static_cast<char>(cypher[1] | 1);
    return cypher;
}

// Overwrites the four-byte big-endian length that qCompress puts before the zlib stream, so
// compressed needs at least four bytes. It is taken by value, which leaves the caller's data
// intact for the next length.
QByteArray withStoredLength(QByteArray compressed, quint32 length)
{
    // The highest byte goes first, with shifts of 24, 16, 8 and 0. A length of 8388607 is
    // 0x007FFFFF and is stored as 00 7F FF FF.
    for (int i = 0; i < 4; ++i)
        compressed[i] = static_cast<char>(length >> (24 - 8 * i));
    return compressed;
}

} // namespace

TEST(SimpleCrypt, StoredLengthIsBoundedByTheStreamAndMustBeExact)
{
    WarningCapture warnings;
    SimpleCrypt crypt(key);
    // Twelve bytes whose payload claims a 2 GB original.
    const QByteArray bomb = markedCompressed(QByteArray("\x7F\xFF\xFF\xF0\x78\xDA\x63\x00\x00", 9));
    // Two clear bytes, the one extra byte and nine of payload. The payload is four bytes of
    // length, 0x7FFFFFF0 or 2147483632, and five bytes of stream.
    ASSERT_EQ(bomb.size(), 12);
    {
        // Lives in its own block so that it measures this one decryption and not the 8 MB buffers
        // made further down. Staying below 64 KB shows that the claimed length isn't used to
        // reserve memory.
        LargestAllocation largest;
        EXPECT_TRUE(crypt.decryptToByteArray(bomb).isEmpty());
        EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorDecompressionFailed);
        if (LargestAllocation::available()) {
            EXPECT_LT(largest.bytes(), 64u * 1024);
        }
    }

    // Highly compressible data near zlib's own ratio still comes back whole.
    const QByteArray zeros(8 * 1024 * 1024, '\0');
    const QByteArray packed = qCompress(zeros, 9);
    EXPECT_EQ(crypt.decryptToByteArray(markedCompressed(packed)), zeros);
    EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorNoError);

    // A length that differs from what the stream gives, either way, is refused.
    for (const quint32 length : {quint32(zeros.size() - 1), quint32(zeros.size() + 1), 0u}) {
        EXPECT_TRUE(crypt.decryptToByteArray(markedCompressed(withStoredLength(packed, length))).isEmpty()) << length;
        EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorDecompressionFailed) << length;
    }
    // A stream cut short never ends.
    EXPECT_TRUE(crypt.decryptToByteArray(markedCompressed(packed.left(packed.size() - 4))).isEmpty());
    // The four bytes cut off are the Adler-32 trailer of the zlib stream. All the data before it
    // can still be inflated, so the call has to notice that the end of the stream was not reached
    // instead of accepting what it got.
    EXPECT_EQ(crypt.lastError(), SimpleCrypt::ErrorDecompressionFailed);
}

TEST(SimpleCrypt, DamagedCyphersAreRefusedOrReadWithinBounds)
{
    WarningCapture warnings;
    // 226 bytes and 40 times 16 more make 866. Compression is forced below, so that damage reaches
    // the decompression too.
    const QByteArray plain = plainText + QByteArray("0123456789abcdef").repeated(40);
    for (auto mode : {SimpleCrypt::ProtectionNone, SimpleCrypt::ProtectionChecksum, SimpleCrypt::ProtectionHash}) {
        SimpleCrypt crypt(key);
        crypt.setCompressionMode(SimpleCrypt::CompressionAlways);
        crypt.setIntegrityProtectionMode(mode);
        const QByteArray cypher = crypt.encryptToByteArray(plain);
        const std::vector<unsigned char> bytes(cypher.begin(), cypher.end());
        for (const auto& mutant : mutatedInputs(bytes, 2000, 17 + mode)) {
            const QByteArray damaged(reinterpret_cast<const char*>(mutant.data()), static_cast<int>(mutant.size()));
            LargestAllocation largest;
            const QByteArray back = crypt.decryptToByteArray(damaged);
            // Without protection a damaged input can decrypt to other bytes without an error, so
            // the content isn't checked. What must hold is that an error comes with an empty
            // result and no partial data.
            if (crypt.lastError() != SimpleCrypt::ErrorNoError) {
                EXPECT_TRUE(back.isEmpty());
            }
            // Whatever a damaged stream inflates to stays within zlib's ratio.
            if (LargestAllocation::available()) {
                // Deflate can expand data by at most about 1032 to 1. The bound is four times that
                // plus 256 KB: for a mutant of 100 bytes, 412800 + 262144 = 674944 bytes.
                EXPECT_LE(largest.bytes(), 4u * 1032 * mutant.size() + 256 * 1024);
            }
        }
        // Damaged text forms take the base64 path as well.
        const QString text = crypt.encryptToString(plain);
        const std::string narrow = text.toStdString();
        for (const auto& mutant : mutatedInputs(narrow, 500, 5 + mode)) {
            const QString back = crypt.decryptToString(QString::fromStdString(mutant));
            if (crypt.lastError() != SimpleCrypt::ErrorNoError) {
                EXPECT_TRUE(back.isEmpty());
            }
        }
        // The same object has been through the damaged inputs by now and still has to read the
        // intact one, so a failure may not leave anything behind in it.
        EXPECT_EQ(crypt.decryptToByteArray(cypher), plain);
    }
}
