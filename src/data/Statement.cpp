/*
 * Runs SQL with named parameters on Firebird and turns the results into Value objects. A Statement
 * forwards to a StatementState, which prepares the SQL when first needed, builds an input message
 * from the bound values, and then opens a cursor for a select or executes anything else at once.
 * next() steps through the result, and field() reads the one current row. The native handles
 * belong to one attachment, so its generation number is compared before they are used again or
 * closed. With Keep, the destructor hands the prepared statement to the connection for the next
 * Statement with the same SQL.
 */
#include "data/Statement.h"

#include "data/DataCore.h"
#include "data/NamedParams.h"

#include <ibase.h>

#include <QHash>

#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace detail {

// State behind one Statement. names, index and values describe the same slots, one per distinct
// parameter, and bound values survive repeated executes. stmt, outMeta and cursor may be used only
// while generation equals the connection's.
struct StatementState {
    // Shared, so the transaction core, and the way to the connection through it, still exists when
    // the destructor closes handles.
    std::shared_ptr<TransactionCore> tx;
    QString sql;
    ParsedSql parsed;
    QStringList names;               // distinct parameter names, upper-case
    QHash<QString, qsizetype> index; // position of each name in names
    QList<Value> values;             // one per name
    // For "A = :X or B = :Y or C = :X" names holds X and Y and valueOf is 0, 1, 0, so binding X
    // once fills the first and the third marker.
    std::vector<qsizetype> valueOf;  // the value of each "?" in order, as an index into values
    bool keep = false;

    // The input message of the last execute, made again only when the values' types or text
    // lengths change.
    Firebird::IMessageMetadata* inMeta = nullptr;
    std::vector<quint64> inShape;

    Firebird::IStatement* stmt = nullptr;
    // The connection's generation in which stmt was prepared. A different number there means the
    // attachment was replaced and the handles here are dead.
    quint64 generation = 0;
    unsigned type = 0;
    Firebird::IMessageMetadata* outMeta = nullptr;
    std::vector<unsigned char> outBuf;
    QStringList aliases;
    QStringList fieldNames;
    QList<ColumnInfo> columns;
    Firebird::IResultSet* cursor = nullptr;
    // Set when execute itself delivered a row, as INSERT ... RETURNING does. next() then reports
    // that row once without a cursor.
    bool rowPending = false;
    QList<Value> row;
    qint64 affected = 0;
    bool affectedKnown = true; // asked of the server only when someone wants it

    // The order matters: stale handles are forgotten before anything touches them, and the cursor
    // is closed before the statement is given away, so a kept statement never carries an open
    // cursor. After giveBack, freeStatement finds stmt and outMeta empty and releases just the
    // input metadata.
    ~StatementState()
    {
        dropStale();
        closeCursor();
        if (keep && stmt)
            giveBack();
        freeStatement();
    }

    // Hands the prepared statement to the connection for the next Statement of this SQL.
    void giveBack() noexcept
    {
        std::vector<KeptStatement>& kept = conn().kept;
        // New entries go to the back, so the front one has been waiting longest and makes room
        // when the list is full.
        if (kept.size() >= ConnectionCore::MaxKept) {
            ConnectionCore::freeKept(kept.front());
            kept.erase(kept.begin());
        }
        KeptStatement k;
        k.sql = parsed.sql;
        // Ownership moves to the list. Leaving null behind keeps freeStatement from freeing a
        // handle that another Statement may take later.
        k.stmt = std::exchange(stmt, nullptr);
        k.type = type;
        k.outMeta = std::exchange(outMeta, nullptr);
        k.aliases = std::move(aliases);
        k.fieldNames = std::move(fieldNames);
        k.columns = std::move(columns);
        kept.push_back(std::move(k));
    }

    // Takes a kept statement of this SQL, if the connection has one.
    bool takeKept()
    {
        std::vector<KeptStatement>& kept = conn().kept;
        // Searches from the newest entry back. The text compared is the parsed SQL, not the text
        // the caller passed in.
        for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
            if (it->sql != parsed.sql)
                continue;
            stmt = it->stmt;
            type = it->type;
            outMeta = it->outMeta;
            aliases = std::move(it->aliases);
            fieldNames = std::move(it->fieldNames);
            columns = std::move(it->columns);
            // The base of a reverse iterator lies one element past the one it refers to, so the
            // iterator is advanced first to erase the entry just taken. Erasing it makes this
            // object the sole owner of the handles.
            kept.erase(std::next(it).base());
            generation = conn().generation;
            fb::Status st;
            // The row buffer is not kept with the statement, so it is made again at the size of
            // the output message.
            outBuf.assign(outMeta->getMessageLength(&st), 0);
            return true;
        }
        return false;
    }

    // Asks the server for the count of the last execute, at most once. Statements whose count
    // nobody reads are spared the request.
    void fetchAffected()
    {
        if (affectedKnown)
            return;
        // Set before the request, so a failing one is not repeated by the next call.
        affectedKnown = true;
        // After a reconnect the old statement can no longer be asked, and affected keeps the 0
        // that execute gave it.
        if (!stmt || generation != conn().generation)
            return;
        conn().guard([&] {
            fb::Status st;
            affected = static_cast<qint64>(stmt->getAffectedRecords(&st));
        });
    }

    ConnectionCore& conn() const { return *tx->connection; }

    // Ends the current result but keeps the prepared statement for another execute. A row not yet
    // fetched through next() is dropped, while row keeps its last contents.
    void closeCursor() noexcept
    {
        dropStale();
        closeQuietly(cursor, [](Firebird::IResultSet* c, fb::Status* st) { c->close(st); });
        rowPending = false;
    }

    // The input metadata goes too, because it was derived from this statement's parameter
    // description.
    void freeStatement() noexcept
    {
        dropInput();
        if (outMeta) {
            outMeta->release();
            outMeta = nullptr;
        }
        closeQuietly(stmt, [](Firebird::IStatement* s, fb::Status* st) { s->free(st); });
    }

    // Handles of an attachment that is gone were destroyed with it by the client: forget them.
    void dropInput() noexcept
    {
        if (inMeta) {
            inMeta->release();
            inMeta = nullptr;
        }
        inShape.clear();
    }

    // Runs before handles are used or closed. The pointers are just cleared, since calling into
    // them after the attachment has gone would touch destroyed objects. A new object with
    // generation 0 passes through here harmlessly, as its handles are null anyway.
    void dropStale() noexcept
    {
        if (generation == conn().generation)
            return;
        dropInput();
        cursor = nullptr;
        stmt = nullptr;
        outMeta = nullptr;
        rowPending = false;
    }

    // Leaves stmt ready for the current attachment and does nothing if it already is. The sources
    // are tried in order: the handle held here, a kept one when Keep was asked for, then the
    // server.
    void prepare(Firebird::ITransaction* tra)
    {
        dropStale();
        if (stmt)
            return;
        closeCursor();
        freeStatement();
        if (keep && takeKept())
            return;
        Firebird::IAttachment* att = conn().require();
        fb::Status st;
        const QByteArray text = parsed.sql.toUtf8();
        // Prefetching brings the type and the column descriptions along with the prepare, so the
        // metadata calls below need no further round trips.
        stmt = att->prepare(&st, tra, 0, text.constData(), SQL_DIALECT_V6,
                            Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        generation = conn().generation;
        type = stmt->getType(&st);
        outMeta = stmt->getOutputMetadata(&st);
        outBuf.assign(outMeta->getMessageLength(&st), 0);
        aliases.clear();
        fieldNames.clear();
        columns.clear();
        const unsigned count = outMeta->getCount(&st);
        for (unsigned i = 0; i < count; ++i) {
            // Upper-case copies serve the lookup by name, while ColumnInfo keeps the spelling the
            // server reports.
            aliases << QString::fromUtf8(outMeta->getAlias(&st, i)).toUpper();
            fieldNames << QString::fromUtf8(outMeta->getField(&st, i)).toUpper();
            ColumnInfo c;
            c.alias = QString::fromUtf8(outMeta->getAlias(&st, i));
            c.field = QString::fromUtf8(outMeta->getField(&st, i));
            c.relation = QString::fromUtf8(outMeta->getRelation(&st, i));
            c.length = static_cast<int>(outMeta->getLength(&st, i));
            c.scale = outMeta->getScale(&st, i);
            c.nullable = outMeta->isNullable(&st, i);
            // The lowest bit of a Firebird type code marks a nullable column. It is masked off so
            // that 497 and 496 are both seen as SQL_LONG.
            c.type = readType(outMeta->getType(&st, i) & ~1u, c.scale, outMeta->getSubType(&st, i),
                              outMeta->getCharSet(&st, i));
            columns << c;
        }
    }

    // The Value type a column of this SQL type is read as (see decodeRow).
    static Value::Type readType(unsigned sqlType, int scale, int subType, unsigned charSet)
    {
        switch (sqlType) {
        case SQL_TEXT:
        case SQL_VARYING:
            // Character set 1 is OCTETS, raw bytes that must not be decoded as text.
            return charSet == 1 ? Value::Type::Bytes : Value::Type::Text;
        case SQL_SHORT:
        case SQL_LONG:
            // A negative scale marks a NUMERIC or DECIMAL stored as an integer, so a SQL_LONG with
            // scale -2 is read as Numeric and not as Int32.
            return scale < 0 ? Value::Type::Numeric : Value::Type::Int32;
        case SQL_INT64:
            return scale < 0 ? Value::Type::Numeric : Value::Type::Int64;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            return Value::Type::Double;
        case SQL_BOOLEAN:
            return Value::Type::Bool;
        case SQL_TYPE_DATE:
            return Value::Type::Date;
        case SQL_TYPE_TIME:
            return Value::Type::Time;
        case SQL_TIMESTAMP:
            return Value::Type::Timestamp;
        case SQL_BLOB:
            return subType == 1 ? Value::Type::TextBlob : Value::Type::Bytes;
        default:
            return Value::Type::Null;
        }
    }

    // Stores data as a new blob and returns the id that goes into the input message. The blob is
    // created in tra, which must be the transaction that then runs the statement. Empty data gives
    // an empty blob, not NULL.
    ISC_QUAD writeBlob(Firebird::ITransaction* tra, const QByteArray& data, bool text)
    {
        fb::Status st;
        // The client of this Firebird version has no builder for blob parameters; the block is short.
        const auto subType = static_cast<unsigned char>(text ? 1 : 0);
        // After the version byte come groups of tag, length and value. Source and target are
        // equal, so the server stores the bytes without converting them.
        std::vector<unsigned char> bpb{
            isc_bpb_version1, isc_bpb_source_type, 1, subType, isc_bpb_target_type, 1, subType};
        if (text) {
            const unsigned char utf8 = 4;
            bpb.insert(bpb.end(), {isc_bpb_source_interp, 1, utf8, isc_bpb_target_interp, 1, utf8});
        }
        ISC_QUAD id{};
        Firebird::IBlob* blob =
            conn().require()->createBlob(&st, tra, &id, static_cast<unsigned>(bpb.size()), bpb.data());
        try {
            constexpr qsizetype chunk = 32 * 1024;
            // A segment length has to fit in 16 bits, hence the pieces: 70000 bytes are written as
            // 32768, 32768 and 4464.
            for (qsizetype pos = 0; pos < data.size(); pos += chunk) {
                const qsizetype len = qMin(chunk, data.size() - pos);
                blob->putSegment(&st, static_cast<unsigned>(len), data.constData() + pos);
            }
            blob->close(&st);
        }
        catch (...) {
            // Cancelling discards the half-written blob, where closing would keep it.
            closeQuietly(blob, [](Firebird::IBlob* b, fb::Status* s) { b->cancel(s); });
            throw;
        }
        return id;
    }

    // Reads the whole blob into memory. A segment longer than the buffer arrives in several parts,
    // which are simply appended until the server reports no more data.
    QByteArray readBlob(Firebird::ITransaction* tra, ISC_QUAD id)
    {
        fb::Status st;
        Firebird::IBlob* blob = conn().require()->openBlob(&st, tra, &id, 0, nullptr);
        QByteArray data;
        try {
            std::vector<char> buf(32 * 1024);
            for (;;) {
                unsigned len = 0;
                const int rc = blob->getSegment(&st, static_cast<unsigned>(buf.size()), buf.data(), &len);
                if (rc == Firebird::IStatus::RESULT_NO_DATA)
                    break;
                data.append(buf.data(), len);
            }
            blob->close(&st);
        }
        catch (...) {
            closeQuietly(blob, [](Firebird::IBlob* b, fb::Status* s) { b->close(s); });
            throw;
        }
        return data;
    }

    // Builds the input message: each parameter gets the type of its value, so the server does the
    // conversion to the column's type (a NULL keeps the type the server described).
    Firebird::IMessageMetadata* buildInput(const std::vector<QByteArray>& texts)
    {
        fb::Status st;
        std::unique_ptr<Firebird::IMessageMetadata, fb::Releaser<Firebird::IMessageMetadata>> described(
            stmt->getInputMetadata(&st));
        const unsigned count = described->getCount(&st);
        // The server counts markers, and so does parsed.names, where a repeated name appears
        // again. The check also keeps valueOf[i] within range in the loop below.
        if (count != static_cast<unsigned>(parsed.names.size()))
            raise(
                QStringLiteral("statement has %1 parameters, %2 named").arg(count).arg(parsed.names.size()));
        std::unique_ptr<Firebird::IMetadataBuilder, fb::Releaser<Firebird::IMetadataBuilder>> builder(
            described->getBuilder(&st));
        for (unsigned i = 0; i < count; ++i) {
            const Value& v = values[valueOf[i]];
            const unsigned describedType = described->getType(&st, i) & ~1u;
            auto set = [&](unsigned t, unsigned length, int scale = 0) {
                // Setting the lowest bit declares the parameter nullable, so the message has a
                // null indicator for it.
                builder->setType(&st, i, t | 1);
                builder->setLength(&st, i, length);
                builder->setScale(&st, i, scale);
            };
            switch (v.type()) {
            case Value::Type::Null:
                builder->setType(&st, i, describedType | 1);
                break;
            case Value::Type::Bool:
                set(SQL_BOOLEAN, 1);
                break;
            case Value::Type::Int32:
                set(SQL_LONG, 4);
                break;
            case Value::Type::Int64:
                set(SQL_INT64, 8);
                break;
            // The unscaled integer is sent with its scale: 12.50 travels as 1250 with scale -2 and
            // loses no digits to a double.
            case Value::Type::Numeric:
                set(SQL_INT64, 8, v.toNumeric().scale);
                break;
            case Value::Type::Double:
                set(SQL_DOUBLE, 8);
                break;
            case Value::Type::Date:
                set(SQL_TYPE_DATE, 4);
                break;
            case Value::Type::Time:
                set(SQL_TYPE_TIME, 4);
                break;
            case Value::Type::Timestamp:
                set(SQL_TIMESTAMP, 8);
                break;
            case Value::Type::Text:
            case Value::Type::TextBlob:
            case Value::Type::Bytes: {
                const bool bytes = v.type() == Value::Type::Bytes;
                // Long text cannot travel as VARCHAR, so anything above 32000 bytes becomes a blob
                // whatever the column is; exactly 32000 bytes still goes as VARCHAR. The size
                // counts UTF-8 bytes, not characters.
                const bool asBlob =
                    v.type() == Value::Type::TextBlob || describedType == SQL_BLOB || texts[i].size() > 32000;
                if (asBlob) {
                    set(SQL_BLOB, sizeof(ISC_QUAD));
                    builder->setSubType(&st, i, bytes ? 0 : 1);
                }
                else {
                    set(SQL_VARYING, static_cast<unsigned>(qMax<qsizetype>(1, texts[i].size())));
                    builder->setCharSet(&st, i, bytes ? 1 : 4); // OCTETS or UTF8
                }
                break;
            }
            }
        }
        return builder->getMetadata(&st);
    }

    // The input message of the values: each parameter gets the type of its value. The metadata of
    // the last execute is used again while the types and text lengths stay the same.
    std::vector<unsigned char> inputMessage(Firebird::ITransaction* tra)
    {
        fb::Status st;
        const std::size_t count = valueOf.size();
        std::vector<QByteArray> texts(count);
        std::vector<quint64> shape(count);
        for (std::size_t i = 0; i < count; ++i) {
            const Value& v = values[valueOf[i]];
            // The fingerprint holds the value type in the low bits, the scale plus 128 from bit 8
            // and the byte length from bit 16. Scale -2 gives 126 shifted by 8, and a text of 5
            // bytes gives 5 shifted by 16. Adding 128 keeps negative scales from spilling into the
            // higher bits.
            quint64 sh = static_cast<quint64>(v.type());
            if (v.type() == Value::Type::Numeric)
                sh |= static_cast<quint64>(v.toNumeric().scale + 128) << 8;
            if (v.type() == Value::Type::Text || v.type() == Value::Type::TextBlob ||
                v.type() == Value::Type::Bytes) {
                texts[i] = v.toBytes();
                sh |= static_cast<quint64>(texts[i].size()) << 16;
            }
            shape[i] = sh;
        }
        // A value that changes from NULL to a number, or a text that grows by one byte, changes
        // the shape and so forces new metadata. A different number of the same type does not.
        if (!inMeta || shape != inShape) {
            dropInput();
            inMeta = buildInput(texts);
            inShape = std::move(shape);
        }
        Firebird::IMessageMetadata* meta = inMeta;
        // Starts zeroed, so the data bytes of a NULL parameter, which the loop skips, are defined.
        std::vector<unsigned char> buf(meta->getMessageLength(&st), 0);
        {
            for (unsigned i = 0; i < count; ++i) {
                const Value& v = values[valueOf[i]];
                unsigned char* p = buf.data() + meta->getOffset(&st, i);
                auto* nullFlag = reinterpret_cast<short*>(buf.data() + meta->getNullOffset(&st, i));
                *nullFlag = v.isNull() ? -1 : 0;
                if (v.isNull())
                    continue;
                // Switches on the type in the message, not on the type of the value, since a text
                // may have been declared as a blob.
                switch (meta->getType(&st, i) & ~1u) {
                case SQL_BOOLEAN:
                    *p = v.toBool() ? 1 : 0;
                    break;
                case SQL_LONG: {
                    const std::int32_t x = v.toInt();
                    std::memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_INT64: {
                    const std::int64_t x =
                        v.type() == Value::Type::Numeric ? v.toNumeric().value : v.toInt64();
                    std::memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_DOUBLE: {
                    const double x = v.toDouble();
                    std::memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_TYPE_DATE: {
                    const QDate d = v.toDate();
                    const ISC_DATE x = fb::util()->encodeDate(static_cast<unsigned>(d.year()),
                                                              static_cast<unsigned>(d.month()),
                                                              static_cast<unsigned>(d.day()));
                    std::memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_TYPE_TIME: {
                    const ISC_TIME x = encodeTime(v.toTime());
                    std::memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_TIMESTAMP: {
                    const QDateTime dt = v.toDateTime();
                    ISC_TIMESTAMP x{};
                    x.timestamp_date = fb::util()->encodeDate(static_cast<unsigned>(dt.date().year()),
                                                              static_cast<unsigned>(dt.date().month()),
                                                              static_cast<unsigned>(dt.date().day()));
                    x.timestamp_time = encodeTime(dt.time());
                    std::memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_BLOB: {
                    // Writing happens while the message is filled, so the blob exists before the
                    // statement that refers to its id is executed.
                    const ISC_QUAD id = writeBlob(tra, texts[i], v.type() != Value::Type::Bytes);
                    std::memcpy(p, &id, sizeof id);
                    break;
                }
                case SQL_VARYING: {
                    // A VARCHAR is a 2-byte length followed by the bytes. The length fits because
                    // longer values were turned into blobs in buildInput.
                    const auto len = static_cast<unsigned short>(texts[i].size());
                    std::memcpy(p, &len, sizeof len);
                    std::memcpy(p + sizeof len, texts[i].constData(), len);
                    break;
                }
                default:
                    break;
                }
            }
        }
        return buf;
    }

    // Firebird counts time in ten-thousandths of a second, so 250 ms is passed as 2500.
    static ISC_TIME encodeTime(QTime t)
    {
        return fb::util()->encodeTime(static_cast<unsigned>(t.hour()), static_cast<unsigned>(t.minute()),
                                      static_cast<unsigned>(t.second()),
                                      static_cast<unsigned>(t.msec() * 10));
    }

    // The last digit of the fraction is cut off, not rounded: 1239 ten-thousandths become 123 ms.
    static QTime decodeTime(ISC_TIME t)
    {
        unsigned h = 0, m = 0, s = 0, f = 0;
        fb::util()->decodeTime(t, &h, &m, &s, &f);
        return QTime(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), static_cast<int>(f / 10));
    }

    static QDate decodeDate(ISC_DATE d)
    {
        unsigned y = 0, m = 0, day = 0;
        fb::util()->decodeDate(d, &y, &m, &day);
        return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(day));
    }

    // Copies the bytes instead of casting the pointer, so p need not be aligned for T.
    template <typename T> static T read(const unsigned char* p)
    {
        T x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }

    // With scale -2 the stored integer 12345 becomes the Numeric 123.45. Without a scale, wide
    // chooses between a 64-bit and a 32-bit Value.
    static Value scaled(std::int64_t v, int scale, bool wide)
    {
        if (scale < 0)
            return Numeric{v, scale};
        if (wide)
            return Value(v);
        return Value(static_cast<std::int32_t>(v));
    }

    // Replaces row with the contents of outBuf. Blobs are fetched in full here, so tra must still
    // be active and a row with blobs costs extra requests.
    void decodeRow(Firebird::ITransaction* tra)
    {
        fb::Status st;
        const unsigned count = outMeta->getCount(&st);
        row.clear();
        row.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned char* p = outBuf.data() + outMeta->getOffset(&st, i);
            // The null indicator is tested before the type, because the data bytes of a NULL mean
            // nothing.
            if (read<short>(outBuf.data() + outMeta->getNullOffset(&st, i)) != 0) {
                row << Value();
                continue;
            }
            const int scale = outMeta->getScale(&st, i);
            switch (outMeta->getType(&st, i) & ~1u) {
            case SQL_TEXT: {
                const QByteArray raw(reinterpret_cast<const char*>(p), outMeta->getLength(&st, i));
                // Binary CHAR values keep their full declared length, as a trailing 0x20 may be
                // data there.
                if (outMeta->getCharSet(&st, i) == 1) {
                    row << Value(raw);
                }
                else {
                    QString s = QString::fromUtf8(raw);
                    qsizetype end = s.size();
                    // The server pads CHAR columns with blanks, so "AB" in a CHAR(5) arrives with
                    // three of them. Blanks that were stored on purpose at the end go too; VARCHAR
                    // values below keep theirs.
                    while (end > 0 && s[end - 1] == QLatin1Char(' '))
                        --end;
                    s.truncate(end);
                    row << Value(s);
                }
                break;
            }
            case SQL_VARYING: {
                const auto len = read<unsigned short>(p);
                const QByteArray raw(reinterpret_cast<const char*>(p + 2), len);
                row << (outMeta->getCharSet(&st, i) == 1 ? Value(raw) : Value(QString::fromUtf8(raw)));
                break;
            }
            case SQL_SHORT:
                row << scaled(read<std::int16_t>(p), scale, false);
                break;
            case SQL_LONG:
                row << scaled(read<std::int32_t>(p), scale, false);
                break;
            case SQL_INT64:
                row << scaled(read<std::int64_t>(p), scale, true);
                break;
            case SQL_FLOAT:
                row << Value(static_cast<double>(read<float>(p)));
                break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                row << Value(read<double>(p));
                break;
            case SQL_BOOLEAN:
                row << Value(*p != 0);
                break;
            case SQL_TYPE_DATE:
                row << Value(decodeDate(read<ISC_DATE>(p)));
                break;
            case SQL_TYPE_TIME:
                row << Value(decodeTime(read<ISC_TIME>(p)));
                break;
            case SQL_TIMESTAMP: {
                const auto ts = read<ISC_TIMESTAMP>(p);
                row << Value(QDateTime(decodeDate(ts.timestamp_date), decodeTime(ts.timestamp_time)));
                break;
            }
            case SQL_BLOB: {
                const QByteArray data = readBlob(tra, read<ISC_QUAD>(p));
                row << (outMeta->getSubType(&st, i) == 1 ? Value::textBlob(QString::fromUtf8(data))
                                                         : Value(data));
                break;
            }
            case SQL_NULL:
                row << Value();
                break;
            default:
                raise(
                    QStringLiteral("column %1 has a type this program does not read").arg(aliases.value(i)));
            }
        }
    }

    // Runs the statement with the values bound now. A select has no current row until next() is
    // called, while a statement with output has its row decoded already.
    void execute()
    {
        Firebird::ITransaction* tra = tx->require();
        conn().guard([&] {
            prepare(tra);
            // The type is known only once the statement is prepared, so this cannot come earlier.
            if (type == isc_info_sql_stmt_ddl)
                conn().dropKept(); // they may refer to what it changes
            // A statement can have just one open cursor, so the previous result must be closed
            // before it runs again. Clearing row as well means a failing execute leaves no old
            // values behind to be mistaken for new ones.
            closeCursor();
            row.clear();
            affected = 0;
            affectedKnown = true;
            fb::Status st;
            // Must come before the calls below, since it also sets the inMeta they pass on.
            std::vector<unsigned char> inBuf = inputMessage(tra);
            const bool select = type == isc_info_sql_stmt_select || type == isc_info_sql_stmt_select_for_upd;
            if (select) {
                cursor = stmt->openCursor(&st, tra, inMeta, inBuf.data(), outMeta, 0);
                return;
            }
            const bool hasOutput = outMeta->getCount(&st) > 0;
            stmt->execute(&st, tra, inMeta, inBuf.data(), hasOutput ? outMeta : nullptr,
                          hasOutput ? outBuf.data() : nullptr);
            // Just marks the count as not yet asked for; fetchAffected gets it on demand.
            affectedKnown = false;
            if (hasOutput) {
                decodeRow(tra);
                rowPending = true;
            }
        });
    }

    // A row delivered by execute is reported first; the call after that finds no cursor and
    // returns false.
    bool next()
    {
        if (rowPending) {
            rowPending = false;
            return true;
        }
        if (!cursor)
            return false;
        Firebird::ITransaction* tra = tx->require();
        return conn().guard([&] {
            fb::Status st;
            // At the end the cursor is closed, so further calls return false without asking the
            // server. row still holds the last row then.
            if (cursor->fetchNext(&st, outBuf.data()) != Firebird::IStatus::RESULT_OK) {
                closeCursor();
                return false;
            }
            decodeRow(tra);
            return true;
        });
    }

    // Aliases are searched before field names, so "select A as B, B as C" finds the first column
    // for B. With duplicate names the first one wins; -1 means none.
    int columnIndex(const QString& name) const
    {
        const QString upper = name.toUpper();
        qsizetype i = aliases.indexOf(upper);
        if (i < 0)
            i = fieldNames.indexOf(upper);
        return static_cast<int>(i);
    }
};

} // namespace detail

// Parses the SQL and assigns the parameter slots without contacting the server, so a mistake in
// the SQL itself shows up at prepare or execute. Values start as default Values until they are
// bound.
Statement::Statement(Transaction& transaction, const QString& sql, Reuse reuse)
    : d(std::make_unique<detail::StatementState>())
{
    d->tx = transaction.core();
    d->sql = sql;
    d->keep = reuse == Keep;
    d->parsed = ParseNamedParams(sql);
    d->valueOf.reserve(static_cast<std::size_t>(d->parsed.names.size()));
    for (const QString& n : d->parsed.names) {
        // A repeated name gets the slot of its first occurrence, and just valueOf grows.
        auto it = d->index.constFind(n);
        if (it == d->index.constEnd()) {
            it = d->index.insert(n, d->names.size());
            d->names << n;
        }
        d->valueOf.push_back(*it);
    }
    d->values.resize(d->names.size());
}

// Defined here because StatementState must be a complete type where it is destroyed.
Statement::~Statement() = default;

// The name is tried as given first, which saves the conversion for callers who write it in upper
// case. The reference stays usable for the life of the Statement, as values is not resized after
// construction.
Value& Statement::param(const QString& name)
{
    auto it = d->index.constFind(name);
    if (it == d->index.constEnd())
        it = d->index.constFind(name.toUpper());
    if (it == d->index.constEnd())
        throw std::invalid_argument("unknown parameter " + name.toStdString());
    return d->values[*it];
}

// Counts distinct names, not markers: with X, Y, X in the SQL, position 1 is Y and position 2
// throws.
Value& Statement::paramAt(qsizetype position)
{
    if (position < 0 || position >= d->values.size())
        throw std::out_of_range("no parameter " + std::to_string(position));
    return d->values[position];
}

// Returns the Statement itself so that calls can be chained.
Statement& Statement::bind(const QString& name, const Value& value)
{
    param(name) = value;
    return *this;
}

QStringList Statement::paramNames() const
{
    return d->names;
}

void Statement::execute()
{
    d->execute();
}

bool Statement::next()
{
    return d->next();
}

void Statement::close()
{
    d->closeCursor();
}

// Makes the column descriptions available without running anything. It needs a transaction, as
// execute does.
void Statement::prepare()
{
    Firebird::ITransaction* tra = d->tx->require();
    d->conn().guard([&] { d->prepare(tra); });
}

// Empty until the statement has been prepared.
const QList<ColumnInfo>& Statement::columns() const
{
    return d->columns;
}

int Statement::columnCount() const
{
    return static_cast<int>(d->aliases.size());
}

// Gives the upper-case alias, or an empty string when index is out of range.
QString Statement::columnName(int index) const
{
    return d->aliases.value(index);
}

// The reference is good until the next execute() or the next row, as both rebuild the row.
const Value& Statement::field(int index) const
{
    if (index < 0 || index >= d->row.size())
        throw std::out_of_range("no column " + std::to_string(index) + " in the current row");
    return d->row[index];
}

// An unknown name throws invalid_argument, while a known column without a current row throws
// out_of_range from the overload above.
const Value& Statement::field(const QString& name) const
{
    const int i = d->columnIndex(name);
    if (i < 0)
        throw std::invalid_argument("unknown column " + name.toStdString());
    return field(i);
}

bool Statement::hasField(const QString& name) const
{
    return d->columnIndex(name) >= 0;
}

const QList<Value>& Statement::row() const
{
    return d->row;
}

// May contact the server on the first call after an execute. For a select it returns 0.
qint64 Statement::affectedRows() const
{
    d->fetchAffected();
    return d->affected;
}

const QString& Statement::sql() const
{
    return d->sql;
}

// Lets the same SQL and bound values continue on another transaction. The pending count is fetched
// first, because the statement may be freed below and could not be asked afterwards. The cursor
// belongs to the old transaction and is closed in either case.
void Statement::setTransaction(Transaction& transaction)
{
    d->fetchAffected();
    d->closeCursor();
    // A prepared statement runs on any transaction of its attachment.
    if (transaction.core()->connection != d->tx->connection)
        d->freeStatement();
    d->tx = transaction.core();
}
