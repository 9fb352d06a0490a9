#include "CurlEasy.h"

#include <curl/curl.h>

#include <mutex>

TransferError::TransferError(const QString& message, int curlCode, long responseCode)
    : std::runtime_error(message.toStdString()), m_curlCode(curlCode), m_responseCode(responseCode)
{
}

bool TransferError::cancelled() const
{
    return m_curlCode == CURLE_ABORTED_BY_CALLBACK;
}

namespace {
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
} // namespace

CurlEasy::CurlEasy()
{
    globalInit();
    m_handle = curl_easy_init();
    if (!m_handle)
        throw TransferError(QStringLiteral("Die Übertragung konnte nicht vorbereitet werden."));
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
    m_error[0] = '\0';
    const CURLcode rc = curl_easy_perform(m_handle);
    if (rc != CURLE_OK)
        throw TransferError(errorText().isEmpty() ? QString::fromUtf8(curl_easy_strerror(rc)) : errorText(),
                            rc, responseCode());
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
