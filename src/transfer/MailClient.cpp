/*
 * Counts the messages in a POP3 mailbox and sends mail over SMTP, both through libcurl.
 * endpointOf() turns the configured address into a URL and decides whether TLS starts with the
 * connection; prepare() then applies that, the time limits and the login to a handle. An
 * SmtpSession does this once in its constructor, and each send() sets only what belongs to one
 * message. Failures arrive as TransferError, which stopsTheRun() sorts for the caller.
 */
#include "transfer/MailClient.h"

#include <QUrl>

#include <curl/curl.h>

namespace {
struct Endpoint {
    QByteArray url;
    bool implicitTls = false;
};

Endpoint endpointOf(const QString& address, const char* plainScheme, const char* tlsScheme, int tlsPort)
{
    QString a = address.trimmed();
    const qsizetype sep = a.indexOf(QStringLiteral("://"));
    bool tls = false;
    if (sep > 0) {
        tls = a.left(sep).compare(QLatin1String(tlsScheme), Qt::CaseInsensitive) == 0;
        a = a.mid(sep + 3);
    }
    while (a.endsWith(QLatin1Char('/')))
        a.chop(1);
    // The made-up scheme lets QUrl split host and port; without a port it returns -1, which does
    // not match tlsPort.
    const QUrl parsed(QStringLiteral("x://") + a);
    if (parsed.port() == tlsPort)
        tls = true;
    return {QByteArray(tls ? tlsScheme : plainScheme) + "://" + a.toUtf8() + "/", tls};
}

void prepare(CURL* h, const MailServer& s, const Endpoint& e)
{
    curl_easy_setopt(h, CURLOPT_URL, e.url.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps,pop3,pop3s");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, s.connectTimeoutSeconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, s.timeoutSeconds);
    // Here the connection starts unencrypted and may be upgraded. CURLUSESSL_ALL fails with
    // CURLE_USE_SSL_FAILED if the upgrade is not possible, before the password is sent;
    // CURLUSESSL_TRY carries on without it. Encryption is demanded only when there is a login and
    // plainLoginAllowed is off.
    if (!e.implicitTls)
        curl_easy_setopt(h, CURLOPT_USE_SSL,
                         long(s.login && !s.plainLoginAllowed ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (!s.caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, s.caFile.toLocal8Bit().constData());
    if (s.login) {
        curl_easy_setopt(h, CURLOPT_USERNAME, s.user.toUtf8().constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, s.password.toUtf8().constData());
    }
}

struct Upload {
    const QByteArray* data;
    qsizetype pos = 0;
};

size_t readUpload(char* buffer, size_t size, size_t nitems, void* userdata)
{
    auto* u = static_cast<Upload*>(userdata);
    // Once everything has been handed over this is 0, which tells libcurl that the upload is
    // complete.
    const size_t n = qMin(size * nitems, size_t(u->data->size() - u->pos));
    memcpy(buffer, u->data->constData() + u->pos, n);
    u->pos += qsizetype(n);
    return n;
}

size_t collect(char* ptr, size_t size, size_t nmemb, void* userdata)
{
    auto* out = static_cast<QByteArray*>(userdata);
    const size_t n = size * nmemb;
    // Returning 0 for a chunk that would pass 1 MiB makes libcurl fail the transfer.
    if (out->size() + qsizetype(n) > 1024 * 1024)
        return 0;
    out->append(ptr, qsizetype(n));
    return n;
}
} // namespace

QString MailServer::host() const
{
    QString a = address.trimmed();
    const qsizetype sep = a.indexOf(QStringLiteral("://"));
    if (sep > 0)
        a = a.mid(sep + 3);
    return QUrl(QStringLiteral("x://") + a).host();
}

bool MailClient::useSslFailed(const TransferError& e)
{
    return e.curlCode() == CURLE_USE_SSL_FAILED;
}

// The listed codes concern the address, connection, encryption or login, which messages to the
// same server share. Others, such as a refused recipient reported as CURLE_SEND_ERROR, give false.
bool MailClient::stopsTheRun(const TransferError& e)
{
    switch (e.curlCode()) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_LOGIN_DENIED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_AUTH_ERROR:
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return true;
    default:
        return false;
    }
}

int MailClient::pop3MessageCount(const MailServer& server)
{
    CurlEasy curl;
    // The URL names no message, and for such a POP3 address libcurl sends LIST.
    prepare(curl.get(), server, endpointOf(server.address, "pop3", "pop3s", 995));
    QByteArray listing;
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &listing);
    curl.perform();
    // LIST answers one line per message.
    int count = 0;
    // "1 120\r\n2 340\r\n" splits into three pieces, the last one empty, and counts as 2.
    for (const QByteArray& line : listing.split('\n'))
        if (!line.trimmed().isEmpty())
            ++count;
    return count;
}

SmtpSession::SmtpSession(MailServer server) : m_server(std::move(server))
{
    // These options stay on the handle between transfers, so libcurl can reuse the open connection
    // for the next message.
    prepare(m_curl.get(), m_server, endpointOf(m_server.address, "smtp", "smtps", 465));
    curl_easy_setopt(m_curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_curl.get(), CURLOPT_READFUNCTION, readUpload);
}

SmtpSession::~SmtpSession() = default;

void SmtpSession::send(const QString& fromAddress, const QString& toAddress, const QByteArray& mime)
{
    const QByteArray from = "<" + fromAddress.toUtf8() + ">";
    const QByteArray to = "<" + toAddress.toUtf8() + ">";
    curl_slist* rcpt = curl_slist_append(nullptr, to.constData());
    // Lives only for this call; READDATA is set anew for each message, so the handle reads from
    // the current one.
    Upload upload{&mime};
    curl_easy_setopt(m_curl.get(), CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(m_curl.get(), CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(m_curl.get(), CURLOPT_READDATA, &upload);
    curl_easy_setopt(m_curl.get(), CURLOPT_INFILESIZE_LARGE, curl_off_t(mime.size()));
    try {
        m_curl.perform();
    }
    catch (...) {
        // The handle outlives this call and keeps only a pointer to the list, so it must let go of
        // it before the list is freed, on failure as well as on success.
        curl_easy_setopt(m_curl.get(), CURLOPT_MAIL_RCPT, nullptr);
        curl_slist_free_all(rcpt);
        throw;
    }
    curl_easy_setopt(m_curl.get(), CURLOPT_MAIL_RCPT, nullptr);
    curl_slist_free_all(rcpt);
}
