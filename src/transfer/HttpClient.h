#pragma once

#include <QByteArray>
#include <QString>

// How a program asks the update server over HTTP.
struct HttpSettings {
    QString userAgent;
    QString accept = QStringLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*");
    bool http10 = true;
    long maxRedirects = 5; // location changes followed; one more is an error
    long timeoutSeconds = 30;
    qint64 maxBytes = 1 << 20; // a reply above this is refused, so a wrong server cannot fill memory
};

// A GET over HTTP or HTTPS (no other scheme, not even behind a redirect). An error status of the
// server, too many redirects, the time-out and a reply above the limit raise TransferError.
class HttpClient {
public:
    explicit HttpClient(HttpSettings settings) : m_settings(std::move(settings)) {}

    QByteArray get(const QString& url) const;
    // True when a connection to the URL's host and port can be made.
    bool canConnect(const QString& url, long timeoutSeconds) const;

private:
    HttpSettings m_settings;
};
