/*
 * Splits the server's list into trimmed lines and reads the version numbers from them. parse()
 * accepts any text; newestVersions() is the strict part and throws.
 */
#include "update/UpdateList.h"

UpdateList UpdateList::parse(const QByteArray& text)
{
    UpdateList list;
    QString all = QString::fromUtf8(text);
    // Pairs go first: replacing single "\r" before them would turn "a\r\nb" into three lines.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    list.m_lines = all.split(QLatin1Char('\n'));
    // A final line break does not start another line.
    if (!list.m_lines.isEmpty() && list.m_lines.last().isEmpty())
        list.m_lines.removeLast();
    for (QString& l : list.m_lines)
        l = l.trimmed();
    return list;
}

namespace {
std::optional<int> versionLine(const QString& text, int n)
{
    // An empty or absent line means no version is named, which is no error.
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok)
        throw UpdateListError("line " + std::to_string(n) + " of the update list is no whole number");
    return v;
}
} // namespace

UpdateList::Versions UpdateList::newestVersions() const
{
    if (count() < 5)
        throw UpdateListError("the update list has fewer than five lines");
    Versions v;
    v.program = line(5);
    v.database = versionLine(line(6), 6);
    v.templates = versionLine(line(7), 7);
    return v;
}
