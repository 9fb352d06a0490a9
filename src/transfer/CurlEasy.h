#pragma once

#include <QString>

#include <stdexcept>

typedef void CURL;

// A transfer that failed: the text says what went wrong in words a user can pass on; the code is
// libcurl's (0 when the failure was found by the program itself).
class TransferError : public std::runtime_error {
public:
    TransferError(const QString& message, int curlCode = 0, long responseCode = 0);
    QString message() const { return QString::fromUtf8(what()); }
    int curlCode() const { return m_curlCode; }
    long responseCode() const { return m_responseCode; }
    bool cancelled() const;

private:
    int m_curlCode;
    long m_responseCode;
};

// One libcurl easy handle, freed with the object. libcurl's global set-up runs once per process.
class CurlEasy {
public:
    CurlEasy();
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    CURL* get() const { return m_handle; }
    // Runs the transfer; raises TransferError with libcurl's message and the server's last
    // response code when it fails.
    void perform();
    long responseCode() const;
    // The error buffer's text of the last transfer.
    QString errorText() const;

private:
    CURL* m_handle = nullptr;
    char m_error[256] = {};
};
