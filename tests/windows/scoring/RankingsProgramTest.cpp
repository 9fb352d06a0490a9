// Rankings in the whole program, on a private server with scripted stations: a ranking made through
// the ribbon's definition reaches the stations, the rankings window shows it, recalculates what a
// station changed before it prints, and tells the user when a ranking cannot be calculated.
#include "Desktop.h"
#include "Printouts.h"
#include "RunningProgram.h"
#include "TempDir.h"
#include "TournamentGenerator.h"
#include "app/TfrmMain.h"
#include "calculation/Calculations.h"
#include "calculation/RankingDefinition.h"
#include "common/CommonRoutines.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/RefreshRegistry.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataGrid.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "forms/RecordTableModel.h"
#include "windows/scoring/TfrmRangfolgen.h"
#include "windows/scoring/TfrmRangfolgenDef.h"
#include "windows/scoring/TfrmRangfolgenNeu.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

template <typename T> QPointer<QTimer> WhenModal(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        // The dialog may already have shown one of its own on top of it.
        T* d = nullptr;
        // Message boxes are answered by the running program's fixture.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w);
                t && t->isVisible() && t->isModal() && !qobject_cast<QMessageBox*>(w))
                d = t;
        if (!d)
            return;
        timer->stop();
        timer->deleteLater();
        act(d);
    });
    timer->start(10);
    return timer;
}

// A station's own connection to the program's database.
class StationDb {
public:
    explicit StationDb(RunningProgram& p)
    {
        db.open(p.DataModule().ConnectionParams(TDataMod::LocalServer, p.DataModule().Port()));
    }
    ~StationDb() { db.close(); }
    void exec(const QString& sql, const std::map<QString, Value>& params = {})
    {
        Transaction tr(db);
        Statement q(tr, sql);
        for (const auto& [name, value] : params)
            q.param(name) = value;
        q.execute();
        tr.commit();
    }
    QVariant scalar(const QString& sql, const std::map<QString, Value>& params = {})
    {
        Transaction tr(db, TransactionParams::reader());
        Statement q(tr, sql);
        for (const auto& [name, value] : params)
            q.param(name) = value;
        q.execute();
        return q.next() ? q.field(0).toVariant() : QVariant();
    }
    // A sheet whose judge score is the typed difficulty mark: the final score is the judges' mean.
    void sheet(int id)
    {
        exec(QStringLiteral(
                 "INSERT INTO BEWERTUNGSBOEGEN (ID, PRUEFUNGSART_ID, NAME, TITEL, END_FAKTOR, SCHW_FAKTOR,"
                 " GEWICHTUNG, LPO) VALUES (:id, 2, 'Test', 'Test', 1, 1, 0, '1')"),
             {{"id", id}});
    }
    void competition(int id, int sheetId, int richter = 2)
    {
        exec(QStringLiteral(
                 "INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID,"
                 " RICHTERANZAHL, ISTLPO, TITEL, DATUM) VALUES (:id, :id, 1, 2, :b, :n, '1', 'Einzel',"
                 " DATE '2025-07-05')"),
             {{"id", id}, {"b", sheetId}, {"n", richter}});
    }
    void vaulter(qint64 id, const QString& name, int pruefung)
    {
        exec(QStringLiteral("INSERT INTO DATEN (ID, ART_ID, VEREIN, NAME, VORNAME, LK, GESCHLECHT)"
                            " VALUES (:id, 2, 'RV Nord', :name, 'Anna', 'A', 'D')"),
             {{"id", Value(static_cast<std::int64_t>(id))}, {"name", name}});
        exec(QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(:d, :p, 0)"),
             {{"d", Value(static_cast<std::int64_t>(id))}, {"p", pruefung}});
        exec(QStringLiteral("UPDATE NOTEN SET GEMELDET = '1' WHERE DATEN_ID = :d"),
             {{"d", Value(static_cast<std::int64_t>(id))}});
    }
    void score(qint64 id, int pruefung, const QList<double>& marks)
    {
        for (int r = 0; r < marks.size(); ++r)
            score(id, pruefung, r + 1, marks[r]);
    }
    // What a score-entry window writes: a judge's mark.
    void score(qint64 id, int pruefung, int richter, double schw)
    {
        exec(QStringLiteral("UPDATE NOTENRICHTER SET SCHW = :s WHERE DATEN_ID = :d AND PRUEFUNG_ID = :p"
                            " AND RICHTER = :r"),
             {{"s", schw}, {"d", Value(static_cast<std::int64_t>(id))}, {"p", pruefung}, {"r", richter}});
    }
    // A final ranking of one competition, made and calculated as the wizard does.
    int ranking(int pruefung, const QString& titel, int richter = 2, int abteilungen = 1)
    {
        Transaction tr(db);
        RankingWizardRules::Parameter p;
        p.IPRUEFUNGSART = 2;
        p.IRICHTERANZAHL = richter;
        p.IABTEILUNGEN = abteilungen;
        p.ITITEL = titel;
        p.PR[0] = pruefung;
        p.LK[0] = QStringLiteral("A");
        const int id = RankingDefinition(tr).Anlegen(p, [&](int folgenId) {
            NoStatusBar status;
            RangfolgeRechnen(db, folgenId, true, &tr, false, status);
        });
        tr.commit();
        return id;
    }

    Connection db;
};

// Two vaulters in competition 601 (judges' marks 7 and 8, 6 and 6); one in 602, whose judge count
// was never set.
void tournament(StationDb& s)
{
    s.sheet(1000);
    s.competition(601, 1000);
    s.competition(602, 1000, 0);
    s.vaulter(1, QStringLiteral("Arnold"), 601);
    s.vaulter(2, QStringLiteral("Berger"), 601);
    s.vaulter(3, QStringLiteral("Conrad"), 602);
    s.score(1, 601, 1, 7);
    s.score(1, 601, 2, 8);
    s.score(2, 601, 1, 6);
    s.score(2, 601, 2, 6);
    s.score(3, 602, 1, 5);
}

TfrmRangfolgen* rankingsWindow(RunningProgram& p)
{
    for (QMdiSubWindow* sub : p.Main().mdiArea()->subWindowList())
        if (auto* w = qobject_cast<TfrmRangfolgen*>(sub->widget()))
            return w;
    return nullptr;
}

// The rankings window opened from the ribbon and showing the tab of the kind art.
TfrmRangfolgen* rankingsWindowOnTab(RunningProgram& p, int art)
{
    if (!p.Click(QStringLiteral("miRangfolgen")))
        return nullptr;
    TfrmRangfolgen* w = rankingsWindow(p);
    if (w && w->tc()->currentIndex() != art - 1 &&
        !Desktop::Click(w->tc(), w->tc()->tabRect(art - 1).center()))
        return nullptr;
    return w;
}

} // namespace

TEST(RankingsProgram, ARankingMadeThroughTheDefinitionReachesTheStationsCalculated)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    tournament(db);
    ScriptedStation& station = p.Station(QStringLiteral("Ansage"));

    bool finished = false;
    WhenModal<TfrmRangfolgenDef>([&](TfrmRangfolgenDef* def) {
        // No ranking yet: the wizard comes at once.
        WhenModal<TfrmRangfolgenNeu>([&, def](TfrmRangfolgenNeu* w) {
            w->rgArt()->button(2)->click();
            w->rgTemp()->button(0)->click();
            QTest::keyClick(w, Qt::Key_Return);
            w->grdPruefungen()->selectRow(0); // 601
            QTest::keyClick(w, Qt::Key_Return);
            QTest::keyClick(w, Qt::Key_Return); // "&Fertig"
            finished = w->FolgenID > 0;
            if (w->isVisible())
                w->reject();
            QTimer::singleShot(0, def, [def] { def->btnOK()->click(); });
        });
    });
    p.Click(QStringLiteral("miRangfolgenDef"));
    ASSERT_TRUE(WaitUntil([&] { return !QApplication::activeModalWidget(); }));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(station.WaitForJob(DataJob::Rangfolgen).has_value());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT TITEL FROM RANGFOLGEN")).toString(),
              QStringLiteral("Rangfolge der A-Einzelvoltigierer"));
    // Calculated and placed at once: Arnold 7.5 first, Berger 6 second.
    EXPECT_EQ(
        db
            .scalar(QStringLiteral(
                "SELECT LIST(CAST(ENDNOTE AS NUMERIC(9, 3)) || '/' || PLATZ, ' ') FROM (SELECT ENDNOTE, PLATZ"
                " FROM RANGFOLGENDETAIL ORDER BY PLATZ)"))
            .toString(),
        QStringLiteral("7.500/1 6.000/2"));
    EXPECT_FALSE(p.Main().DatenSindNeu());
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

TEST(RankingsProgram, TheWindowRecalculatesWhatAStationChangedBeforeItPrints)
{
    // The templates of the staged program folder.
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    RunningProgram p;
    // Without the automatic refresh a change only re-reads the rows.
    p.SetSetting(QStringLiteral("frmOptionen/chbRangfolgenAutoRefresh/Checked"), QStringLiteral("0"));
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    tournament(db);
    const int id = db.ranking(601, QStringLiteral("Einzel A"));
    ScriptedStation& station = p.Station(QStringLiteral("Ansage"));

    p.Click(QStringLiteral("miRangfolgen"));
    TfrmRangfolgen* w = rankingsWindow(p);
    ASSERT_NE(w, nullptr) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Desktop::Key(Qt::Key_E, Qt::ControlModifier)); // "Einzel (Strg+E)"
    ASSERT_EQ(w->tc()->currentIndex(), 1);
    ASSERT_EQ(w->FolgenID(), id);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Rangfolgen (Einzel A)"));
    ASSERT_EQ(w->qryDetail()->rowCount(), 2);
    // Two judges: A and B with their places, C to F hidden.
    DataGrid* g = w->grdDetail();
    EXPECT_FALSE(g->view()->isColumnHidden(g->model()->columnOf(QStringLiteral("RICHTERB"))));
    EXPECT_TRUE(g->view()->isColumnHidden(g->model()->columnOf(QStringLiteral("RICHTERC"))));
    EXPECT_TRUE(g->view()->isColumnHidden(g->model()->columnOf(QStringLiteral("PlatzTextF"))));
    EXPECT_EQ(w->qryDetail()->displayText(QStringLiteral("PlatzText")), QStringLiteral("1."));
    EXPECT_EQ(w->qryDetail()->displayText(QStringLiteral("Druckname")), QStringLiteral("Arnold, Anna"));
    Desktop::Screenshot(w, QStringLiteral("TfrmRangfolgen"));

    // A station raises Berger's marks; the database flags the row, the window shows it flagged.
    db.score(2, 601, 1, 9);
    db.score(2, 601, 2, 9);
    station.Send(DataJob::NotenEinzel);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return w->qryDetail()->locate(QStringLiteral("DATEN_ID"), 2) &&
                   w->qryDetail()->value(QStringLiteral("GEAENDERT")).toString() == QStringLiteral("1");
        },
        10000));
    EXPECT_FALSE(station.HasJob(DataJob::Rangfolgen));

    // Printing recalculates first, commits and tells the stations: the ribbon's preview, printed
    // into a PDF as its print button does.
    TempDir tmp;
    const QString pdf = tmp.file(QStringLiteral("rangfolge.pdf"));
    Desktop::WhenShown(QStringLiteral("QPrintPreviewDialog"),
                       [&](QWidget* preview) { Printouts::PreviewToPdf(preview, pdf); });
    ASSERT_TRUE(p.Click(QStringLiteral("miSeitenvorschau")));
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(station.WaitForJob(DataJob::Rangfolgen).has_value());
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL WHERE GEAENDERT = '1'")).toInt(), 0);
    const QString text = Printouts::PdfText(pdf);
    Printouts::Keep(pdf, QStringLiteral("Ple2.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Einzel A"))) << text.toStdString();
    const int berger = static_cast<int>(text.indexOf(QStringLiteral("Berger, Anna")));
    const int arnold = static_cast<int>(text.indexOf(QStringLiteral("Arnold, Anna")));
    EXPECT_GE(berger, 0);
    EXPECT_LT(berger, arnold); // now first
    EXPECT_TRUE(text.contains(QStringLiteral("9,000"))) << text.toStdString();
    // Two judges and no drop rule strike no score; one division prints no division column, and
    // a heading without "In der Prüfung" prints no brackets after the round.
    ASSERT_FALSE(p.Printed().isEmpty());
    EXPECT_FALSE(p.Printed().last().html.contains(QStringLiteral("<s>")))
        << p.Printed().last().html.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Abt."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Prüfung(en): 601, Durchgang 1\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("()"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Klasse(n): A"))) << text.toStdString();

    // Nothing flagged: printing again recalculates nothing and sends no job.
    Desktop::WhenShown(QStringLiteral("QPrintPreviewDialog"),
                       [&](QWidget* preview) { Printouts::PreviewToPdf(preview, pdf); });
    ASSERT_TRUE(p.Click(QStringLiteral("miSeitenvorschau")));
    EXPECT_FALSE(station.WaitForJob(DataJob::Rangfolgen, 500).has_value());
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

namespace {
// The scores of a printed row that are struck through, in the order printed.
QStringList struckIn(const QString& html, const QString& name)
{
    const qsizetype at = html.indexOf(name);
    if (at < 0)
        return {QStringLiteral("(row not printed)")};
    const qsizetype from = html.lastIndexOf(QStringLiteral("<tr"), at);
    const QString row = html.mid(from, html.indexOf(QStringLiteral("</tr>"), at) - from);
    QStringList struck;
    static const QRegularExpression s(QStringLiteral("<s>([^<]*)</s>"));
    for (auto m = s.globalMatch(row); m.hasNext();)
        struck << m.next().captured(1);
    return struck;
}
} // namespace

TEST(RankingsProgram, ThePrintoutStrikesTheDroppedJudgesAndPrintsTheDivisionsAndTheHeadingItHas)
{
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    // Three judges whose highest and lowest marks are struck, in two divisions.
    db.sheet(1000);
    db.competition(603, 1000, 3);
    db.exec(QStringLiteral("UPDATE PRUEFUNGEN SET STREICHUNG_ID = 1 WHERE ID = 603"));
    const QList<std::pair<QString, QList<double>>> vaulters = {
        {QStringLiteral("Dorn"), {9, 7, 8}},    // A and B struck
        {QStringLiteral("Eck"), {6, 8, 5}},     // B and C
        {QStringLiteral("Fink"), {5, 5, 5}},    // A (the first of equals) and C (the last)
        {QStringLiteral("Graf"), {7, 6.5, 7.5}} // C and B
    };
    for (int i = 0; i < vaulters.size(); ++i) {
        db.vaulter(10 + i, vaulters[i].first, 603);
        db.score(10 + i, 603, vaulters[i].second);
    }
    db.ranking(603, QStringLiteral("Einzel Finale"), 3, 2);
    db.exec(QStringLiteral("UPDATE RANGFOLGEN SET DURCHGANG = '2', INDERPRUEFUNG = 'Finale'"));

    p.Click(QStringLiteral("miRangfolgen"));
    TfrmRangfolgen* w = rankingsWindow(p);
    ASSERT_NE(w, nullptr) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Desktop::Key(Qt::Key_E, Qt::ControlModifier));
    ASSERT_EQ(w->qryDetail()->rowCount(), 4);
    Desktop::Screenshot(w, QStringLiteral("TfrmRangfolgen-Streichung"));

    TempDir tmp;
    const QString pdf = tmp.file(QStringLiteral("finale.pdf"));
    Desktop::WhenShown(QStringLiteral("QPrintPreviewDialog"),
                       [&](QWidget* preview) { Printouts::PreviewToPdf(preview, pdf); });
    ASSERT_TRUE(p.Click(QStringLiteral("miSeitenvorschau")));
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(p.Printed().isEmpty());
    EXPECT_TRUE(p.Printed().last().templateFile.endsWith(QStringLiteral("Ple3.rtm")));
    const QString html = p.Printed().last().html;
    EXPECT_EQ(struckIn(html, QStringLiteral("Dorn, Anna")), (QStringList{"9,000", "7,000"}));
    EXPECT_EQ(struckIn(html, QStringLiteral("Eck, Anna")), (QStringList{"8,000", "5,000"}));
    EXPECT_EQ(struckIn(html, QStringLiteral("Fink, Anna")), (QStringList{"5,000", "5,000"}));
    EXPECT_EQ(struckIn(html, QStringLiteral("Graf, Anna")), (QStringList{"6,500", "7,500"}));
    const QString text = Printouts::PdfText(pdf);
    Printouts::Keep(pdf, QStringLiteral("Ple3-Streichung.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Abt."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Durchgang 2 (Finale)"))) << text.toStdString();
}

TEST(RankingsProgram, EachKindsPrintoutHasItsHeadingWithoutEmptyPartsAndAGroupsMembersBelowIt)
{
    SetAppPath(QStringLiteral(NUVIK_STAGE_DIR));
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    TournamentGenerator(p.DataModule().FBConnection).generate({6, 36, 48}, 5);
    p.Click(QStringLiteral("miRangfolgen"));
    TfrmRangfolgen* w = rankingsWindow(p);
    ASSERT_NE(w, nullptr) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
    struct Kind {
        Qt::Key key;
        const char* templ;
    };
    const Kind kinds[] = {{Qt::Key_G, "Plg"}, {Qt::Key_E, "Ple"}, {Qt::Key_D, "Pld"}};
    TempDir tmp;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.templ);
        ASSERT_TRUE(Desktop::Key(k.key, Qt::ControlModifier));
        ASSERT_GT(w->FolgenID(), 0);
        const QString pdf = tmp.file(QString::fromLatin1(k.templ) + QStringLiteral(".pdf"));
        Desktop::WhenShown(QStringLiteral("QPrintPreviewDialog"),
                           [&](QWidget* preview) { Printouts::PreviewToPdf(preview, pdf); });
        ASSERT_TRUE(p.Click(QStringLiteral("miSeitenvorschau")));
        EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
        ASSERT_FALSE(p.Printed().isEmpty());
        EXPECT_TRUE(QFileInfo(p.Printed().last().templateFile).fileName().startsWith(QLatin1String(k.templ)));
        const QString text = Printouts::PdfText(pdf);
        Printouts::Keep(pdf, QString::fromLatin1(k.templ) + QStringLiteral("-Turnier.pdf"));
        // The round is printed; an empty "In der Prüfung" leaves no brackets behind it.
        EXPECT_TRUE(text.contains(QStringLiteral(", Durchgang "))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("()"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Abt."))) << text.toStdString();
        if (k.key == Qt::Key_G) {
            // Every member of every group, by the line-up of its entry, with the position it has there.
            const QStringList members =
                p.Scalar(
                     QStringLiteral("SELECT LIST(G.POS || '. ' || G.VORNAME || ' ' || G.NACHNAME, '|') FROM "
                                    "RANGFOLGENDETAIL R JOIN GRUPPENVOLTIS G ON G.DATEN_ID = R.DATEN_ID AND "
                                    "G.PRUEFUNG_ID = R.PRUEFUNG_ID WHERE R.RANGFOLGEN_ID = %1")
                         .arg(w->FolgenID()))
                    .toString()
                    .split(QLatin1Char('|'));
            ASSERT_FALSE(members.first().isEmpty()) << "the fixture needs a group with its line-up";
            for (const QString& m : members)
                EXPECT_TRUE(text.contains(m)) << m.toStdString() << "\n" << text.toStdString();
        }
    }
}

TEST(RankingsProgram, ARankingThatCannotBeCalculatedIsReportedWhenItPrintsAndRefreshesItselfWhenAsked)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    tournament(db);
    db.ranking(601, QStringLiteral("Einzel A"));
    db.exec(QStringLiteral("UPDATE RANGFOLGEN SET TEMP = '1'")); // listed first below
    ScriptedStation& station = p.Station(QStringLiteral("Ansage"));

    p.Click(QStringLiteral("miRangfolgen"));
    TfrmRangfolgen* w = rankingsWindow(p);
    ASSERT_NE(w, nullptr) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
    w->miEinzel()->trigger();

    // With the automatic refresh (the default) a station's change is recalculated silently.
    db.score(2, 601, 1, 9);
    db.score(2, 601, 2, 9);
    station.Send(DataJob::NotenEinzel);
    ASSERT_TRUE(WaitUntil(
        [&] {
            return db.scalar(QStringLiteral("SELECT ENDNOTE FROM RANGFOLGENDETAIL WHERE DATEN_ID = 2"))
                       .toDouble() == 9.0;
        },
        10000));
    EXPECT_FALSE(station.WaitForJob(DataJob::Rangfolgen, 300).has_value());

    // The ranking of 602 without judges: the preview command reports it and shows nothing.
    StationDb(p).exec(QStringLiteral("UPDATE RANGFOLGEN SET TEMP = '0'"));
    Transaction tr(db.db);
    {
        RankingWizardRules::Parameter par;
        par.IPRUEFUNGSART = 2;
        par.IRICHTERANZAHL = 0;
        par.ITITEL = QStringLiteral("Einzel B");
        par.PR[0] = 602;
        par.LK[0] = QStringLiteral("A");
        RankingDefinition(tr).Anlegen(par, [](int) {});
        tr.commit();
    }
    w->CommitAndRefresh(true, false, QString(), true, true);
    ASSERT_TRUE(w->qry()->locate(QStringLiteral("TITEL"), QStringLiteral("Einzel B")));
    w->activateWindow();
    p.Main().mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
    bool previewShown = false;
    QPointer<QTimer> waiting = WhenModal<QDialog>([&](QDialog* d) {
        previewShown = true;
        d->reject();
    });
    p.Click(QStringLiteral("miSeitenvorschau"));
    QTest::qWait(200);
    delete waiting.data();
    EXPECT_FALSE(previewShown);
    ASSERT_FALSE(p.MessageTexts().isEmpty());
    EXPECT_TRUE(p.MessageTexts().last().contains(QStringLiteral("Division durch 0")))
        << p.MessageTexts().join(QLatin1Char('\n')).toStdString();

    // The main window's refresh command (F5) reports it too.
    const auto before = p.MessageTexts().size();
    p.Click(QStringLiteral("miAktualisieren"));
    ASSERT_GT(p.MessageTexts().size(), before);
    EXPECT_TRUE(p.MessageTexts().last().contains(QStringLiteral("Division durch 0")));
}

TEST(RankingsProgram, TheRefreshCommandShowsItsProgressInTheStatusLineAsOftenAsAnEyeCanFollow)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb s(p);
    TournamentGenerator(s.db).generate({4, 600, 1200}, 11);
    // The ranking with the most rows, every row of it flagged.
    int id = 0, art = 0, rows = 0;
    {
        Transaction tr(s.db, TransactionParams::reader());
        Statement q(tr,
                    QStringLiteral("SELECT FIRST 1 R.ID, R.ART_ID, (SELECT COUNT(*) FROM RANGFOLGENDETAIL D"
                                   " WHERE D.RANGFOLGEN_ID = R.ID) N FROM RANGFOLGEN R ORDER BY 3 DESC"));
        q.execute();
        ASSERT_TRUE(q.next());
        id = q.field(0).toInt();
        art = q.field(1).toInt();
        rows = q.field(2).toInt();
    }
    ASSERT_GE(rows, 100);
    s.exec(QStringLiteral("UPDATE RANGFOLGENDETAIL SET GEAENDERT = '1' WHERE RANGFOLGEN_ID = :id"),
           {{"id", id}});

    // The ranking chosen in the window, as a person chooses it: its tab, then its row of the list.
    TfrmRangfolgen* w = rankingsWindowOnTab(p, art);
    ASSERT_NE(w, nullptr);
    QTableView* list = w->grdKopf()->view();
    const int idField = w->qry()->fieldIndex(QStringLiteral("ID"));
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        const int row = w->grdKopf()->sourceRowOf(r);
        if (row >= 0 && w->qry()->valueAt(row, idField).toInt() == id) {
            ASSERT_TRUE(Desktop::ClickCell(list, list->model()->index(r, 1)));
        }
    }
    ASSERT_EQ(w->FolgenID(), id);

    // What the status line shows while the refresh command runs, and how often it is painted.
    QStringList shown;
    QObject::connect(&p.Main(), &TfrmMain::statusTextShown, [&](const QString& t) { shown << t; });
    auto* bar = p.Main().findChild<QProgressBar*>(QStringLiteral("statProgress"));
    ASSERT_NE(bar, nullptr);
    int progressMax = 0, progressValue = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int v) {
        progressMax = std::max(progressMax, bar->maximum());
        progressValue = std::max(progressValue, v);
    });
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } statInfoPaints;
    p.Main().statusItem(QStringLiteral("statInfo"))->installEventFilter(&statInfoPaints);
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(p.Click(QStringLiteral("miAktualisieren")));
    const qint64 ms = t.elapsed();
    p.Main().statusItem(QStringLiteral("statInfo"))->removeEventFilter(&statInfoPaints);

    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Rechne "))) << shown.first().toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Platzieren")));
    EXPECT_EQ(p.Main().statusText(), QString()) << "the line is free again at the end";
    EXPECT_EQ(progressMax, rows) << "the progress bar counts the rows";
    EXPECT_GT(progressValue, 0);
    // The line is painted as often as an eye can follow, not once for every row calculated.
    EXPECT_GE(statInfoPaints.paints, 1);
    EXPECT_LE(statInfoPaints.paints, ms / TfrmMain::StatusRepaintMs + 4)
        << statInfoPaints.paints << " paints of the status line in " << ms << " ms for " << rows << " rows";
    // The window shows the ranking recalculated: no row is in the changed style any more.
    const int flag = w->qryDetail()->fieldIndex(QStringLiteral("GEAENDERT"));
    ASSERT_GT(w->qryDetail()->rowCount(), 0);
    for (int r = 0; r < w->qryDetail()->rowCount(); ++r)
        EXPECT_NE(w->qryDetail()->valueAt(r, flag).toString(), QStringLiteral("1")) << "row " << r;
}

TEST(RankingsProgram, RefreshesTypedAheadThroughTheRankingsCalculateAndAnnounceEachAndReadTheWindowOnce)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb s(p);
    TournamentGenerator(s.db).generate({20, 600, 1200}, 11);
    ScriptedStation& station = p.Station(QStringLiteral("Ansage"));
    // The kind with the most rankings, every row of them flagged by new scores.
    const int art = s.scalar(QStringLiteral("SELECT FIRST 1 ART_ID FROM RANGFOLGEN GROUP BY ART_ID"
                                            " ORDER BY COUNT(*) DESC"))
                        .toInt();
    s.exec(QStringLiteral("UPDATE RANGFOLGENDETAIL SET GEAENDERT = '1'"));

    TfrmRangfolgen* w = rankingsWindowOnTab(p, art);
    ASSERT_NE(w, nullptr);
    // The list's first ranking clicked; then F5 and the down arrow typed ahead for every ranking.
    QTableView* list = w->grdKopf()->view();
    int first = -1;
    for (int r = 0; r < list->model()->rowCount() && first < 0; ++r)
        if (w->grdKopf()->sourceRowOf(r) >= 0)
            first = r;
    ASSERT_GE(first, 0);
    ASSERT_TRUE(Desktop::ClickCell(list, list->model()->index(first, 1)));
    const int rankings = w->qry()->rowCount();
    ASSERT_GE(rankings, 4);
    QList<int> keys;
    for (int i = 0; i < rankings; ++i)
        keys << Qt::Key_F5 << Qt::Key_Down;

    int refreshes = 0, listReads = 0, rowReads = 0;
    QObject::connect(p.Main().action(QStringLiteral("miAktualisieren")), &QAction::triggered,
                     [&refreshes] { ++refreshes; });
    QObject::connect(w->qry(), &RecordSet::reset, [&listReads] { ++listReads; });
    QObject::connect(w->qryDetail(), &RecordSet::reset, [&rowReads] { ++rowReads; });
    station.ClearReceived();
    ASSERT_TRUE(Desktop::TypeAhead(keys));
    ASSERT_TRUE(WaitUntil([&] { return refreshes == rankings && w->updatesEnabled(); }, 60000))
        << refreshes << " of " << rankings << " refreshes";
    QTest::qWait(200);

    // Every ranking recalculated and announced to the stations as it was done.
    EXPECT_EQ(
        s.scalar(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGENDETAIL D JOIN RANGFOLGEN R"
                                " ON R.ID = D.RANGFOLGEN_ID WHERE R.ART_ID = :art AND D.GEAENDERT = '1'"),
                 {{"art", art}})
            .toInt(),
        0);
    int announced = 0;
    for (const NetProtocol::JobLine& line : station.Received())
        if (line.job == DataJob::Rangfolgen)
            ++announced;
    EXPECT_EQ(announced, rankings);
    // The window read its list once for the refreshes typed ahead, not once for each, and shows
    // the last ranking with its rows up to date.
    EXPECT_GE(listReads, 1);
    EXPECT_LT(listReads, rankings) << listReads << " reads for " << rankings << " refreshes";
    // Nor the rows of each ranking the arrow key passed: those of the ranking it stopped on.
    EXPECT_GE(rowReads, 1);
    EXPECT_LT(rowReads, rankings) << rowReads << " reads of rows for " << rankings << " refreshes";
    EXPECT_TRUE(w->updatesEnabled());
    const int flag = w->qryDetail()->fieldIndex(QStringLiteral("GEAENDERT"));
    const int ranking = w->qryDetail()->fieldIndex(QStringLiteral("RANGFOLGEN_ID"));
    ASSERT_GT(w->qryDetail()->rowCount(), 0);
    for (int r = 0; r < w->qryDetail()->rowCount(); ++r) {
        EXPECT_NE(w->qryDetail()->valueAt(r, flag).toString(), QStringLiteral("1")) << "row " << r;
        EXPECT_EQ(w->qryDetail()->valueAt(r, ranking).toInt(), w->FolgenID()) << "row " << r;
    }
    EXPECT_TRUE(p.MessageTexts().isEmpty()) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
}

TEST(RankingsProgram, ARankingMadeWhileTheRankingsWindowIsOpenShowsThereWithItsNextRefresh)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    StationDb db(p);
    tournament(db);
    p.Click(QStringLiteral("miRangfolgen"));
    TfrmRangfolgen* w = rankingsWindow(p);
    ASSERT_NE(w, nullptr) << p.MessageTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(Desktop::Key(Qt::Key_E, Qt::ControlModifier)); // "Einzel (Strg+E)"
    ASSERT_EQ(w->grdKopf()->model()->rowCount(), 0);

    WhenModal<TfrmRangfolgenDef>([&](TfrmRangfolgenDef* def) {
        WhenModal<TfrmRangfolgenNeu>([&, def](TfrmRangfolgenNeu* n) {
            n->rgArt()->button(2)->click();
            n->rgTemp()->button(0)->click();
            QTest::keyClick(n, Qt::Key_Return);
            n->grdPruefungen()->selectRow(0);
            QTest::keyClick(n, Qt::Key_Return);
            QTest::keyClick(n, Qt::Key_Return); // "&Fertig"
            if (n->isVisible())
                n->reject();
            QTimer::singleShot(0, def, [def] { def->btnOK()->click(); });
        });
    });
    p.Click(QStringLiteral("miRangfolgenDef"));
    ASSERT_TRUE(WaitUntil([&] { return !QApplication::activeModalWidget(); }));
    ASSERT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM RANGFOLGEN")).toInt(), 1);

    // The page of individuals lists the new ranking without a refresh asked for, once the
    // window's refresh timer (five seconds after the last change job) has run.
    EXPECT_TRUE(WaitUntil([&] { return w->grdKopf()->model()->rowCount() == 1; }, 10000))
        << w->grdKopf()->model()->rowCount();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Rangfolgen (Rangfolge der A-Einzelvoltigierer)"));
}
