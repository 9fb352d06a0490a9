/*
 * Keeps the message as what() text and as QString, and counts four codes as lock conflicts.
 */
#include "QuerySource.h"

DatabaseError::DatabaseError(QList<qint64> codes, int sqlCode, const QString& message)
    : std::runtime_error(message.toStdString()), m_codes(std::move(codes)), m_sqlCode(sqlCode), m_message(message)
{
}

bool DatabaseError::isLockConflict() const
{
    return has(LockConflict) || has(UpdateConflict) || has(DeadlockUpdate) || has(RecordLockedNoWait);
}
