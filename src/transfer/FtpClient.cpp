/*
 * Runs each FTP request on a fresh CurlEasy: a size query, a download to disk or a small file into
 * memory. Each one takes its address from urlOf() and its login and time limits from prepare(),
 * adds its own options and calls perform(), whose TransferError goes straight to the caller.
 * Received data passes through writeChunk() into a FileSink.
 */
#include "transfer/FtpClient.h"

#include "transfer/CurlEasy.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

namespace {
// Either file or memory must be set: writeChunk() tests file first and otherwise uses memory
// unchecked. The limit applies to memory only.
struct FileSink {
    QFile* file = nullptr;
    QByteArray* memory = nullptr;
    qint64 limit = 0;
};

size_t writeChunk(char* ptr, size_t size, size_t nmemb, void* userdata)
{
    auto* sink = static_cast<FileSink*>(userdata);
    const size_t n = size * nmemb;
    // Any return value other than n makes libcurl end the transfer with CURLE_WRITE_ERROR, so a
    // short write fails the download.
    if (sink->file)
        return sink->file->write(ptr, qint64(n)) == qint64(n) ? n : 0;
    // With a limit of 100 and 90 bytes held, a chunk of 10 is taken and one of 11 is refused
    // whole.
    if (sink->memory->size() + qint64(n) > sink->limit)
        return 0;
    sink->memory->append(ptr, qsizetype(n));
    return n;
}

int onProgress(void* clientp, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    const auto* progress = static_cast<const FtpClient::Progress*>(clientp);
    // The meaning is turned round here: libcurl goes on at 0 and aborts at any other value, which
    // TransferError::cancelled() then recognises.
    return (*progress)(qint64(dlnow)) ? 0 : 1;
}
} // namespace

QString FtpClient::urlOf(const QString& file) const
{
    // Encoding keeps characters such as '#' or '?' in a file name from being read as URL syntax;
    // "a b.zip" becomes "a%20b.zip".
    return QStringLiteral("ftp://") + m_account.host + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(file));
}

void FtpClient::prepare(void* handle, const QByteArray& url) const
{
    CURL* h = handle;
    const QByteArray user = m_account.user.toUtf8();
    const QByteArray password = m_account.password.toUtf8();
    // libcurl copies string options, so the local byte arrays may end with this method.
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    // Encrypted when the server offers it; a server without TLS still works.
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 1L);
    curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connectTimeoutSeconds);
    // Only a stalled transfer is given up; there is no limit on the total time, so a large file
    // may take as long as it needs while data keeps moving.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(h, CURLOPT_PROXY, "");
}

qint64 FtpClient::size(const QString& file) const
{
    CurlEasy curl;
    const QByteArray url = urlOf(file).toUtf8();
    prepare(curl.get(), url);
    // Asks for the file's details without transferring its content.
    curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
    curl.perform();
    curl_off_t length = -1;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return qint64(length);
}

void FtpClient::download(const QString& file, const QString& target, const Progress& progress) const
{
    QFile out(target);
    // The target is emptied before the server is contacted, so a failed transfer leaves it empty
    // or incomplete.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TransferError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(target));
    CurlEasy curl;
    const QByteArray url = urlOf(file).toUtf8();
    prepare(curl.get(), url);
    FileSink sink{&out, nullptr, 0};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, writeChunk);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    if (progress) {
        curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, onProgress);
        // Passing the address of the caller's function object works because perform() returns only
        // when the transfer is over.
        curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &progress);
    }
    curl.perform();
    // QFile buffers its writes, so a full disk may show only here.
    if (!out.flush())
        throw TransferError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(target));
}

QByteArray FtpClient::fetch(const QString& file, qint64 maxBytes) const
{
    CurlEasy curl;
    const QByteArray url = urlOf(file).toUtf8();
    prepare(curl.get(), url);
    QByteArray data;
    FileSink sink{nullptr, &data, maxBytes};
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, writeChunk);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
    curl.perform();
    return data;
}
