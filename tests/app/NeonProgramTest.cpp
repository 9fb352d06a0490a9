// The command "NeOn" in the running program: the file chosen in the file dialog from the
// keyboard, the competitions step closed with its button, the event read into the working
// database, the status line, late entries and the jobs at the stations.
#include "NeonFixture.h"
#include "RunningProgram.h"
#include "administration/NeonReader.h"
#include "app/NeonCommand.h"
#include "app/TfrmMain.h"
#include "common/CommonRoutines.h"
#include "data/DataMod.h"
#include "windows/administration/TfrmPruefungen.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>

namespace {
qint64 count(RunningProgram& p, const QString& sql)
{
    return p.Scalar(sql).toLongLong();
}

QString writeFile(RunningProgram& p, const QString& name, const QByteArray& bytes)
{
    const QString path = p.DataDir() + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    f.write(bytes);
    return path;
}

// Chooses the file as a person does: the path typed into the dialog's name field and Enter.
// atCompetitions runs on the competitions dialog of a full import.
void chooseFile(const QString& path, std::function<void(TfrmPruefungen*)> atCompetitions = {})
{
    Desktop::WhenShown(QStringLiteral("QFileDialog"), [path, atCompetitions](QWidget* w) {
        auto* dialog = static_cast<QFileDialog*>(w);
        EXPECT_EQ(dialog->windowTitle(), NeonCommand::Hint);
        EXPECT_TRUE(dialog->nameFilters().contains(NeonCommand::Filter));
        Desktop::Screenshot(dialog, QStringLiteral("neon_file_dialog"));
        if (atCompetitions)
            Desktop::WhenShown(QStringLiteral("TfrmPruefungen"), [atCompetitions](QWidget* d) {
                atCompetitions(static_cast<TfrmPruefungen*>(d));
            });
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        Desktop::Fill(name, path);
        if (QApplication::activePopupWidget())
            Desktop::Key(Qt::Key_Escape); // the completion list goes, the dialog stays
        Desktop::Key(Qt::Key_Return);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the file dialog did not take the file";
            Desktop::Key(Qt::Key_Escape);
        }
    });
}

// The competitions step as the office ends it: a look at the sheets, then "Schließen".
void closeCompetitions(TfrmPruefungen* d)
{
    Desktop::Screenshot(d, QStringLiteral("neon_competitions"));
    if (!Desktop::ClickButton(d, QStringLiteral("&Schließen")))
        static_cast<QDialog*>(d)->done(
            QDialog::Rejected); // the test has failed; the import goes on without the dialog
}

// A version-3 file of the event 325077 from its sections in file order (competitions, horses,
// lungers, fee items, then for groups, individual vaulters and pairs their participants, entries
// and fees); each section is followed by its gap, unless the file ends right after it.
QByteArray neonFile(const QList<QStringList>& sections, bool endsAfterLastSection = false)
{
    QString s =
        QStringLiteral("NEON 3\r\nKopf 2\r\nKopf 3\r\nKopf 4\r\n"
                       "4711|PSV Auetal|Jürgen Schäfer|Am Bach 2|325077|Auetal|7.6.2025|08.06.2025\r\n"
                       "x\r\nx\r\nx\r\n");
    for (qsizetype i = 0; i < sections.size(); ++i) {
        for (const QString& record : sections[i])
            s += record + QStringLiteral("\r\n");
        if (i + 1 < sections.size() || !endsAfterLastSection)
            s += QStringLiteral("\r\n[Abschnitt]\r\n----\r\n");
    }
    return s.toUtf8();
}

const QStringList competitions = {
    QStringLiteral("100|1|1|Gruppenvoltigieren Kl.A|07.06.2025|LPO|50,00|1,50|0|1"),
    QStringLiteral("101|2|1|Einzelvoltigieren Kl.L Kür|07.06.2025|LPO|20|2|0|1")};
} // namespace

TEST(NeonProgram, FullImportFromTheRibbonReachesDatabaseStatusLineAndStations)
{
    RunningProgram p;
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmPruefungen/Checked"), QStringLiteral("0"));
    {
        // Judges the office knows: the competitions step leaves the new competitions without judges.
        QFile f(p.DataDir() + QStringLiteral("Richter.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Anna Berg\n");
    }
    ASSERT_TRUE(p.Start());
    ScriptedStation& station = p.Station(QStringLiteral("Kasse"));
    // The filter ignores case.
    const QString file = writeFile(p, QStringLiteral("nennungen.DAT"), neonFixture("turnier_v3.dat"));
    QAction* command = p.Main().action(QStringLiteral("miNeOn"));
    EXPECT_TRUE(command->isEnabled());
    EXPECT_EQ(command->toolTip(), NeonCommand::Hint);

    bool competitionsShown = false;
    chooseFile(file, [&](TfrmPruefungen* d) {
        competitionsShown = true;
        closeCompetitions(d);
    });
    p.Click(QStringLiteral("miNeOn"));

    EXPECT_TRUE(competitionsShown);
    const QStringList texts = p.MessageTexts();
    EXPECT_TRUE(texts.contains(ExpandLineBreaks(NeonImport::InfoPruefungen)))
        << texts.join('\n').toStdString();
    EXPECT_TRUE(texts.contains(ExpandLineBreaks(NeonImport::InfoVollstaendig)))
        << texts.join('\n').toStdString();
    EXPECT_EQ(count(p, QStringLiteral("select count(*) from DATEN")), 4);
    EXPECT_EQ(count(p, QStringLiteral("select count(*) from NOTEN")), 4);
    EXPECT_EQ(count(p, QStringLiteral("select count(*) from PRUEFUNGEN where coalesce(RICHTERA, '') || "
                                      "coalesce(RICHTERB, '') || coalesce(RICHTERC, '') <> ''")),
              0);
    EXPECT_FALSE(p.Main().DatenSindNeu());
    EXPECT_EQ(p.Main().statusItem(QStringLiteral("statVeranstalter"))->text(), QStringLiteral("PSV Auetal"));
    for (int job : {62, 63, 64, 71})
        EXPECT_TRUE(station.WaitForJob(job).has_value()) << job;
    EXPECT_TRUE(QApplication::overrideCursor() == nullptr) << "the hourglass is gone";
    Desktop::Screenshot(&p.Main(), QStringLiteral("neon_main"));

    // A second file of the same event is taken as late entries after the question.
    p.Answer = [](const MessageRequest& r) { return r.defaultButton == mrNo ? mrYes : r.defaultButton; };
    chooseFile(file);
    p.Click(QStringLiteral("miNeOn"));
    EXPECT_TRUE(p.MessageTexts().contains(ExpandLineBreaks(NeonImport::InfoNachnennungen)));
    EXPECT_EQ(count(p, QStringLiteral("select count(*) from DATEN")), 4);
}

TEST(NeonProgram, MalformedFilesAreRefusedWithTheirLineAndChangeNothing)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    QByteArray cut = neonFixture("turnier_v3.dat");
    cut.truncate(cut.indexOf("10000003|10000004|B01|1|90") + 25); // inside the pairs' last fee
    const struct {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"byte-order mark", QByteArray("\xEF\xBB\xBFNEON 2\r\n"),
         "Zeile 1: Die Datei beginnt mit einer Byte-Order-Markierung"},
        {"cut inside a record", cut, "Zeile 65: Die Datei endet mitten in der Zeile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        chooseFile(writeFile(p, QStringLiteral("kaputt.dat"), c.bytes));
        p.Click(QStringLiteral("miNeOn"));
        ASSERT_FALSE(p.Messages().asked.isEmpty());
        const MessageRequest& box = p.Messages().asked.last();
        EXPECT_EQ(box.icon, MessageIcon::Error);
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.says))) << box.text.toStdString();
        EXPECT_EQ(count(p, QStringLiteral("select count(*) from PRUEFUNGEN")), 0);
        EXPECT_TRUE(p.Main().DatenSindNeu());
    }
}

TEST(NeonProgram, AFileThatEndsRightAfterItsLastSectionIsRead)
{
    QByteArray whole = neonFixture("turnier_v3.dat");
    const struct {
        const char* what;
        QByteArray bytes;
        qint64 competitions, participants, entries;
        const char* lastFee;
    } cases[] = {
        // The federation's file ends with the pairs' fees, without the empty line after them.
        {"after the pairs' fees", whole.left(whole.indexOf("\nEnde")), 4, 4, 4, "90"},
        // Everything after the competitions is empty.
        {"after the competitions", neonFile({competitions}, true), 2, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunningProgram p;
        p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmPruefungen/Checked"), QStringLiteral("0"));
        ASSERT_TRUE(p.Start());
        chooseFile(writeFile(p, QStringLiteral("nennung.dat"), c.bytes), closeCompetitions);
        p.Click(QStringLiteral("miNeOn"));
        EXPECT_TRUE(p.MessageTexts().contains(ExpandLineBreaks(NeonImport::InfoVollstaendig)))
            << p.MessageTexts().join(u'\n').toStdString();
        EXPECT_EQ(count(p, QStringLiteral("select count(*) from PRUEFUNGEN")), c.competitions);
        EXPECT_EQ(count(p, QStringLiteral("select count(*) from DATEN")), c.participants);
        EXPECT_EQ(count(p, QStringLiteral("select count(*) from NOTEN")), c.entries);
        EXPECT_EQ(
            p.Scalar(QStringLiteral("select cast(sum(n.ZUZAHLEN) as integer) from NENNGELD n join DATEN "
                                    "d on d.ID = n.DATEN_ID where d.ART_ID = 3"))
                .toString(),
            QString::fromLatin1(c.lastFee));
    }
}

TEST(NeonProgram, ALateEntryNeverJoinsAParticipantOfAnotherKind)
{
    RunningProgram p;
    p.SetSetting(QStringLiteral("frmOptionen/chbTippsTfrmPruefungen/Checked"), QStringLiteral("0"));
    ASSERT_TRUE(p.Start());
    chooseFile(writeFile(p, QStringLiteral("nennung.dat"), neonFixture("turnier_v3.dat")), closeCompetitions);
    p.Click(QStringLiteral("miNeOn"));
    ASSERT_TRUE(p.MessageTexts().contains(ExpandLineBreaks(NeonImport::InfoVollstaendig)));
    // The key the program made for the pair, and the group's federation number.
    const qint64 pair = count(p, QStringLiteral("select ID from DATEN where ART_ID = 3"));
    const qint64 group = count(p, QStringLiteral("select ID from DATEN where ART_ID = 1"));

    // Late entries for the individual competition 101: Ida Böhm, who vaults in the pair, now alone
    // too; a vaulter whose number is the group's; and, when it is another number, one whose number
    // is the pair's key.
    QStringList vaulters = {
        QStringLiteral("10000003|Böhm|Ida|PSV Auetal|W|2006|1|Hannover||||||0|"),
        QStringLiteral("%1|Gruppe|Gustav|PSV Auetal|M|2005|1|Hannover||||||0|").arg(group)};
    QStringList entries = {QStringLiteral("101|10000003|7000000001|5"),
                           QStringLiteral("101|%1|7000000001|5").arg(group)};
    const bool pairKeyApart = pair != 10000003 && pair != group;
    if (pairKeyApart) {
        vaulters << QStringLiteral("%1|Paar|Paula|PSV Auetal|W|2007|1|Hannover||||||0|").arg(pair);
        entries << QStringLiteral("101|%1|7000000001|5").arg(pair);
    }
    const QString late =
        writeFile(p, QStringLiteral("nachnennung.dat"),
                  neonFile({competitions, {}, {}, {}, {}, {}, {}, vaulters, entries, {}, {}, {}, {}}));
    p.Answer = [](const MessageRequest& r) { return r.defaultButton == mrNo ? mrYes : r.defaultButton; };
    chooseFile(late);
    p.Click(QStringLiteral("miNeOn"));

    // Ida Böhm stands as an individual vaulter of her own, entered in 101.
    EXPECT_EQ(count(p, QStringLiteral("select count(*) from DATEN d join NOTEN n on n.DATEN_ID = d.ID where "
                                      "d.ART_ID = 2 and d.FN_NUMMER = 10000003 and n.PRUEFUNG_ID = 101")),
              1);
    // Neither the pair nor the group got an entry in the individual competition.
    EXPECT_EQ(count(p, QStringLiteral("select count(*) from NOTEN n join DATEN d on d.ID = n.DATEN_ID "
                                      "where n.PRUEFUNG_ID = 101 and d.ART_ID <> 2")),
              0);
    EXPECT_EQ(count(p, QStringLiteral("select count(*) from DATEN")), 5);
    // The vaulters whose number is taken by a participant of another kind are listed as failed.
    ASSERT_FALSE(p.Messages().asked.isEmpty());
    const QString report = p.Messages().asked.last().text;
    EXPECT_TRUE(report.startsWith(ExpandLineBreaks(NeonImport::InfoNachnennungen))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Gruppe, Gustav"))) << report.toStdString();
    if (pairKeyApart) {
        EXPECT_TRUE(report.contains(QStringLiteral("Paar, Paula"))) << report.toStdString();
    }
    EXPECT_FALSE(report.contains(QStringLiteral("Böhm"))) << report.toStdString();
}

namespace {
long statusKiB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The peak of the process's memory starts again from what it holds now.
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}
} // namespace

TEST(NeonProgram, AHugeFileIsRefusedNamingItAndReadingNeverHoldsMuchMemory)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    // Files of bare line ends, one above the largest entry file read and one just below it: the
    // first is refused unread, the second fails at its first line without every line of it
    // being held at once.
    const struct {
        const char* name;
        qint64 size;
        const char* says;
    } cases[] = {
        {"riesig.dat", NeonReader::MaxFileBytes + 1024 * 1024,
         "ist zu groß für eine NeOn-Schnittstellendatei"},
        {"zeilen.dat", NeonReader::MaxFileBytes - 1, "keine Versionszeile"},
    };
    for (const auto& c : cases) {
        const QString file = p.DataDir() + QLatin1String(c.name);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(QByteArray(c.size, '\n')), c.size);
        }
        ASSERT_TRUE(resetPeak());
        const long before = statusKiB("VmRSS:");
        chooseFile(file);
        p.Click(QStringLiteral("miNeOn"));
        ASSERT_FALSE(p.Messages().asked.isEmpty());
        const MessageRequest& box = p.Messages().asked.last();
        EXPECT_EQ(box.icon, MessageIcon::Error) << c.name;
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.says))) << box.text.toStdString();
        if (c.size > NeonReader::MaxFileBytes) {
            EXPECT_TRUE(box.text.contains(file)) << "the message names the file: " << box.text.toStdString();
        }
        const long peak = statusKiB("VmHWM:");
        EXPECT_LT(peak - before, 48 * 1024)
            << c.name << ": peak " << peak << " KiB from " << before << " KiB";
        EXPECT_LT(statusKiB("VmRSS:") - before, 24 * 1024) << c.name << ": the memory goes back";
        QFile::remove(file);
    }
    EXPECT_EQ(count(p, QStringLiteral("select count(*) from PRUEFUNGEN")), 0);
    EXPECT_TRUE(p.Main().DatenSindNeu());
}
