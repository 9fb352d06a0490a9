/*
 * Creates the program's data module, connects it and takes it down again. make() builds the module
 * and a login view on it, open() hangs the caller's callbacks on the module's hooks and then runs
 * its creation, and disconnect() and destroy() end it. The order counts: open() and
 * VereineEinlesen() use the module without a check, so make() must come first. The state getters
 * and disconnect() also work without a module.
 */
#include "app/StartDatabase.h"

#include "common/CommonRoutines.h"
#include "data/DataMod.h"
#include "data/Statement.h"
#include "net/DatabaseLogin.h"

#include <QFileDialog>

namespace {
const QString sqlVereineG = QStringLiteral("select distinct verein from grunddaten_g");
const QString sqlVereineEgv = QStringLiteral("select distinct verein from grunddaten_egv");
const QString sqlLongen = QStringLiteral("select distinct vorname || ' ' || name from grunddaten_lf");
const QString sqlVeranstalter =
    QStringLiteral("select VERANSTALTER, DATUMTEXT, ISTSM, VNR, RICHTERQUITTUNG from CONF");

// Appends the first column of each row, inside the caller's transaction. With unique set, a name
// already in the list is skipped; the comparison is exact, so "RV Nord" and "RV nord" both stay.
void addNames(Transaction& tr, const QString& sql, QStringList& list, bool unique)
{
    Statement q(tr, sql);
    q.execute();
    while (q.next()) {
        const QString name = q.field(0).toString();
        if (!unique || !list.contains(name))
            list << name;
    }
}

// Passes each question on to the data module when it is asked, so the answers follow a later
// connect or change of port.
class DataModLogin : public DatabaseLogin {
public:
    explicit DataModLogin(TDataMod& dm) : m_dm(dm) {}
    bool DatabaseConnected() const override { return m_dm.FBConnection.isOpen(); }
    int FirebirdPort() const override { return m_dm.Port(); }
    QString DatabaseName() const override { return m_dm.DatabaseName; }

private:
    TDataMod& m_dm;
};
} // namespace

// Constructor and destructor stand here because the header only forward-declares the types its
// unique_ptr members delete; this is where those types are complete.
StartDatabase::StartDatabase() = default;
StartDatabase::~StartDatabase() = default;

TDataMod& StartDatabase::make()
{
    m_dm = std::make_unique<TDataMod>();
    m_login = std::make_unique<DataModLogin>(*m_dm);
    return *m_dm;
}

bool StartDatabase::open(Callbacks callbacks)
{
    if (callbacks.askFolder) {
        m_dm->dlgDataDir = [](const QString& filter) {
            return QFileDialog::getOpenFileName(nullptr, QString(), DefaultDataDir(), filter);
        };
    }
    if (callbacks.backupOptions) {
        // The callback is copied into the hook because the callbacks parameter is gone when open()
        // returns. Its empty result is passed on as empty, not replaced by defaults.
        m_dm->BackupOptionsFromDialog = [f = callbacks.backupOptions]() -> std::optional<BackupOptions> {
            const auto o = f();
            if (!o)
                return std::nullopt;
            return BackupOptions{o->first, o->second};
        };
    }
    if (callbacks.eventData) {
        m_dm->AfterConnect << [dm = m_dm.get(), show = callbacks.eventData] {
            Transaction& tr = dm->FBLookupTransaction;
            if (!tr.isActive())
                tr.start();
            Statement q(tr, sqlVeranstalter);
            q.execute();
            // Only the first row counts; with no row in CONF, show is not called.
            if (q.next())
                show(q.field(QStringLiteral("VERANSTALTER")).toString(),
                     q.field(QStringLiteral("DATUMTEXT")).toString());
            q.close();
        };
        m_dm->BeforeDisconnect << [show = callbacks.eventData] { show({}, {}); };
    }
    if (callbacks.afterConnect)
        m_dm->AfterConnect << callbacks.afterConnect;
    // With the module as context object, the connection ends when the module is destroyed.
    if (callbacks.allowOpenChanged)
        QObject::connect(m_dm.get(), &TDataMod::AllowOpenChanged, m_dm.get(), callbacks.allowOpenChanged);
    // Comes last: hooks added after this call would miss the first connect.
    m_dm->DataModuleCreate();
    return !m_dm->StartFailure;
}

int StartDatabase::DBVersion() const
{
    return m_dm ? m_dm->FDBVersion : 0;
}

QString StartDatabase::DataDir() const
{
    return m_dm ? m_dm->DataDir : DefaultDataDir();
}

bool StartDatabase::isOpen() const
{
    return m_dm && m_dm->FBConnection.isOpen();
}

void StartDatabase::disconnect()
{
    if (m_dm)
        m_dm->DisConnecten(true);
}

void StartDatabase::destroy()
{
    // The login goes first because it holds a reference to the module.
    m_login.reset();
    m_dm.reset();
}

void StartDatabase::VereineEinlesen(QStringList& Vereinsliste, QStringList& Longenliste)
{
    Vereinsliste.clear();
    Longenliste.clear();
    Transaction& tr = m_dm->FBExecTransaction;
    try {
        if (!tr.isActive())
            tr.start();
        addNames(tr, sqlVereineG, Vereinsliste, false);
        // Each query is distinct in itself, so only this second one has to check the list: a club
        // in both tables is added once.
        addNames(tr, sqlVereineEgv, Vereinsliste, true);
        addNames(tr, sqlLongen, Longenliste, false);
        // Ends the transaction even if it was already active on entry.
        tr.commit();
    }
    catch (const FbError&) {
        // The lists only help typing; without them the program works on.
        tr.rollback();
    }
}
