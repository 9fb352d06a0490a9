/*
 * Turns a demo script into the database's next update: it reads the current version, writes the
 * script under the following number into an Updates folder and lets the schema updater work
 * through that folder. Whether it succeeded is judged by the version the updater ends on.
 */
#include "DemoBaseData.h"

#include "common/MessageUi.h"
#include "data/Connection.h"
#include "data/FbSchemaUpdateDatabase.h"
#include "data/SchemaUpdate.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

int LoadDemoBaseData(Connection& on, const QString& folder)
{
    Transaction script(on);
    Transaction exec(on);
    FbSchemaUpdateDatabase target(script, exec);
    const int next = target.readVersion() + 1;
    QFile source(QStringLiteral(NUVIK_DEMO_BASEDATA));
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error("demo base data not found");
    QList<QByteArray> lines = source.readAll().split('\n');
    // The second line carries the version; at version 41 both it and the file name get 42.
    lines[1] = QByteArray::number(next);
    const QString updates = folder + QStringLiteral("/Updates/");
    QDir().mkpath(updates);
    QFile out(updates + QStringLiteral("nuvik%1.upd").arg(next));
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("update folder not writable");
    out.write(lines.join('\n'));
    // Closed first, so that buffered bytes are on disk when the updater reads them.
    out.close();
    ScriptedMessageUi yes([](const MessageRequest&) { return mrYes; });
    SchemaUpdateProgress progress;
    SchemaUpdate update(target, progress, updates);
    update.run();
    if (update.version() != next)
        throw std::runtime_error("demo base data not applied");
    return static_cast<int>(yes.asked.size());
}
