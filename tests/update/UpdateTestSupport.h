#pragma once

#include "PythonPeer.h"
#include "TempDir.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <memory>

// Shared pieces of the update tests: files, ZIP archives, the signing tool, local servers.
namespace updatetest {

void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// One archive entry: a file with content, a folder (name ends "/"), or a link to target.
struct ZipEntry {
    QString name;
    QByteArray content;
    bool link = false;
};
void makeZip(const QString& path, const QList<ZipEntry>& entries);

// A key made by the signing tool; its public key is what the settings trust.
struct SigningKey {
    explicit SigningKey(const QString& folder);
    QString privateKey;
    QString publicKeyBase64;
    void sign(const QString& archive, const QString& version, const QString& name = {}) const;
    void trust() const;
};

// The update server: an HTTP server for the lists and an FTP server for the archives, both
// serving one folder.
struct UpdateServers {
    explicit UpdateServers(bool slowFtp = false);
    TempDir dir;
    QString folder() const { return dir.path(); }
    std::unique_ptr<PythonPeer> http;
    std::unique_ptr<PythonPeer> ftp;
    // The settings point the programs at these servers.
    void configure() const;
    // The update program's list naming this FTP account.
    void writeUpdaterList(const QString& programVersion = QStringLiteral("v9.0.0.2")) const;
};

} // namespace updatetest
