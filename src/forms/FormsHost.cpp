#include "FormsHost.h"

#include "CommonRoutines.h"

namespace {
FormsHost defaultHost;
FormsHost* installed = nullptr;

const QString msgLocked = QStringLiteral("Dieser Datensatz ist in einem anderen Fenster||oder von einem anderen "
                                         "Anweder in Bearbeitung.");
const QString msgReferenced = QStringLiteral("Auf diesen Datensatz wird in einem anderen Datensatz verwiesen.||Sie "
                                             "können daher nicht löschen.");
const QString msgOther = QStringLiteral("Es ist ein Fehler aufgetreten. Sollten Sie den Fehler öfter||erhalten, "
                                        "wenden Sie sich bitte an den Support.||||Bitte melden Sie diesen Fehler:||");
} // namespace

FormsHost& FormsHost::current()
{
    return installed ? *installed : defaultHost;
}

FormsHost* FormsHost::install(FormsHost* host)
{
    FormsHost* previous = installed;
    installed = host;
    return previous;
}

QString DatabaseErrorText(const DatabaseError& e, bool blEdit)
{
    if (e.isLockConflict())
        return blEdit ? msgLocked : msgReferenced;
    if (e.isForeignKeyViolation())
        return msgReferenced;
    return msgOther + e.message() + QStringLiteral("||Fehler-Nr.: ") + QString::number(e.errorNumber());
}

void FormsHost::FBFehlerBehandlung(const DatabaseError& e, bool blEdit)
{
    ShowError(DatabaseErrorText(e, blEdit));
}
