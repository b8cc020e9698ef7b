#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// Scrambles texts and byte arrays under a 64-bit key, optionally compressed
// and protected against changes by a checksum or a SHA-1 hash.
//
// This is obfuscation, not protection: the scrambling is a chained XOR under
// the key's eight bytes, no standard cipher is involved, and anyone holding a
// few scrambled texts can recover the data. Never use it for secrets.
//
// Scrambled layout: byte 0 the version (3), byte 1 the flags (1 compressed,
// 2 checksum present, 4 hash present), then the scrambled body: one random
// byte, the integrity field (2-byte big-endian CRC-16 or 20-byte SHA-1 of
// the stored payload) and the payload.
class SimpleCrypt
{
public:
    enum CompressionMode
    {
        CompressionAuto = 0,   // compress when the compressed form is shorter
        CompressionAlways = 1,
        CompressionNever = 2,
    };
    enum IntegrityProtectionMode
    {
        ProtectionNone = 0,
        ProtectionChecksum = 1,
        ProtectionHash = 2,
    };
    enum Error
    {
        ErrorNoError = 0,
        ErrorNoKeySet = 1,
        ErrorUnknownVersion = 2,
        ErrorIntegrityFailed = 3,
        // The payload was marked compressed but does not decompress.
        ErrorDecompressionFailed = 4,
    };

    SimpleCrypt();
    explicit SimpleCrypt(std::uint64_t key);

    void setKey(std::uint64_t key);
    bool hasKey() const;

    void setCompressionMode(CompressionMode mode);
    CompressionMode compressionMode() const;
    void setIntegrityProtectionMode(IntegrityProtectionMode mode);
    IntegrityProtectionMode integrityProtectionMode() const;
    Error lastError() const;

    QByteArray encryptToByteArray(QByteArray plain);
    QByteArray encryptToByteArray(const QString& plainText);
    QString encryptToString(const QString& plainText);
    QString encryptToString(QByteArray plain);

    QByteArray decryptToByteArray(QByteArray cypher);
    QByteArray decryptToByteArray(const QString& base64Text);
    QString decryptToString(const QString& base64Text);
    QString decryptToString(QByteArray cypher);

private:
    void splitKey();
    // Sets the error and warns when no key is set.
    bool requireKey();
    bool takeIntegrityField(QByteArray& body, char flags);
    bool uncompressPayload(QByteArray& body);

    std::uint64_t m_key = 0;
    std::vector<std::uint8_t> m_keyParts;
    CompressionMode m_compressionMode = CompressionAuto;
    IntegrityProtectionMode m_protectionMode = ProtectionChecksum;
    Error m_lastError = ErrorNoError;
};
