/*
 * Keeps the update flags in the settings store as text and turns them into UpdateFlags and back.
 * read() opens the store, takes the two plain flags and lets readRange fill the two ranges;
 * write() goes the same way through writeRange and syncs once at the end. Both directions build
 * their keys from the same prefixes, so a changed key must change in both.
 */
#include "update/UpdateFlags.h"

#include "common/SettingsStore.h"

#include <QSettings>

namespace {
const QString settingsAutoUpdate = QStringLiteral("Settings/AutoUpdate");
const QString updates = QStringLiteral("Updates/");

// A missing key yields an empty text and so counts as false, as does other text such as "yes" or
// "2".
bool boolOf(const QVariant& v)
{
    const QString s = v.toString();
    return s == QLatin1String("1") || s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// Empty both for a missing key and for text that is no whole number, so callers need only one
// fallback.
std::optional<int> intOf(const QSettings& s, const QString& key)
{
    if (!s.contains(key))
        return std::nullopt;
    bool ok = false;
    const int v = s.value(key).toString().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QString text(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

UpdateFlags::Range readRange(const QSettings& s, const QString& name)
{
    UpdateFlags::Range r;
    r.pending = boolOf(s.value(updates + name));
    r.from = intOf(s, updates + QStringLiteral("Von") + name);
    r.to = intOf(s, updates + QStringLiteral("Bis") + name);
    return r;
}

void writeRange(QSettings& s, const QString& name, const UpdateFlags::Range& r)
{
    s.setValue(updates + name, text(r.pending));
    for (const auto& [prefix, value] :
         {std::pair{QStringLiteral("Von"), r.from}, {QStringLiteral("Bis"), r.to}}) {
        // Removing the key, instead of leaving it, keeps an old number from being read back with a
        // later pending flag.
        if (r.pending && value)
            s.setValue(updates + prefix + name, QString::number(*value));
        else
            s.remove(updates + prefix + name);
    }
}
} // namespace

UpdateFlags UpdateFlags::read()
{
    auto s = SettingsStore::open();
    UpdateFlags f;
    f.autoUpdate = boolOf(s->value(settingsAutoUpdate));
    f.programm = boolOf(s->value(updates + QStringLiteral("Programm")));
    f.db = readRange(*s, QStringLiteral("DB"));
    f.templates = readRange(*s, QStringLiteral("Templates"));
    return f;
}

void UpdateFlags::write() const
{
    auto s = SettingsStore::open();
    s->setValue(settingsAutoUpdate, text(autoUpdate));
    s->setValue(updates + QStringLiteral("Programm"), text(programm));
    writeRange(*s, QStringLiteral("DB"), db);
    writeRange(*s, QStringLiteral("Templates"), templates);
    SettingsStore::sync(*s);
}
