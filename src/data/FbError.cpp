/*
 * Turns a Firebird status vector into an FbError and sorts errors into lock conflicts and lost
 * connections. Both tests search the whole code list that fromStatus collected.
 */
#include "data/FbError.h"

#include "data/FbApi.h"

#include <ibase.h>
#include <iberror.h>

#include <array>

// The base class is built first, so it copies the message text before m_message takes the string
// over.
FbError::FbError(QList<long> codes, int sqlCode, QString sqlState, QString message)
    : std::runtime_error(message.toStdString()), m_codes(std::move(codes)), m_sqlCode(sqlCode),
      m_sqlState(std::move(sqlState)), m_message(std::move(message))
{
}

FbError FbError::fromStatus(Firebird::IStatus* status)
{
    const ISC_STATUS* vector = status->getErrors();
    QList<long> codes;
    // Walk the argument list: each entry is a kind followed by one value, a counted string by two.
    for (const ISC_STATUS* p = vector; p && *p != isc_arg_end;) {
        const ISC_STATUS kind = *p;
        // Only GDS entries carry an error code. From {isc_arg_gds, 335544336, isc_arg_number, 5,
        // isc_arg_end} the list gets 335544336 alone; the 5 is skipped as an argument.
        if (kind == isc_arg_gds)
            codes.append(static_cast<long>(p[1]));
        p += (kind == isc_arg_cstring) ? 3 : 2;
    }

    // Zero-filled and passed one byte short, so the text stays terminated even when a long message
    // is cut.
    std::array<char, 4096> text{};
    fb::util()->formatStatus(text.data(), static_cast<unsigned>(text.size() - 1), status);
    QString message = QString::fromUtf8(text.data()).trimmed();
    std::array<char, 8> state{};
    fb_sqlstate(state.data(), vector);
    const int sqlCode = static_cast<int>(isc_sqlcode(vector));
    return FbError(std::move(codes), sqlCode, QString::fromLatin1(state.data()), std::move(message));
}

bool FbError::isLockConflict() const
{
    return hasCode(LockConflict) || hasCode(Deadlock) || hasCode(UpdateConflict) ||
           hasCode(ConcurrentTransaction);
}

bool FbError::isConnectionLost() const
{
    static constexpr long lost[] = {
        isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
        isc_att_shutdown,  isc_conn_lost,    isc_shutdown};
    for (long code : lost)
        if (hasCode(code))
            return true;
    return false;
}
