// Score entry on a large generated tournament, in the whole program: nuvik's start in this
// process on its private server, with client stations signed on over 127.0.0.1. A scorer opens
// the national individuals' window from the ribbon, types a complete judge row and saves it,
// 200 times. Prints the latency of one key stroke until the window has painted what it changed
// (what the judge sees), and of one save (post, commit and the job to the other windows and every
// station), each as median and 99th percentile, the time until the job has reached a station, and
// beside them floors measured in the same run: for the key stroke the same keys typed into a bare
// line edit on the same desktop until it has painted, for the save one UPDATE of the row and its
// commit on a connection of its own.
//
//     bench_score_entry [competitions participants entries [stations]]   (default 300 3000 10000 5)
#include "RunningProgram.h"
#include "TestDesktop.h"
#include "TournamentGenerator.h"
#include "app/TfrmMain.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/RefreshRegistry.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/RecordSet.h"
#include "windows/scoring/TfrmNoteneingabeLPOEinzel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {
double percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<qsizetype>(p * static_cast<double>(v.size() - 1));
    return v[i];
}

void line(const char* what, const QList<double>& ms, const QList<double>& floorMs)
{
    std::printf("%-34s median %7.2f ms  p99 %7.2f ms   floor median %7.2f ms  p99 %7.2f ms\n", what,
                percentile(ms, 0.5), percentile(ms, 0.99), percentile(floorMs, 0.5),
                percentile(floorMs, 0.99));
}

// The time from a key sent to target until the first paint of a widget of window after it (at
// most 100 ms of waiting; a key that changes nothing on the screen counts until it was handled).
class PaintAfterKey : public QObject {
public:
    explicit PaintAfterKey(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintAfterKey() override { qApp->removeEventFilter(this); }
    double key(QWidget* target, int k)
    {
        QElapsedTimer t;
        t.start();
        m_painted = -1;
        m_clock = &t;
        QTest::keyClick(target, Qt::Key(k));
        const double dispatched = t.nsecsElapsed() / 1e6;
        while (m_painted < 0 && t.elapsed() < 100)
            QApplication::processEvents();
        m_clock = nullptr;
        return m_painted >= 0 ? m_painted : dispatched;
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (m_clock && m_painted < 0 && e->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && (w == m_window || m_window->isAncestorOf(w)))
                m_painted = m_clock->nsecsElapsed() / 1e6;
        }
        return false;
    }

private:
    QWidget* m_window;
    QElapsedTimer* m_clock = nullptr;
    double m_painted = -1;
};

} // namespace

int main(int argc, char** argv)
{
    // The running program on a desktop of its own, as in front of a person.
    TestDesktop desktop;
    if (!desktop.start())
        return 1;
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int competitions = a.size() > 3 ? a[1].toInt() : 300;
    const int participants = a.size() > 3 ? a[2].toInt() : 3000;
    const int entries = a.size() > 3 ? a[3].toInt() : 10000;
    const int stationCount = a.size() > 4 ? a[4].toInt() : 5;

    RunningProgram p;
    // After the last input the scorer stays with the judge, so the save is measured on its own.
    p.SetSetting(QStringLiteral("frmOptionen/chbZumNaechstenRichter/Checked"), QStringLiteral("0"));
    if (!p.Start())
        return 1;
    TournamentGenerator(p.DataModule().FBConnection).generate({competitions, participants, entries}, 4711);
    QList<ScriptedStation*> stations;
    for (int i = 0; i < stationCount; ++i)
        stations << &p.Station(QStringLiteral("Station %1").arg(i + 1));

    p.Click(QStringLiteral("miLPOEinzel"));
    QMdiSubWindow* sub = p.Main().mdiArea()->activeSubWindow();
    auto* w = sub ? qobject_cast<TfrmNoteneingabeLPOEinzel*>(sub->widget()) : nullptr;
    if (!w)
        return 1;
    sub->showMaximized();
    QApplication::processEvents();
    const int rows = w->qry()->rowCount();
    std::printf(
        "%d competitions, %d participants, %d entries; %d national individual entries; %lld stations\n",
        competitions, participants, entries, rows, static_cast<long long>(stations.size()));
    if (rows == 0)
        return 1;

    // The floor's own connection, as a station's.
    Connection floorDb;
    floorDb.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));

    // The key floor: a bare line edit in a window of its own on the same desktop.
    QWidget bare;
    auto* bareEdit = new QLineEdit(&bare);
    bare.resize(300, 60);
    bare.show();
    PaintAfterKey windowPaint(w);
    PaintAfterKey barePaint(&bare);

    QList<double> keys, saves, arrivals, floorKeys, floorSaves;
    QElapsedTimer t;
    const int runs = 200;
    for (int run = 0; run < runs; ++run) {
        w->qry()->moveTo(run % rows);
        w->tcRichter()->setCurrentIndex(0);
        QApplication::processEvents();
        for (QWidget* eingabe : w->Eingaben()) {
            auto* e = qobject_cast<QLineEdit*>(eingabe);
            if (!e || e->maxLength() <= 2)
                continue; // counts and protocol cells take whole numbers and letters, not scores
            e->setFocus();
            e->selectAll();
            for (const Qt::Key k : {Qt::Key_7, Qt::Key_Comma, Qt::Key_5, Qt::Key_Return})
                keys << windowPaint.key(QApplication::focusWidget(), k);
        }
        QApplication::processEvents();
        for (ScriptedStation* s : stations)
            s->ClearReceived();
        t.restart();
        w->SpeichernPruefen(false); // post, commit, job
        saves << t.nsecsElapsed() / 1e6;
        if (!stations.isEmpty()) {
            if (!stations.last()->WaitForJob(DataJob::NotenEinzel, 5000))
                return 1;
            arrivals << t.nsecsElapsed() / 1e6;
        }

        // The floor: the same row written and committed without a window.
        const qint64 id = w->qry()->value(QStringLiteral("ID")).toLongLong();
        const int pruefung = w->qry()->value(QStringLiteral("PRUEFUNG_ID")).toInt();
        t.restart();
        Transaction tr(floorDb, TransactionParams::window());
        Statement st(
            tr, QStringLiteral("UPDATE NOTENRICHTER SET SCHW = 7.5, SPERRE = '0' WHERE DATEN_ID = :ID AND "
                               "PRUEFUNG_ID = :P AND RICHTER = 1"));
        st.param(QStringLiteral("ID")) = Value(static_cast<std::int64_t>(id));
        st.param(QStringLiteral("P")) = Value(pruefung);
        st.execute();
        tr.commit();
        floorSaves << t.nsecsElapsed() / 1e6;
        bareEdit->clear();
        QApplication::processEvents();
        for (int i = 0; i < 3; ++i)
            for (const Qt::Key k : {Qt::Key_7, Qt::Key_Comma, Qt::Key_5})
                floorKeys << barePaint.key(bareEdit, k);
    }
    std::printf("%d judge rows typed and saved, %lld key strokes\n", runs,
                static_cast<long long>(keys.size()));
    line("key stroke until painted", keys, floorKeys);
    line("save (post, commit, job)", saves, floorSaves);
    if (!arrivals.isEmpty())
        line("save until the job is at a station", arrivals, floorSaves);
    std::printf("targets: key stroke p99 < 16 ms, save p99 < 50 ms\n");
    floorDb.close();
    p.Main().AlleSchliessen();
    return 0;
}
