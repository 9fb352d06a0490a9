#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// A temporary folder for one test or fixture, removed afterwards.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
