// The whole program in this process on a private server, with scripted stations: every command
// of the window table opens its window, and a change made in one place reaches the stations,
// the other windows and the lookups.
#include "RunningProgram.h"
#include "app/TfrmMain.h"
#include "app/WindowCatalog.h"
#include "app/WindowCommands.h"
#include "data/ChangeJobs.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/RefreshRegistry.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataModLookups.h"
#include "forms/RecordSet.h"
#include "forms/TfrmBasisDialogData.h"
#include "forms/TfrmBasisFensterData.h"
#include "net/NetProtocol.h"
#include "net/NetworkServer.h"

#include <QAction>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {
// A working window over the horses, as the office's windows are made: job and kind at
// construction, its own transaction on the program's connection.
class HorseWindow : public TfrmBasisFensterData {
    Q_OBJECT
public:
    HorseWindow() : TfrmBasisFensterData(nullptr, DataJob::Pferde, WindowKind::Participants)
    {
        qry()->setSql(
            QStringLiteral("select p.*, cast(p.ID as varchar(20)) as RowID from PFERDE p order by p.ID"));
        qry()->setUpdatingTable(QStringLiteral("PFERDE"));
        qry()->setKeyFields(QStringLiteral("ID"));
        qry()->setKeyGenerator(QStringLiteral("GEN_PFERDEID"));
        qry()->setUpdateColumns({QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("ERSATZ")});
        FormCreate();
    }
};

HorseWindow* openHorseWindow(RunningProgram& p)
{
    auto* w = new HorseWindow;
    p.Main().mdiArea()->addSubWindow(w)->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

int horsesIn(RecordSet& q, const QString& name)
{
    int n = 0;
    for (int row = 0; row < q.rowCount(); ++row)
        if (q.valueAt(row, q.fieldIndex(QStringLiteral("NAME"))).toString() == name)
            ++n;
    return n;
}

// A horse written by a station: its own connection to the program's database.
void stationWritesHorse(RunningProgram& p, const QString& name)
{
    Connection db;
    db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    Transaction tr(db);
    tr.start();
    Statement s(tr, QStringLiteral("insert into PFERDE (ID, NAME, ERSATZ) values (gen_id(GEN_PFERDEID, 1), "
                                   ":name, '0')"));
    s.param(QStringLiteral("name")) = name;
    s.execute();
    tr.commit();
    db.close();
}
} // namespace

TEST(ProgramWiring, EveryCommandOfTheWindowTableOpensItsWindowWithItsJob)
{
    RunningProgram p;
    // No tips window comes between a command and its dialog.
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmPruefungen/Checked"), QStringLiteral("0"));
    ASSERT_TRUE(p.Start());
    // The event has its number, so the competitions open without the organiser dialog first;
    // a ranking exists, so the ranking definition opens without its wizard first.
    {
        Connection db;
        db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
        Transaction tr(db);
        tr.start();
        Statement s(tr, QStringLiteral("update CONF set VNR = '312345678'"));
        s.execute();
        // A competition, so the participants window opens rather than the competitions dialog.
        Statement c(tr, QStringLiteral(
                            "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, "
                            "BEWERTUNGSBOGEN_ID, RICHTERANZAHL, ISTLPO) VALUES (9001, 1, 1, 2, 4, 2, '0')"));
        c.execute();
        // A participant entered in it: the championships window opens on entries.
        tr.executeImmediate(QStringLiteral("insert into DATEN (ID, ART_ID, NAME) values (1, 2, 'Adler')"));
        tr.executeImmediate(QStringLiteral("execute procedure ENABLEPRUEFUNG(1, 9001, 0)"));
        // A group and a pair too, and competitions of every kind under both rule sets with each
        // kind entered: every score-entry command finds entries of its kind and rule set.
        tr.executeImmediate(
            QStringLiteral("insert into DATEN (ID, ART_ID, NAME, GRUPPE) values (2, 1, 'Falken', 'Falken')"));
        tr.executeImmediate(
            QStringLiteral("insert into DATEN (ID, ART_ID, NAME, NAME2) values (3, 3, 'Berg', 'Tal')"));
        for (const char* pr :
             {"9002, 1, '0', 2", "9003, 3, '0', 3", "9004, 1, '2', 4", "9005, 2, '2', 5", "9006, 3, '2', 6"})
            tr.executeImmediate(QStringLiteral("INSERT INTO PRUEFUNGEN (ID, PRUEFUNGSART_ID, ISTLPO, NUMMER, "
                                               "DURCHGANG, BEWERTUNGSBOGEN_ID, RICHTERANZAHL) "
                                               "VALUES (%1, 1, 1, 2)")
                                    .arg(QLatin1String(pr)));
        for (const char* e : {"2, 9002", "3, 9003", "2, 9004", "1, 9005", "3, 9006"})
            tr.executeImmediate(
                QStringLiteral("execute procedure ENABLEPRUEFUNG(%1, 0)").arg(QLatin1String(e)));
        Statement r(tr, QStringLiteral("insert into RANGFOLGEN (TITEL, ART_ID) values ('Gruppen', 1)"));
        r.execute();
        tr.commit();
        db.close();
    }
    for (const WindowEntry& entry : WindowCatalog()) {
        SCOPED_TRACE(entry.command.toStdString());
        QAction* command = p.Main().action(entry.command);
        ASSERT_TRUE(command->isEnabled());
        QString shownClass;
        int shownJob = -1;
        const auto look = [&](QWidget* w) {
            shownClass = QString::fromLatin1(w->metaObject()->className());
            if (auto* d = qobject_cast<TfrmBasisDialogData*>(w))
                shownJob = d->Job;
            else if (auto* f = qobject_cast<TfrmBasisFensterData*>(w))
                shownJob = f->Job;
            else
                shownJob = 0; // a dialog without data of its own sends no job
        };
        if (entry.opening == Opening::Mdi || entry.opening == Opening::MdiAlwaysNew) {
            p.Click(entry.command);
            QMdiSubWindow* sub = p.Main().mdiArea()->activeSubWindow();
            ASSERT_NE(sub, nullptr);
            look(sub->widget());
            sub->close();
        }
        else {
            p.WhenModal([&](QWidget* w) {
                look(w);
                Desktop::CloseWindow(w); // the title bar's close: the cancel path, also during an edit
            });
            p.Click(entry.command);
        }
        EXPECT_EQ(shownClass, entry.windowClass);
        EXPECT_EQ(shownJob, entry.job);
    }
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

TEST(ProgramWiring, AStationOfThisProgramVersionReceivesTheDatabaseAndAnotherVersionDoesNot)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // The version a station sends is its program file's version, as this program's own.
    ScriptedStation same;
    ASSERT_TRUE(same.Connect(p.Server().TcpPort()));
    same.Send(NetJob::SignOn, QStringLiteral("{same}"));
    same.Send(NetJob::Version, QStringLiteral(NUVIK_FILE_VERSION));
    const auto answer = same.WaitForJob(NetJob::Version);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->payload, QStringLiteral("ok"));
    const auto login = same.WaitForJob(NetJob::LoginData);
    ASSERT_TRUE(login.has_value());
    EXPECT_EQ(login->payload, QString::number(p.DataModule().Port()) + u':' + p.DataModule().DatabaseName);

    ScriptedStation older;
    ASSERT_TRUE(older.Connect(p.Server().TcpPort()));
    older.Send(NetJob::SignOn, QStringLiteral("{older}"));
    older.Send(NetJob::Version, QStringLiteral("8.0.0.0"));
    const auto refused = older.WaitForJob(NetJob::Version);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->payload, QStringLiteral(NUVIK_FILE_VERSION));
    EXPECT_FALSE(older.WaitForJob(NetJob::LoginData, 500).has_value());
    same.Abort();
    older.Abort();
}

TEST(ProgramWiring, AStationFindsTheProgramAtTheAddressItsServerListensOn)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // The program's server is kept to 127.0.0.1: a station asking for it must be told that
    // address, not one of this computer's others, where nothing listens.
    QUdpSocket station;
    ASSERT_TRUE(station.bind(QHostAddress(QHostAddress::LocalHost), 0));
    station.writeDatagram(QByteArray("GetServerIP"), QHostAddress(QHostAddress::LocalHost),
                          p.Server().UdpPort());
    ASSERT_TRUE(WaitUntil([&] { return station.hasPendingDatagrams(); }));
    EXPECT_EQ(station.receiveDatagram().data(), QByteArray("127.0.0.1"));
}

TEST(ProgramWiring, AWindowsCommittedSaveReachesEveryStationAndRefreshesTheOtherWindowsButNotItself)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& withDatabase = p.Station(QStringLiteral("Kasse"));
    ScriptedStation& withoutDatabase = p.Station(QStringLiteral("Ansage"), false);
    HorseWindow* other = openHorseWindow(p);
    HorseWindow* saving = openHorseWindow(p);

    saving->qry()->insert();
    saving->qry()->setValue(QStringLiteral("NAME"), QStringLiteral("Donnerhall"));
    saving->qry()->setValue(QStringLiteral("ERSATZ"), QStringLiteral("0"));
    ASSERT_TRUE(saving->SpeichernPruefen(false)) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();

    for (ScriptedStation* s : {&withDatabase, &withoutDatabase}) {
        const auto job = s->WaitForJob(DataJob::Pferde);
        ASSERT_TRUE(job.has_value());
        EXPECT_EQ(job->payload, QString());
    }
    EXPECT_TRUE(other->tiRefresh().isActive());
    EXPECT_FALSE(saving->tiRefresh().isActive());
    // The horse lookup re-read its rows on the job.
    EXPECT_EQ(horsesIn(*p.Lookups().qryPferde, QStringLiteral("Donnerhall")), 1);
}

TEST(ProgramWiring, AStationsDataJobRefreshesTheOfficesWindowsAndLookupsAndGoesOnToTheOtherStations)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& sender = p.Station(QStringLiteral("Richter A"));
    ScriptedStation& other = p.Station(QStringLiteral("Richter B"));
    HorseWindow* active = openHorseWindow(p);
    ASSERT_EQ(p.Main().mdiArea()->activeSubWindow()->widget(), active);

    stationWritesHorse(p, QStringLiteral("Quidam"));
    sender.Send(DataJob::Pferde);

    ASSERT_TRUE(WaitUntil([&] { return horsesIn(*p.Lookups().qryPferde, QStringLiteral("Quidam")) == 1; }));
    // No window sent it: the active window refreshes too.
    EXPECT_TRUE(active->tiRefresh().isActive());
    EXPECT_TRUE(other.WaitForJob(DataJob::Pferde).has_value());
    EXPECT_FALSE(sender.TakeJob(DataJob::Pferde).has_value());
}

TEST(ProgramWiring, TheHorseListSavesAnnouncesItsJobAndTheLookupFollows)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& station = p.Station(QStringLiteral("Meldestelle"));
    p.WhenModal([](QWidget* w) {
        auto* d = qobject_cast<TfrmBasisDialogData*>(w);
        ASSERT_NE(d, nullptr);
        Desktop::Key(Qt::Key_Insert, Qt::ControlModifier); // a new horse; the name field has the focus
        Desktop::Type(QStringLiteral("Rubin"));
        Desktop::ClickButton(d, QStringLiteral("&Speichern")); // posts the row
        Desktop::ClickButton(d, QStringLiteral("&Schließen")); // commits and closes
    });
    p.Click(QStringLiteral("miPferde"));

    EXPECT_TRUE(station.WaitForJob(DataJob::Pferde).has_value());
    EXPECT_EQ(horsesIn(*p.Lookups().qryPferde, QStringLiteral("Rubin")), 1);
    EXPECT_FALSE(p.Main().DatenSindNeu());
}

#include "ProgramWiringTest.moc"
