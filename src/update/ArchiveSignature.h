#pragma once

#include <QByteArray>
#include <QString>

// The authenticity of an update archive. The maker signs, with an Ed25519 key, the text
//   "<archive name>\n<version>\n<SHA-256 of the archive, lower-case hex>\n"
// and publishes the signature, Base64, as "<archive name>.sig" beside the archive. The programs
// trust the public key in the settings ("Update"/"PublicKey"); the signing tool is
// scripts/sign-update-archive.sh.
class ArchiveSignature {
public:
    static QByteArray signedText(const QString& archiveName, const QString& version,
                                 const QByteArray& sha256Hex);
    // Lower-case hex SHA-256 of the file; empty when it cannot be read.
    static QByteArray sha256Hex(const QString& filePath);

    // True only when the signature (Base64 text) is a valid signature by publicKey (32 bytes) of
    // the archive's name, version and digest. A missing key or signature gives false.
    static bool verify(const QString& filePath, const QString& archiveName, const QString& version,
                       const QByteArray& signatureBase64, const QByteArray& publicKey);
};
