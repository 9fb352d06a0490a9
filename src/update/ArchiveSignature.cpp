/*
 * Checks an archive against its signature by hashing the file anew, rebuilding the signed text
 * from that digest and the given name and version, and verifying it with the key. A failure on the
 * way, from an unreadable file to an exception, ends as false.
 */
#include "update/ArchiveSignature.h"

#include <QCryptographicHash>
#include <QFile>

#include <botan/ed25519.h>
#include <botan/pubkey.h>

#include <vector>

QByteArray ArchiveSignature::signedText(const QString& archiveName, const QString& version,
                                        const QByteArray& sha256Hex)
{
    // The line breaks are part of what is signed, the last one too; a changed byte here makes
    // existing signatures fail.
    return archiveName.toUtf8() + '\n' + version.toUtf8() + '\n' + sha256Hex + '\n';
}

QByteArray ArchiveSignature::sha256Hex(const QString& filePath)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return {};
    return hash.result().toHex();
}

bool ArchiveSignature::verify(const QString& filePath, const QString& archiveName, const QString& version,
                              const QByteArray& signatureBase64, const QByteArray& publicKey)
{
    if (publicKey.size() != 32)
        return false;
    // trimmed drops the line break a signature file may end with; decoded, an Ed25519 signature
    // has exactly 64 bytes.
    const QByteArray signature = QByteArray::fromBase64(signatureBase64.trimmed());
    if (signature.size() != 64)
        return false;
    const QByteArray digest = sha256Hex(filePath);
    if (digest.isEmpty())
        return false;
    const QByteArray text = signedText(archiveName, version, digest);
    try {
        const Botan::Ed25519_PublicKey key(std::vector<uint8_t>(publicKey.begin(), publicKey.end()));
        Botan::PK_Verifier verifier(key, "Pure");
        return verifier.verify_message(
            reinterpret_cast<const uint8_t*>(text.constData()), size_t(text.size()),
            reinterpret_cast<const uint8_t*>(signature.constData()), size_t(signature.size()));
    }
    catch (const std::exception&) {
        // A key that is no valid point counts as no trust at all.
        return false;
    }
}
