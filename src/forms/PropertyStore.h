#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QObject;

// Keeps chosen properties of a window's controls in the settings, under the window's key
// (the storage name, a registry path such as RegistryPath("TfrmPferde")). Each value is named
// by the control's object name and the property: "chbErsatzpferde.checked", "frmPferde.size".
class PropertyStore {
public:
    void setStorageName(const QString& registryPath) { m_storageName = registryPath; }
    QString storageName() const { return m_storageName; }
    // The settings-store key of the storage name.
    QString key() const;

    void add(QObject* object, const char* property);
    void store() const;
    void restore() const;

    static QString valueName(const QObject* object, const char* property);

private:
    struct Entry {
        QPointer<QObject> object;
        QByteArray property;
    };
    QString m_storageName;
    QList<Entry> m_entries;
};
