// The participant data export of the ribbon in the running program: the save dialog, the
// overwrite question and the files, read back by an independent reader (openpyxl).
#include "RunningProgram.h"
#include "TempDir.h"
#include "app/DatenExport.h"
#include "app/Optionen.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

namespace {
// Three competitions, individual vaulters (one in three competitions, one without horse and
// lunger, one whose club looks like a formula), one pas de deux, no group.
void fillTournament(RunningProgram& p)
{
    p.ExecSql({
        QStringLiteral("INSERT INTO PFERDE (ID, NAME, FN_NUMMER) VALUES (901, 'Donnerhall', 'DE 431')"),
        QStringLiteral("INSERT INTO LONGENFUEHRER (ID, NAME, FN_NUMMER) VALUES (902, 'Lotte Longe', 4711)"),
        QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, "
                       "RICHTERANZAHL, ISTLPO) VALUES (9001, 2, 1, 2, 4, 2, '0')"),
        QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, "
                       "RICHTERANZAHL, ISTLPO) VALUES (9002, 1, 2, 2, 4, 2, '0')"),
        QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, "
                       "RICHTERANZAHL, ISTLPO) VALUES (9003, 1, 1, 2, 4, 2, '0')"),
        QStringLiteral("INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, "
                       "RICHTERANZAHL, ISTLPO) VALUES (9004, 5, 1, 3, 6, 2, '0')"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VORNAME, VEREIN, FN_NUMMER, STARTNR, GEBJAHR, "
                       "GESCHLECHT, EMAIL) VALUES (801, 2, 'Adler', 'Zoe', 'RV \"Nord\"', 10001, 12, '2010', "
                       "'Damen', 'zoe@example.org')"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VORNAME, VEREIN, STARTNR) VALUES "
                       "(802, 2, 'Ärger', 'Bea', '=SUMME(1;2)', 13)"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VORNAME, VEREIN, STARTNR) VALUES "
                       "(803, 2, 'Adler', 'Anna', 'RV Süd', 14)"),
        QStringLiteral("INSERT INTO DATEN (ID, ART_ID, NAME, VORNAME, VEREIN, NAME2, VORNAME2, VEREIN2, "
                       "FN_NUMMER2, STARTNR) VALUES (804, 3, 'Berg', 'Carla', 'RV Ost', 'Tal', 'Dora', "
                       "'RV West', 20002, 3)"),
        QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(801, 9001, 0)"),
        QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(801, 9002, 0)"),
        QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(801, 9003, 0)"),
        QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(802, 9003, 0)"),
        QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(803, 9003, 0)"),
        QStringLiteral("EXECUTE PROCEDURE ENABLEPRUEFUNG(804, 9004, 0)"),
        QStringLiteral("UPDATE NOTEN SET PFERDE_ID = 901, LONGENFUEHRER_ID = 902 WHERE DATEN_ID = 803"),
        QStringLiteral("UPDATE NOTEN SET STARTNR = 7 WHERE DATEN_ID = 803"),
    });
}

// The next save dialog gets this file; proposed receives the name it proposed.
void chooseFile(const QString& file, QString* proposed = nullptr)
{
    // Typed into the name field and confirmed with Enter, as the user does.
    Desktop::WhenFileDialog(file, [proposed](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        if (proposed && !dlg->selectedFiles().isEmpty())
            *proposed = QFileInfo(dlg->selectedFiles().first()).fileName();
    });
}

// The workbook as openpyxl reads it: rows of cells, each [type, value] (type "s" text, "n"
// number, "f" formula).
QJsonArray readWorkbook(const QString& file)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral(
                  "import sys, json, openpyxl\n"
                  "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                  "print(json.dumps([[[c.data_type, c.value] for c in row] for row in ws.iter_rows()]))\n"),
              file});
    if (!py.waitForFinished(30000) || py.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(py.readAllStandardOutput()).array();
}

QString cellText(const QJsonArray& rows, int row, int column)
{
    const QJsonValue v = rows[row].toArray()[column].toArray()[1];
    return v.isDouble() ? QString::number(v.toDouble(), 'f', 0) : v.toString();
}
} // namespace

TEST(ExportProgram, SpreadsheetOfIndividualsHasTheColumnsOrderAndPerCompetitionNumbers)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    fillTournament(p);
    Optionen::current().Startnummern = 1; // "Für jede Prüfung neu vergeben"
    TempDir dir;
    QString proposed;
    chooseFile(dir.path() + QStringLiteral("/einzel"), &proposed); // typed without extension
    p.Click(QStringLiteral("miExportExcelEinzel"));
    EXPECT_EQ(proposed, QStringLiteral("Einzel-Daten.xlsx"));
    const QString file = dir.path() + QStringLiteral("/einzel.xlsx");
    ASSERT_TRUE(QFile::exists(file)) << p.MessageTexts().join(u'\n').toStdString();

    const QJsonArray rows = readWorkbook(file);
    ASSERT_EQ(rows.size(), 6); // captions and five entries, one vaulter in three competitions
    QStringList captions;
    for (int c = 0; c < rows[0].toArray().size(); ++c)
        captions << cellText(rows, 0, c);
    EXPECT_EQ(captions, (QStringList{"Prüfung", "Durchgang", "Name", "Vorname", "Personennr.", "Verein",
                                     "Landesverband", "Jahrgang", "Damen / Herren", "Startnr.", "Klasse",
                                     "Longe", "Personennr. Longe", "Pferd", "Eintragungsnr.",
                                     "Ansprechpartner", "Handy", "Telefon", "E-Mail"}));
    // Competition, round, name, first name; "Ärger" sorts among the A's after "Adler".
    const QStringList expected[] = {{"1", "1", "Adler", "Anna"},
                                    {"1", "1", "Adler", "Zoe"},
                                    {"1", "1", "Ärger", "Bea"},
                                    {"1", "2", "Adler", "Zoe"},
                                    {"2", "1", "Adler", "Zoe"}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(cellText(rows, r + 1, c), expected[r][c]) << "row " << r + 1 << " column " << c;
    // The entry's own start number, shown with three digits, horse and lunger of the entry.
    EXPECT_EQ(cellText(rows, 1, 9), QStringLiteral("007"));
    EXPECT_EQ(cellText(rows, 1, 11), QStringLiteral("Lotte Longe"));
    EXPECT_EQ(cellText(rows, 1, 12), QStringLiteral("4711"));
    EXPECT_EQ(cellText(rows, 1, 13), QStringLiteral("Donnerhall"));
    EXPECT_EQ(cellText(rows, 1, 14), QStringLiteral("DE 431"));
    // Without horse and lunger: empty cells. A club that looks like a formula stays text.
    for (int c = 11; c <= 14; ++c)
        EXPECT_TRUE(cellText(rows, 3, c).isEmpty()) << c;
    const QJsonArray club = rows[3].toArray()[5].toArray();
    EXPECT_EQ(club[0].toString(), QStringLiteral("s"));
    EXPECT_EQ(club[1].toString(), QStringLiteral("=SUMME(1;2)"));

    // With one number per participant the participant's number is exported.
    Optionen::current().Startnummern = 0;
    p.Answer = [](const MessageRequest&) { return mrYes; };
    chooseFile(file);
    p.Click(QStringLiteral("miExportExcelEinzel"));
    ASSERT_EQ(p.Messages().asked.size(), 1);
    EXPECT_EQ(p.Messages().asked[0].text, DatenExport::FrageUeberschreiben);
    EXPECT_EQ(cellText(readWorkbook(file), 1, 9), QStringLiteral("014"));
}

TEST(ExportProgram, TextTableQuotesEveryValueAndAnEmptyKindHasOnlyCaptions)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    fillTournament(p);
    TempDir dir;

    const QString doppel = dir.path() + QStringLiteral("/Doppel-Daten.txt");
    QString proposed;
    chooseFile(doppel, &proposed);
    p.Click(QStringLiteral("miExportTextDoppel"));
    EXPECT_EQ(proposed, QStringLiteral("Doppel-Daten.txt"));
    QFile f(doppel);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines =
        QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(
        "\"Prüfung\",\"Durchgang\",\"Name (1. Voltigierer)\",\"Vorname (1. Voltigierer)\",\"Personennr. "
        "(1. Voltigierer)\",\"Verein (1. Voltigierer)\",\"Name (2. Voltigierer)\"")));
    EXPECT_TRUE(
        lines[1].startsWith(QStringLiteral("\"5\",\"1\",\"Berg\",\"Carla\",\"\",\"RV "
                                           "Ost\",\"Tal\",\"Dora\",\"20002\",\"RV West\",\"\",\"003\"")));

    // Quotes inside a value are doubled.
    chooseFile(dir.path() + QStringLiteral("/einzel.txt"));
    p.Click(QStringLiteral("miExportTextEinzel"));
    QFile e(dir.path() + QStringLiteral("/einzel.txt"));
    ASSERT_TRUE(e.open(QIODevice::ReadOnly)) << QDir(dir.path()).entryList().join(u' ').toStdString();
    EXPECT_TRUE(QString::fromUtf8(e.readAll()).contains(QStringLiteral("\"RV \"\"Nord\"\"\"")));

    // No group is entered: the captions alone.
    const QString gruppen = dir.path() + QStringLiteral("/gruppen.txt");
    chooseFile(gruppen);
    p.Click(QStringLiteral("miExportTextGruppen"));
    QFile g(gruppen);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QStringList groupLines =
        QString::fromUtf8(g.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(groupLines.size(), 1);
    const QStringList captions = groupLines[0].split(QStringLiteral("\",\""));
    EXPECT_EQ(captions.size(), 16 + 11 + 12 * 3);
    EXPECT_EQ(captions[11], QStringLiteral("Name 1"));
    EXPECT_EQ(captions[16], QStringLiteral("Name 2"));
    EXPECT_EQ(captions.last(), QStringLiteral("Personennr. 12\""));

    // No to the overwrite question leaves the file as it was.
    p.Answer = [](const MessageRequest&) { return mrNo; };
    chooseFile(doppel);
    QFile::resize(doppel, 5);
    p.Click(QStringLiteral("miExportTextDoppel"));
    EXPECT_EQ(p.Messages().asked.last().text, DatenExport::FrageUeberschreiben);
    EXPECT_EQ(QFileInfo(doppel).size(), 5);
}
