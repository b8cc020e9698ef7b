#include "utility/SimpleCrypt.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QRandomGenerator>
#include <QtGlobal>

namespace {

constexpr char version = 3;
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

// qUncompress answers an empty array both for corrupt data and for an empty
// original; the stored length (first 4 bytes, big-endian) tells them apart.
bool declaresEmptyPayload(const QByteArray& compressed)
{
    return compressed.size() >= 4 && compressed.left(4) == QByteArray(4, '\0');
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
        if (m_compressionMode == CompressionAlways || compressed.size() < plain.size())
        {
            plain = compressed;
            flags |= flagCompressed;
        }
    }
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
    body.append(static_cast<char>(QRandomGenerator::global()->generate() & 0xFF));
    body.append(integrity);
    body.append(plain);

    char previous = 0;
    for (int i = 0; i < body.size(); ++i)
    {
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
    QByteArray plain = qUncompress(body);
    if (plain.isEmpty() && !declaresEmptyPayload(body))
        return false;
    body = plain;
    return true;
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
