#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The print order of the horse and lunger lists: the order the grid shows, as the statement of
// the print query. Only columns of the table go into the statement; a field name the grid
// hands over that is no such column (a stored layout from elsewhere) is left out.
namespace StammdatenDruck {

extern const QStringList PferdeSpalten;
extern const QStringList LongenfuehrerSpalten;

// "select * from pferde order by VEREIN DESC, NAME" for the sorted fields in sort order (true:
// descending); without a known sorted field "select * from PFERDE".
QString DruckSql(const QString& table, const QStringList& knownColumns,
                 const QList<QPair<QString, bool>>& sortedFields);

} // namespace StammdatenDruck
