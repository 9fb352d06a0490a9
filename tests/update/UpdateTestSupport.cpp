/*
 * Sets up what an update test needs around the program it runs: ZIP archives written with libzip,
 * a key pair and signatures from an external signing tool, and two Python processes that serve one
 * folder over HTTP and FTP. Tests point SettingsStore at a directory of their own first, because
 * configure and trust write the server address and the public key through it. writeUpdaterList
 * then puts the FTP port and account into the list that the HTTP server hands out, which leads the
 * program on to the archives.
 */
#include "UpdateTestSupport.h"

#include "common/SettingsStore.h"
#include "common/TDECEnc.h"
#include "update/UpdateServer.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

namespace updatetest {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file that cannot be opened gives the same empty array as an empty file, so a test that must
// tell them apart checks for existence itself.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void makeZip(const QString& path, const QList<ZipEntry>& entries)
{
    int error = 0;
    // Truncating lets a test publish the same name twice. A signature already lying beside the
    // archive stays as it was, which is how a test gets a signed archive with changed content.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const ZipEntry& e : entries) {
        const QByteArray name = e.name.toUtf8();
        if (e.name.endsWith(QLatin1Char('/'))) {
            ASSERT_GE(zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        const QByteArray& data = e.content; // a link's content is its target
        // The buffer must outlive zip_close, so libzip gets its own copy.
        void* copy = ::malloc(size_t(qMax<qsizetype>(data.size(), 1)));
        ::memcpy(copy, data.constData(), size_t(data.size()));
        // The last argument hands the copy over to libzip, which frees it.
        zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
        const zip_int64_t index = zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0) << zip_strerror(z);
        // Unix keeps the file mode in the upper 16 bits of the attributes: 0100644 is 0x81A4 and
        // is stored as 0x81A40000. Plain files therefore never carry an execute bit.
        const zip_uint32_t mode = e.link ? (S_IFLNK | 0777) : (S_IFREG | 0644);
        zip_file_set_external_attributes(z, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

SigningKey::SigningKey(const QString& folder) : privateKey(folder + QStringLiteral("/signing.pem"))
{
    QProcess p;
    p.start(QStringLiteral(SIGN_TOOL), {QStringLiteral("keygen"), privateKey});
    p.waitForFinished(20000);
    publicKeyBase64 = QString::fromLatin1(p.readAllStandardOutput().trimmed());
    // EXPECT and not ASSERT, since a fatal assertion returns from its function and cannot be used
    // in a constructor.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

void SigningKey::sign(const QString& archive, const QString& version, const QString& name) const
{
    QStringList args{QStringLiteral("sign"), privateKey, archive, version};
    if (!name.isEmpty())
        args << name;
    QProcess p;
    p.start(QStringLiteral(SIGN_TOOL), args);
    p.waitForFinished(20000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

void SigningKey::trust() const
{
    SettingsStore::writeString(QLatin1String(UpdateServer::Section), QStringLiteral("PublicKey"),
                               publicKeyBase64);
}

UpdateServers::UpdateServers(bool slowFtp)
{
    http = std::make_unique<PythonPeer>(QStringLiteral(UPDATE_PEERS),
                                        QStringList{QStringLiteral("http"), folder()});
    ftp = std::make_unique<PythonPeer>(
        QStringLiteral(UPDATE_PEERS),
        QStringList{QStringLiteral("ftp"), folder(), QStringLiteral("kunde"), QStringLiteral("geheim"),
                    slowFtp ? QStringLiteral("slow") : QStringLiteral("fast")});
}

void UpdateServers::configure() const
{
    SettingsStore::writeString(QLatin1String(UpdateServer::Section), QStringLiteral("Server"),
                               QStringLiteral("http://127.0.0.1:%1").arg(http->port()));
}

void UpdateServers::writeUpdaterList(const QString& programVersion) const
{
    // Address, user and password are encrypted one by one; the program name and the version follow
    // in plain text, each on its own CRLF line. The FTP port is known only once the server runs.
    const QByteArray list = EncryptSetting(QStringLiteral("127.0.0.1:%1").arg(ftp->port())).toUtf8() +
                            "\r\n" + EncryptSetting(QStringLiteral("kunde")).toUtf8() + "\r\n" +
                            EncryptSetting(QStringLiteral("geheim")).toUtf8() + "\r\n" + "nuvik\r\n" +
                            programVersion.toUtf8() + "\r\n\r\n\r\n";
    writeFile(folder() + UpdateServer::UpdateProgramListPath, list);
}

} // namespace updatetest
