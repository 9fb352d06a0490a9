/*
 * Copies registered properties between live controls and the settings. add() builds the list that
 * store() and restore() walk, so controls are registered and the storage name set before either
 * runs. Both form the same key and value name, which is how a stored value is found again.
 */
#include "forms/PropertyStore.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"

#include <QObject>
#include <QVariant>

QString PropertyStore::key() const
{
    return RegistryKey(m_storageName);
}

QString PropertyStore::valueName(const QObject* object, const char* property)
{
    return object->objectName() + QLatin1Char('.') + QString::fromLatin1(property);
}

void PropertyStore::add(QObject* object, const char* property)
{
    m_entries.append({object, QByteArray(property)});
}

void PropertyStore::store() const
{
    for (const Entry& e : m_entries) {
        if (e.object)
            SettingsStore::setValue(key(), valueName(e.object, e.property.constData()),
                                    e.object->property(e.property.constData()));
    }
}

void PropertyStore::restore() const
{
    for (const Entry& e : m_entries) {
        // The QPointer turns null once the control is destroyed, so its entry is skipped.
        if (!e.object)
            continue;
        const QString name = valueName(e.object, e.property.constData());
        if (!SettingsStore::contains(key(), name))
            continue;
        QVariant v = SettingsStore::value(key(), name);
        const QVariant current = e.object->property(e.property.constData());
        // The INI file gives text back for most types; convert to what the property holds.
        if (current.isValid() && v.metaType() != current.metaType()) {
            // QVariant would turn a text such as "no" into true; here only "1" and "true" count.
            if (current.typeId() == QMetaType::Bool)
                v = v.toString() == QLatin1String("1") ||
                    v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            else
                v.convert(current.metaType());
        }
        e.object->setProperty(e.property.constData(), v);
    }
}
