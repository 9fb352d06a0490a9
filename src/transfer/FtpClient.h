#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// The FTP account the update list names. host may carry a port ("host:2121").
struct FtpAccount {
    QString host;
    QString user;
    QString password;
};

// Downloads from an FTP server in passive mode, binary. Every call logs in on its own
// connection; errors raise TransferError.
class FtpClient {
public:
    // Called with the bytes received so far; returning false cancels the transfer.
    using Progress = std::function<bool(qint64 received)>;

    explicit FtpClient(FtpAccount account) : m_account(std::move(account)) {}

    long connectTimeoutSeconds = 30;
    // A transfer that moves fewer than 1 byte a second for this long is given up.
    long stallSeconds = 60;

    // The size the server reports for the file; -1 when it reports none.
    qint64 size(const QString& file) const;
    // Writes the file into target (created or overwritten).
    void download(const QString& file, const QString& target, const Progress& progress) const;
    // A small file into memory, at most maxBytes.
    QByteArray fetch(const QString& file, qint64 maxBytes) const;

    QString urlOf(const QString& file) const;

private:
    void prepare(void* curl, const QByteArray& url) const;
    FtpAccount m_account;
};
