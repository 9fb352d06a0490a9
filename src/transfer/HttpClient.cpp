/*
 * Fetches a URL into memory and can also test whether a connection is possible. get() sets up a
 * CurlEasy from the HttpSettings and collects the body through writeBody() into a Sink. Its
 * failures leave as TransferError, whereas canConnect() turns the same exception into false.
 */
#include "transfer/HttpClient.h"

#include "transfer/CurlEasy.h"

#include <curl/curl.h>

namespace {
struct Sink {
    QByteArray data;
    qint64 limit = 0;
    // A refused chunk reaches get() as an ordinary write error; this flag lets it name the size as
    // the reason.
    bool tooLarge = false;
};

size_t writeBody(char* ptr, size_t size, size_t nmemb, void* userdata)
{
    auto* sink = static_cast<Sink*>(userdata);
    const size_t n = size * nmemb;
    // The limit itself is still allowed: at 1048576, a body of exactly that many bytes passes and
    // one byte more is refused.
    if (sink->data.size() + qint64(n) > sink->limit) {
        sink->tooLarge = true;
        return 0;
    }
    sink->data.append(ptr, qsizetype(n));
    return n;
}
} // namespace

QByteArray HttpClient::get(const QString& url) const
{
    CurlEasy curl;
    CURL* h = curl.get();
    const QByteArray u = url.toUtf8();
    const QByteArray agent = m_settings.userAgent.toUtf8();
    const QByteArray accept = "Accept: " + m_settings.accept.toUtf8();
    // libcurl does not copy header lists, so this one must outlive perform() and is freed on both
    // the normal and the error path.
    curl_slist* headers = curl_slist_append(nullptr, accept.constData());
    Sink sink;
    sink.limit = m_settings.maxBytes;
    curl_easy_setopt(h, CURLOPT_URL, u.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, m_settings.maxRedirects);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, m_settings.timeoutSeconds);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION,
                     m_settings.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_NONE);
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    // Without this, the body of a 404 page would be returned as if it were the requested data.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    try {
        curl.perform();
    }
    catch (const TransferError& e) {
        curl_slist_free_all(headers);
        if (sink.tooLarge)
            throw TransferError(QStringLiteral("Die Antwort des Servers ist zu groß."), e.curlCode(),
                                e.responseCode(), e.detail());
        throw;
    }
    curl_slist_free_all(headers);
    return sink.data;
}

bool HttpClient::canConnect(const QString& url, long timeoutSeconds) const
{
    // The handle is created inside the try, so a failure to create it also gives false.
    try {
        CurlEasy curl;
        const QByteArray u = url.toUtf8();
        curl_easy_setopt(curl.get(), CURLOPT_URL, u.constData());
        curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
        // Stops once the connection stands, without sending a request, so the status the server
        // would give for the URL plays no part.
        curl_easy_setopt(curl.get(), CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
        curl.perform();
        return true;
    }
    catch (const TransferError&) {
        return false;
    }
}
