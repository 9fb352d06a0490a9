/*
 * Turns a database error into a German text for the user and shows it; lock conflicts and foreign
 * key errors get fixed texts, everything else the error's own message and number for the support.
 */
#include "data/DbErrorHandler.h"

#include "common/CommonRoutines.h"

const QString DbErrorHandler::LockMessage = QStringLiteral(
    "Dieser Datensatz ist in einem anderen Fenster||oder von einem anderen Anweder in Bearbeitung.");
const QString DbErrorHandler::ReferenceMessage = QStringLiteral(
    "Auf diesen Datensatz wird in einem anderen Datensatz verwiesen.||Sie können daher nicht löschen.");

QString DbErrorHandler::Message(const FbError& E, bool blEdit)
{
    // blEdit matters only here: a lock met while editing is told as a lock, otherwise as a
    // reference that prevents deleting.
    if (E.isLockConflict())
        return blEdit ? LockMessage : ReferenceMessage;
    if (E.hasCode(FbError::ForeignKey))
        return ReferenceMessage;
    return QStringLiteral(
               "Es ist ein Fehler aufgetreten. Sollten Sie den Fehler öfter||erhalten, wenden Sie sich "
               "bitte an den Support.||||Bitte melden Sie diesen Fehler:||") +
           E.message() + QStringLiteral("||Fehler-Nr.: ") + QString::number(E.errorNumber());
}

void DbErrorHandler::FBFehlerBehandlung(const FbError& E, bool blEdit)
{
    try {
        ShowError(Message(E, blEdit));
    }
    catch (...) {
        // Called from error paths of every window: a failing message box must not add a second error.
    }
}
