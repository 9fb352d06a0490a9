/*
 * Reads a whole NeOn test file as raw bytes, and throws if it cannot be opened.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <stdexcept>

// A hand-written NeOn file of tests/administration/neon.
inline QByteArray neonFixture(const char* name)
{
    QFile f(QStringLiteral(NEON_FIXTURES "/%1").arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture missing");
    return f.readAll();
}
