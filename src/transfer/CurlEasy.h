#pragma once

#include <QString>

#include <stdexcept>

typedef void CURL;

// A transfer that failed, told in German: what was being done (with the file, server or address
// it concerned), why it failed, and libcurl's own words kept as the detail for the support. The
// code is libcurl's (0 when the failure was found by the program itself).
//
//     catch (const TransferError& e) {
//         throw e.within(QStringLiteral("Die Liste der Updates konnte nicht von %1 geladen
//         werden").arg(url));
//     }
//     ShowError(e.message());   // "...geladen werden: Der Server ist nicht erreichbar.||Details: ..."
class TransferError : public std::runtime_error {
public:
    TransferError(const QString& reason, int curlCode = 0, long responseCode = 0, const QString& detail = {});

    // What the user reads: "what: reason", the detail on a line of its own ("||" is a line break
    // of the message boxes).
    QString message() const;
    // The same on one line, for lists: "what: reason (Details: ...)".
    QString line() const;
    QString reason() const { return m_reason; }
    QString detail() const { return m_detail; }
    // The same failure, said of what was being done.
    TransferError within(const QString& what) const;

    int curlCode() const { return m_curlCode; }
    long responseCode() const { return m_responseCode; }
    bool cancelled() const;

    // Why a transfer failed, in German, from libcurl's code and the server's last answer.
    static QString reasonOf(int curlCode, long responseCode);

private:
    QString headline() const;

    QString m_what;
    QString m_reason;
    QString m_detail;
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
    // Runs the transfer; raises TransferError with the German reason, the server's last response
    // code and libcurl's message as the detail when it fails.
    void perform();
    long responseCode() const;
    // The error buffer's text of the last transfer.
    QString errorText() const;

private:
    CURL* m_handle = nullptr;
    char m_error[256] = {};
};
