#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class UpdateListError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The update server's list, one item per line (counted from 1): lines 1 to 3 the FTP host, user
// and password (encrypted), line 4 a folder name, lines 5 to 7 the newest program, database and
// template versions. Lines are trimmed, so a list written on another system reads the same.
class UpdateList {
public:
    static UpdateList parse(const QByteArray& text);

    int count() const { return int(m_lines.size()); }
    // Line n (from 1); empty when the list is shorter.
    QString line(int n) const { return m_lines.value(n - 1); }

    // The main program's part. Raises UpdateListError when the list has fewer than five lines or
    // line 6 or 7 is neither empty nor a whole number.
    struct Versions {
        QString program;
        std::optional<int> database;
        std::optional<int> templates;
    };
    Versions newestVersions() const;

private:
    QStringList m_lines;
};
