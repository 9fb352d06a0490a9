#pragma once

#include "app/VersionBookkeeping.h"

#include <QDialog>

class QLabel;

// The about window. Its creation does the version bookkeeping the update check and the main
// window read.
class TfrmInfo : public QDialog {
    Q_OBJECT
public:
    TfrmInfo(const QString& fileVersion, int dbVersion, QWidget* parent = nullptr);

    QString Version() const { return m_versions.Version; }
    int DBVersion() const { return m_versions.DBVersion; }
    int TemplateVersion() const { return m_versions.TemplateVersion; }
    bool ErstStart() const { return m_versions.ErstStart; }
    bool AutoUpdate() const { return m_versions.AutoUpdate; }
    // After a reconnect the update scripts may have raised the database version.
    void setDBVersion(int version);

    QLabel* lblVersion;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    VersionBookkeeping m_versions;
};
