/*
 * Owns libcurl's easy handle and turns its result codes into exceptions with German text. The
 * caller sets options through get(), then perform() runs the transfer and, on a result other than
 * CURLE_OK, throws a TransferError whose reason comes from reasonOf(). Code further up can put its
 * own context in front with within(). message() and line() join the same parts and differ only in
 * how the detail is attached.
 */
#include "transfer/CurlEasy.h"

#include <curl/curl.h>

#include <mutex>

// The text of what() is fixed here from reason and detail. Context given later by within()
// therefore shows in message() and line(), but not in what().
TransferError::TransferError(const QString& reason, int curlCode, long responseCode, const QString& detail)
    : std::runtime_error(
          (detail.isEmpty() ? reason : reason + QStringLiteral(" (") + detail + QLatin1Char(')'))
              .toStdString()),
      m_reason(reason), m_detail(detail), m_curlCode(curlCode), m_responseCode(responseCode)
{
}

QString TransferError::headline() const
{
    return m_what.isEmpty() ? m_reason : m_what + QStringLiteral(": ") + m_reason;
}

// With the context "W", the reason "R" and the detail "D" this gives "W: R||Details: D"; without a
// context it starts at "R".
QString TransferError::message() const
{
    return m_detail.isEmpty() ? headline() : headline() + QStringLiteral("||Details: ") + m_detail;
}

QString TransferError::line() const
{
    return m_detail.isEmpty() ? headline()
                              : headline() + QStringLiteral(" (Details: ") + m_detail + QLatin1Char(')');
}

// Builds a new error and leaves this one unchanged. The old context is not passed on, so a second
// call replaces it instead of nesting.
TransferError TransferError::within(const QString& what) const
{
    TransferError e(m_reason, m_curlCode, m_responseCode, m_detail);
    e.m_what = what;
    return e;
}

// libcurl reports this code when a callback asks it to stop, as a progress callback does by
// returning non-zero.
bool TransferError::cancelled() const
{
    return m_curlCode == CURLE_ABORTED_BY_CALLBACK;
}

QString TransferError::reasonOf(int curlCode, long responseCode)
{
    switch (curlCode) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return QStringLiteral("Die Adresse des Servers ist ungültig.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Den Namen des Servers kennt das Netzwerk nicht.");
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Der Server ist nicht erreichbar.");
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("Der Server antwortet nicht rechtzeitig.");
    case CURLE_HTTP_RETURNED_ERROR:
        // 404 and 410 both mean that the file is missing; another status, such as 503, gets the
        // general text with its number.
        if (responseCode == 404 || responseCode == 410)
            return QStringLiteral("Die Datei gibt es auf dem Server nicht (Fehler %1).").arg(responseCode);
        return QStringLiteral("Der Server meldet den Fehler %1.").arg(responseCode);
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("Die Datei gibt es auf dem Server nicht.");
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("Der Server verweigert den Zugriff.");
    case CURLE_LOGIN_DENIED:
    case CURLE_AUTH_ERROR:
        return QStringLiteral("Der Server lehnt die Anmeldung ab.");
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("Der Server bietet keine verschlüsselte Verbindung an.");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return QStringLiteral("Die verschlüsselte Verbindung kam nicht zustande (Zertifikat des Servers).");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("Der Server leitet zu oft weiter.");
    case CURLE_GOT_NOTHING:
        return QStringLiteral("Der Server hat keine Antwort geschickt.");
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Die Übertragung wurde abgebrochen.");
    case CURLE_WRITE_ERROR:
        return QStringLiteral("Die empfangenen Daten konnten nicht gespeichert werden.");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        // A mail server refuses a sender or recipient this way, with its answer code.
        if (responseCode >= 400)
            return QStringLiteral("Der Server lehnt ab (Antwort %1).").arg(responseCode);
        // Reached with a response code below 400, which includes 0 when the server sent none.
        return QStringLiteral("Die Verbindung zum Server ist abgebrochen.");
    default:
        return QStringLiteral("Die Übertragung ist fehlgeschlagen.");
    }
}

namespace {
void globalInit()
{
    static std::once_flag once;
    // Handles may be created on several threads at once; call_once makes the others wait until the
    // set-up has finished.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

CurlEasy::CurlEasy()
{
    globalInit();
    m_handle = curl_easy_init();
    if (!m_handle)
        throw TransferError(QStringLiteral("Die Übertragung konnte nicht vorbereitet werden."));
    // libcurl keeps this pointer and writes to it during transfers, so the buffer must live as
    // long as the handle and hold at least CURL_ERROR_SIZE (256) bytes.
    curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_error);
    // Transfers run on worker threads; signals must not interrupt name look-ups there.
    curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L);
}

CurlEasy::~CurlEasy()
{
    curl_easy_cleanup(m_handle);
}

void CurlEasy::perform()
{
    // libcurl does not fill the buffer for every error. Clearing it keeps the text of an earlier
    // transfer on this handle out of the new error; if it stays empty, curl_easy_strerror supplies
    // the detail.
    m_error[0] = '\0';
    const CURLcode rc = curl_easy_perform(m_handle);
    if (rc != CURLE_OK)
        throw TransferError(TransferError::reasonOf(rc, responseCode()), rc, responseCode(),
                            errorText().isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : errorText());
}

long CurlEasy::responseCode() const
{
    long code = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

QString CurlEasy::errorText() const
{
    return QString::fromUtf8(m_error);
}
