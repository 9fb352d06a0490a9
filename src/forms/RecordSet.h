#pragma once

#include "forms/Field.h"
#include "forms/QuerySource.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

#include <exception>
#include <functional>

// A silent abort: the operation stops without a message (a handler that asked the user and
// got "No", an error that was already shown). Callers let it pass or swallow it at the point
// where the user's action started.
class AbortOperation : public std::exception {
public:
    const char* what() const noexcept override { return "abort"; }
};

// A data set over one query: the rows are read once and cached; the current row can be
// edited, a new one inserted, the change posted or cancelled, a row deleted. The insert,
// update, delete, lock and refresh statements are generated from the updating table and the
// key fields unless the owner sets its own. With the immediate lock mode, starting an edit
// locks the row in the database, so that a second editor of it fails at once.
class RecordSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class LockMode { None, Immediate };
    enum class Operation { Edit, Post, Delete };
    // What an error handler decides: pass the error on, stop silently, or try again.
    enum class ErrorAction { Fail, Abort, Retry };

    // The events of the set. Each may be empty; an event handler may throw AbortOperation
    // to stop the operation ("before" events) or raise any error.
    struct Events {
        std::function<void()> beforeOpen, afterOpen, beforeClose, afterClose;
        std::function<void()> beforeScroll, afterScroll;
        std::function<void()> beforeEdit, afterEdit, beforeInsert, afterInsert;
        std::function<void()> beforePost, afterPost, beforeCancel, afterCancel;
        std::function<void()> beforeDelete, afterDelete, beforeRefresh, afterRefresh;
        // Edit, post and delete errors of the database.
        std::function<ErrorAction(const DatabaseError&, Operation)> onError;
    };

    explicit RecordSet(QuerySource* source = nullptr, QObject* parent = nullptr);
    ~RecordSet() override;

    void setSource(QuerySource* source) { m_source = source; }
    QuerySource* source() const { return m_source; }

    // --- The query ---
    void setSql(const QString& sql) { m_sql = sql; }
    QString sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value) { m_params.insert(name, value); }
    QVariant param(const QString& name) const { return m_params.value(name); }

    // --- Writing back ---
    void setUpdatingTable(const QString& table) { m_table = table; }
    QString updatingTable() const { return m_table; }
    // "ID", or several separated by ";" ("DATEN_ID;PRUEFUNG_ID").
    void setKeyFields(const QString& keyFields);
    QStringList keyFields() const { return m_keyFields; }
    // A new row takes its first key field from this generator.
    void setKeyGenerator(const QString& generator) { m_generator = generator; }
    QString keyGenerator() const { return m_generator; }
    // A query whose one value is the next key, where the generator's next value may be a key in
    // use (the table also takes keys from outside); the generator alone otherwise.
    void setKeyQuery(const QString& sql) { m_keyQuery = sql; }
    // The columns written back; by default every column of the result.
    void setUpdateColumns(const QStringList& columns) { m_updateColumns = columns; }
    QStringList updateColumns() const;
    void setLockMode(LockMode mode) { m_lockMode = mode; }
    LockMode lockMode() const { return m_lockMode; }
    void setSqlInsert(const QString& sql) { m_sqlInsert = sql; }
    void setSqlUpdate(const QString& sql) { m_sqlUpdate = sql; }
    void setSqlDelete(const QString& sql) { m_sqlDelete = sql; }
    void setSqlLock(const QString& sql) { m_sqlLock = sql; }
    void setSqlRefresh(const QString& sql) { m_sqlRefresh = sql; }
    // A posted row is read again from the database (defaults, what triggers wrote); a set whose
    // rows hold exactly what was written can do without that round trip.
    void setRefreshAfterPost(bool refresh) { m_refreshAfterPost = refresh; }
    // The statements in use: the owner's, or generated ones. Key values of the row as it was
    // read are bound as ":OLD_<key>", the row's values as ":<column>".
    QString sqlInsert() const;
    QString sqlUpdate() const;
    QString sqlDelete() const;
    QString sqlLock() const;
    QString sqlRefresh() const;
    // "SELECT GEN_ID(<generator>, 1) FROM RDB$DATABASE" on the set's transaction.
    qint64 nextGeneratorValue();

    // Rows kept in the order of these fields (";"-separated) rather than the query's.
    void setIndexFieldNames(const QString& fields);

    // --- Fields ---
    // Field definitions made before the set opens (labels, formats, ranges, required) are kept
    // when it opens; the query's columns add the rest.
    Field& fieldDef(const QString& name, QMetaType::Type type = QMetaType::QString);
    Field& addCalculatedField(const QString& name, QMetaType::Type type, Field::Calc calc);
    const QList<Field>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const;
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }
    const Field& field(const QString& name) const;

    // --- Open and close ---
    void open();
    void close();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // Reads the rows again and stays on the current row, found by its key.
    void refresh();
    // Reads only some columns again, for a change known to touch nothing else (the rows of a
    // start list after a move). Each row of `sql` names a held row by the first key field and
    // gives new values of the other columns it selects; `params` are bound besides the set's
    // own. With `allRows` it must name every held row and no other, and the rows then stand in
    // its order; without, it may name some of them and the order stays. False (nothing taken)
    // when it names a row that is not held, misses one with `allRows`, or a row is being
    // edited: the caller then reads everything again.
    bool refreshColumns(const QString& sql, const QVariantMap& params, bool allRows);

    // --- A long list's first rows first ---
    // Reads a part of the query's rows (with the set's parameters) and sets `wholeRows` to the
    // number of the query's rows. The part's rows have the query's columns.
    using PartReader =
        std::function<QueryResult(QuerySource& source, const QVariantMap& params, int& wholeRows)>;
    // The next open reads only a part of the query's rows (those a grid shows first). The rest
    // comes with completeRows(), which every operation that needs rows not held runs first:
    // moving by key or value, to the next, previous or last row, editing, inserting, deleting,
    // re-reading columns. A refresh or another open read the whole query anyway.
    void setNextOpenPart(PartReader reader) { m_partReader = std::move(reader); }
    bool isPartial() const { return m_partial; }
    // The rows of the whole query; while only a part is held, as counted when it was read.
    int wholeRowCount() const { return m_partial ? m_wholeRows : rowCount(); }
    // Reads the whole query in place of the part held and stays on the current row (by its
    // key). The sets that follow this one keep their rows: their master row is the same.
    void completeRows();
    // The same with the whole query read elsewhere (on a connection of its own, in the
    // background) with wholeParams(), since partGeneration(). Nothing is taken, and false
    // returned, when the set no longer holds that part: completed meanwhile, read again, or a
    // row is being edited.
    QVariantMap wholeParams() const { return m_params; }
    quint64 partGeneration() const { return m_generation; }
    bool completeRowsWith(QueryResult whole, quint64 partGeneration);

    // --- Rows ---
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    int recNo() const { return m_current; }
    void moveTo(int row);
    void first() { moveTo(0); }
    void last()
    {
        completeRows();
        moveTo(rowCount() - 1);
    }
    void next();
    void prior();
    bool locate(const QString& fieldName, const QVariant& value);
    // The row key by which windows return to a row: the field "RowID" when the query has one,
    // else the key fields' values joined by ".".
    QString rowKey() const;
    bool locateRowKey(const QString& key);

    // --- Values of the current row (and of any row, for grids) ---
    QVariant value(const QString& name) const;
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayText(const QString& name) const;
    bool isNull(const QString& name) const { return value(name).isNull(); }
    // Writing a field of a browsed row starts the edit first (auto edit); raises FieldError.
    void setValue(const QString& name, const QVariant& value);
    void setText(const QString& name, const QString& text);
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    // A new row that nothing was written into after its defaults is dropped, not saved, when
    // the current row moves away from it (a list that offers a new row for typing, from which
    // the user takes another one).
    void setDropUntouchedInsert(bool drop) { m_dropUntouchedInsert = drop; }
    bool autoEdit() const { return m_autoEdit; }

    // --- Editing ---
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRow();

    // --- Master and detail ---
    // The set follows master: each parameter takes the named field of master's current row,
    // and the set is opened again whenever master moves to another row or re-reads.
    void setMaster(RecordSet* master, const QMap<QString, QString>& paramToMasterField);
    // The set whose row this one follows, if any.
    RecordSet* master() const { return m_master.data(); }
    // While held, the set does not follow its master: a window moving through many of the master's
    // rows without showing them reads none of them. Releasing it reads the set once, for the
    // master's row then, when the master moved or re-read meanwhile.
    void holdFollowing(bool held);

    Events events;

    // An editor whose typed text is not in the row yet (a field that still has the focus when a
    // short-cut posts) stores it before every post; a text the field refuses stops the post
    // silently, its message having been shown. The input goes with its owner.
    void addPendingInput(QObject* owner, std::function<bool()> store);

signals:
    // The set tells before and after each change of its rows, so that a model over it can
    // announce the change while the rows are still as the views know them.
    // The rows are about to be replaced (read again, reordered, closed): `rows` rows with
    // these fields follow, and reset() once they are in place.
    void aboutToReset(const QList<Field>& fields, int rows);
    void reset();
    void rowChanged(int row);
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void currentChanged(int row);
    void stateChanged();

private:
    using Row = QVariantList;
    template <class F> void guarded(Operation op, F&& f);
    QVariantMap rowParams(const Row& row, const Row& old) const;
    void fillFromResult(QueryResult result);
    // The whole query's rows in place of the part held, staying on the current row.
    void takeWholeRows(QueryResult whole);
    void sortRows();
    void setState(State s);
    void requireOpen() const;
    void refreshRowFromDatabase();
    void storePendingInputs();
    void followMaster();
    // Whether the master's row still gives the parameters this set was read with.
    bool followsMasterRow() const;
    // Emits currentChanged as the end of a re-read (after reset).
    void announceCurrentAfterReset();
    int findRowKey(const QString& key) const;
    Row newRow() const;

    QuerySource* m_source = nullptr;
    QString m_sql;
    QVariantMap m_params;
    QString m_table;
    QStringList m_keyFields;
    QString m_generator;
    QString m_keyQuery;
    QStringList m_updateColumns;
    LockMode m_lockMode = LockMode::None;
    QString m_sqlInsert, m_sqlUpdate, m_sqlDelete, m_sqlLock, m_sqlRefresh;
    bool m_refreshAfterPost = true;
    QStringList m_indexFields;

    QList<Field> m_fields;
    // Field positions by upper-case name, built on first use after the fields changed: the
    // score-entry windows look up hundreds of fields per key stroke.
    mutable QHash<QString, int> m_fieldIndex;
    QList<int> m_columnOfField; // per field: index in a row, or -1 for calculated fields
    int m_columnCount = 0;
    QList<Row> m_rows;
    int m_current = -1;
    State m_state = State::Inactive;
    Row m_old; // the row as it was before the edit
    bool m_autoEdit = true;
    QList<QPair<QPointer<QObject>, std::function<bool()>>> m_pendingInputs;
    bool m_dropUntouchedInsert = false;
    bool m_insertUntouched = false;
    mutable const Row* m_calcRow = nullptr;
    quint64 m_generation = 0; // counts re-reads, so a move notices one made by its handlers

    QPointer<RecordSet> m_master;
    QMap<QString, QString> m_masterParams;
    QList<QMetaObject::Connection> m_masterConnections;
    std::function<void()> m_reopenForMaster;
    bool m_followHeld = false;
    bool m_followMissed = false;
    // True while the row change that ends a re-read is announced: a detail re-read by the reset
    // just before has nothing new to follow unless the row moved.
    bool m_currentFollowsReset = false;

    PartReader m_partReader;
    bool m_partial = false;
    int m_wholeRows = 0;
    // True while the reset of completeRows() is announced: the followers' rows stay.
    bool m_completing = false;
};
