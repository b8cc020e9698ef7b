/*
 * Encrypting compresses the payload when the mode asks for it, puts one random byte and an
 * integrity field in front, and chains the result by XOR with the key bytes. Decrypting takes
 * these steps backwards, steered by the flags byte in the data and not by the modes set on the
 * object, so data made under other modes can still be read. A key must be set before either
 * direction works. Failures come back as empty results, with the reason kept in m_lastError.
 */
#include "utility/SimpleCrypt.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QRandomGenerator>
#include <QtGlobal>

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

constexpr char version = 3;
// Bits of the flags byte, joined by or: a compressed payload with a checksum has 0x03. They are
// stored in the data, so new values would make existing cyphertexts unreadable.
constexpr char flagCompressed = 0x01;
constexpr char flagChecksum = 0x02;
constexpr char flagHash = 0x04;
constexpr int hashLength = 20;

quint16 checksumOf(const QByteArray& bytes)
{
    return qChecksum(bytes.constData(), static_cast<uint>(bytes.size()), Qt::ChecksumIso3309);
}

QByteArray sha1Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

QByteArray checksumField(const QByteArray& payload)
{
    QByteArray field;
    QDataStream stream(&field, QIODevice::WriteOnly);
    stream << checksumOf(payload);
    return field;
}

// zlib's deflate packs at most 1032 bytes into one, so a stored length
// beyond that ratio to the stream is a lie, refused before anything is sized.
constexpr qint64 maxInflateRatio = 1032;
constexpr int inflateStep = 64 * 1024;

// qCompress's form: the original's length (4 bytes, big-endian), then a zlib
// stream. Inflated in steps, so the output grows only as the stream really
// produces bytes (qUncompress would allocate whatever the length claims);
// the stream must give exactly the stored length.
bool inflateStored(const QByteArray& compressed, QByteArray& plain)
{
    if (compressed.size() < 4)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(compressed.constData());
    // Bytes 00 00 01 00 give 256. Widening to quint32 before the shift keeps a top byte of 0x80 or
    // more out of an int's sign bit.
    const quint32 declared = quint32{bytes[0]} << 24 | quint32{bytes[1]} << 16 | quint32{bytes[2]} << 8 | bytes[3];
    const qint64 streamBytes = compressed.size() - 4;
    // Ten stream bytes may declare 10320 at most. The INT_MAX bound leaves room for declared + 1
    // in the int sizes below.
    if (declared > streamBytes * maxInflateRatio || declared >= static_cast<quint32>(INT_MAX))
        return false;
    if (declared == 0 && streamBytes == 0) { // qCompress writes an empty original as its length alone
        plain.clear();
        return true;
    }

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(bytes + 4);
    stream.avail_in = static_cast<uInt>(streamBytes);
    QByteArray out;
    int status = Z_OK;
    // A declared length of 100000 gives buffer sizes of 65536 and then 100001. A stream cut short
    // ends the loop with an error status, as inflate can make no more progress; one that fills the
    // spare byte fails the length test below.
    while (status == Z_OK) {
        // One byte of room beyond the stored length shows a stream that runs past it.
        const qint64 produced = static_cast<qint64>(stream.total_out);
        const int size = static_cast<int>(std::min<qint64>(qint64{declared} + 1, produced + inflateStep));
        if (size <= produced)
            break;
        out.resize(size);
        stream.next_out = reinterpret_cast<Bytef*>(out.data()) + produced;
        stream.avail_out = static_cast<uInt>(size - produced);
        status = inflate(&stream, Z_NO_FLUSH);
    }
    const bool whole = status == Z_STREAM_END && stream.total_out == declared;
    inflateEnd(&stream);
    if (!whole)
        return false;
    out.resize(static_cast<int>(declared));
    // Assigned only at the end because uncompressPayload passes one array as both input and
    // output: writing to plain earlier would change the bytes still being read.
    plain = out;
    return true;
}

} // namespace

SimpleCrypt::SimpleCrypt() = default;

SimpleCrypt::SimpleCrypt(std::uint64_t key)
{
    setKey(key);
}

void SimpleCrypt::setKey(std::uint64_t key)
{
    m_key = key;
    splitKey();
}

void SimpleCrypt::splitKey()
{
    // Least significant byte first: 0x0102030405060708 gives 08, 07 and so on to 01. The parts
    // stay empty until a key is set, which is what hasKey tests.
    m_keyParts.assign(8, 0);
    for (int i = 0; i < 8; ++i)
        m_keyParts[i] = static_cast<std::uint8_t>(m_key >> (8 * i));
}

bool SimpleCrypt::requireKey()
{
    if (hasKey())
        return true;
    qWarning("No key set.");
    m_lastError = ErrorNoKeySet;
    return false;
}

bool SimpleCrypt::hasKey() const
{
    return !m_keyParts.empty();
}

void SimpleCrypt::setCompressionMode(CompressionMode mode)
{
    m_compressionMode = mode;
}

SimpleCrypt::CompressionMode SimpleCrypt::compressionMode() const
{
    return m_compressionMode;
}

void SimpleCrypt::setIntegrityProtectionMode(IntegrityProtectionMode mode)
{
    m_protectionMode = mode;
}

SimpleCrypt::IntegrityProtectionMode SimpleCrypt::integrityProtectionMode() const
{
    return m_protectionMode;
}

SimpleCrypt::Error SimpleCrypt::lastError() const
{
    return m_lastError;
}

QByteArray SimpleCrypt::encryptToByteArray(QByteArray plain)
{
    if (!requireKey())
        return {};
    char flags = 0;
    if (m_compressionMode == CompressionAlways || m_compressionMode == CompressionAuto)
    {
        QByteArray compressed = qCompress(plain, 9);
        // In automatic mode equal length keeps the plain form. Short texts often stay
        // uncompressed, since qCompress adds a 4-byte length and the zlib framing.
        if (m_compressionMode == CompressionAlways || compressed.size() < plain.size())
        {
            plain = compressed;
            flags |= flagCompressed;
        }
    }
    // Taken over the payload as stored, after any compression, so that decryption can check it
    // before inflating.
    QByteArray integrity;
    if (m_protectionMode == ProtectionChecksum)
    {
        integrity = checksumField(plain);
        flags |= flagChecksum;
    }
    else if (m_protectionMode == ProtectionHash)
    {
        integrity = sha1Of(plain);
        flags |= flagHash;
    }

    QByteArray body;
    // First in the chain, this byte influences every byte after it, so one text encrypted twice
    // usually gives different results.
    body.append(static_cast<char>(QRandomGenerator::global()->generate() & 0xFF));
    body.append(integrity);
    body.append(plain);

    char previous = 0;
    for (int i = 0; i < body.size(); ++i)
    {
        // Each byte is mixed with the scrambled byte before it: with key parts 05 04, the bytes 41
        // 42 become 44 (41^00^05) and 02 (42^44^04).
        body[i] = static_cast<char>(body[i] ^ previous ^ m_keyParts[i % 8]);
        previous = body[i];
    }

    m_lastError = ErrorNoError;
    return QByteArray(1, version) + QByteArray(1, flags) + body;
}

QByteArray SimpleCrypt::encryptToByteArray(const QString& plainText)
{
    return encryptToByteArray(plainText.toUtf8());
}

QString SimpleCrypt::encryptToString(const QString& plainText)
{
    return encryptToString(plainText.toUtf8());
}

QString SimpleCrypt::encryptToString(QByteArray plain)
{
    return QString::fromLatin1(encryptToByteArray(std::move(plain)).toBase64());
}

bool SimpleCrypt::takeIntegrityField(QByteArray& body, char flags)
{
    // Encryption sets at most one of the two flags. The field is cut off before the comparison,
    // which leaves body holding just the payload the sum was taken over.
    if (flags & flagChecksum)
    {
        if (body.size() < 2)
            return false;
        quint16 stored = 0;
        QDataStream stream(body.left(2));
        stream >> stored;
        body.remove(0, 2);
        return stored == checksumOf(body);
    }
    if (flags & flagHash)
    {
        if (body.size() < hashLength)
            return false;
        const QByteArray stored = body.left(hashLength);
        body.remove(0, hashLength);
        return stored == sha1Of(body);
    }
    return true;
}

bool SimpleCrypt::uncompressPayload(QByteArray& body)
{
    return inflateStored(body, body);
}

QByteArray SimpleCrypt::decryptToByteArray(QByteArray cypher)
{
    if (!requireKey())
        return {};
    if (cypher.isEmpty() || cypher.at(0) != version)
    {
        qWarning("Invalid version or not a cyphertext.");
        m_lastError = ErrorUnknownVersion;
        return {};
    }
    const char flags = cypher.size() > 1 ? cypher.at(1) : 0;
    QByteArray body = cypher.mid(2);

    char previous = 0;
    for (int i = 0; i < body.size(); ++i)
    {
        // Saved before it is overwritten, because the next byte was chained to the scrambled
        // value, not the plain one: 02^44^04 gives back 42.
        const char scrambled = body[i];
        body[i] = static_cast<char>(scrambled ^ previous ^ m_keyParts[i % 8]);
        previous = scrambled;
    }
    body.remove(0, 1);

    if (!takeIntegrityField(body, flags))
    {
        m_lastError = ErrorIntegrityFailed;
        return {};
    }
    if ((flags & flagCompressed) && !uncompressPayload(body))
    {
        m_lastError = ErrorDecompressionFailed;
        return {};
    }
    // An empty original also returns empty bytes, so callers tell it from a failure by lastError.
    m_lastError = ErrorNoError;
    return body;
}

QByteArray SimpleCrypt::decryptToByteArray(const QString& base64Text)
{
    return decryptToByteArray(QByteArray::fromBase64(base64Text.toLatin1()));
}

QString SimpleCrypt::decryptToString(const QString& base64Text)
{
    return QString::fromUtf8(decryptToByteArray(base64Text));
}

QString SimpleCrypt::decryptToString(QByteArray cypher)
{
    return QString::fromUtf8(decryptToByteArray(std::move(cypher)));
}
