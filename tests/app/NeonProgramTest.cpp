// The command "NeOn" in the running program: the file chosen from the keyboard in the file
// dialog, the event read into the working database, the status line, and the jobs at the
// stations.
#include "CommonRoutines.h"
#include "Connection.h"
#include "DataMod.h"
#include "NeonCommand.h"
#include "NeonFixture.h"
#include "NeonReader.h"
#include "RunningProgram.h"
#include "Statement.h"
#include "TfrmMain.h"
#include "Transaction.h"
#include "WindowCatalog.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace {
qint64 count(RunningProgram& p, const QString& sql)
{
    Transaction tr(p.DataModule().FBConnection, TransactionParams::reader());
    Statement q(tr, sql);
    q.execute();
    return q.next() ? q.field(0).toInt64() : -1;
}

bool hasCompetitionsDialog()
{
    for (const WindowEntry& e : WindowCatalog())
        if (e.command == QStringLiteral("miPruefungen"))
            return true;
    return false;
}

// Types the path into the file dialog's name field and presses Enter, as a user would; with
// competitionsStep the competitions dialog that follows is closed from the keyboard.
void chooseByKeyboard(const QString& path, bool competitionsStep = false)
{
    RunningProgram::WhenModal([path, competitionsStep](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), NeonCommand::Hint);
        EXPECT_TRUE(dialog->nameFilters().contains(NeonCommand::Filter));
        if (const QString shot = qEnvironmentVariable("NEON_SCREENSHOT_DIR"); !shot.isEmpty())
            w->grab().save(shot + QStringLiteral("/neon_file_dialog.png"));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        // The path goes in at once: typed letter by letter, the completion list would take the Enter.
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the file dialog did not take the file";
            dialog->reject();
        }
        if (competitionsStep && hasCompetitionsDialog())
            RunningProgram::WhenModal([](QWidget* d) {
                EXPECT_STREQ(d->metaObject()->className(), "TfrmPruefungen");
                if (const QString shot = qEnvironmentVariable("NEON_SCREENSHOT_DIR"); !shot.isEmpty())
                    d->grab().save(shot + QStringLiteral("/neon_competitions.png"));
                QTest::keyClick(d, Qt::Key_Escape);
                if (d->isVisible())
                    d->close();
            });
    });
}
} // namespace

TEST(NeonProgram, FullImportFromTheRibbonReachesDatabaseStatusLineAndStations)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    ScriptedStation& station = p.Station(QStringLiteral("Kasse"));
    const QString file = p.DataDir() + QStringLiteral("nennungen.DAT"); // the filter ignores case
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(neonFixture("turnier_v3.dat"));
    }
    QAction* command = p.Main().action(QStringLiteral("miNeOn"));
    EXPECT_TRUE(command->isEnabled());
    EXPECT_EQ(command->toolTip(), NeonCommand::Hint);

    chooseByKeyboard(file, true);
    p.Click(QStringLiteral("miNeOn"));

    const QStringList texts = p.MessageTexts();
    EXPECT_TRUE(texts.contains(ExpandLineBreaks(NeonImport::InfoPruefungen)))
        << texts.join('\n').toStdString();
    EXPECT_TRUE(texts.contains(ExpandLineBreaks(NeonImport::InfoVollstaendig)))
        << texts.join('\n').toStdString();
    EXPECT_EQ(count(p, QStringLiteral("select count(*) from DATEN")), 4);
    EXPECT_EQ(count(p, QStringLiteral("select count(*) from NOTEN")), 4);
    EXPECT_FALSE(p.Main().DatenSindNeu());
    EXPECT_EQ(p.Main().statusItem(QStringLiteral("statVeranstalter"))->text(), QStringLiteral("PSV Auetal"));
    for (int job : {62, 63, 64, 71})
        EXPECT_TRUE(station.WaitForJob(job).has_value()) << job;
    EXPECT_TRUE(QApplication::overrideCursor() == nullptr) << "the hourglass is gone";
    if (const QString shot = qEnvironmentVariable("NEON_SCREENSHOT_DIR"); !shot.isEmpty())
        p.Main().grab().save(shot + QStringLiteral("/neon_main.png"));

    // A second file of the same event is taken as late entries after the question.
    p.Answer = [](const MessageRequest& r) { return r.defaultButton == mrNo ? mrYes : r.defaultButton; };
    chooseByKeyboard(file);
    p.Click(QStringLiteral("miNeOn"));
    EXPECT_TRUE(p.MessageTexts().contains(ExpandLineBreaks(NeonImport::InfoNachnennungen)));
    EXPECT_EQ(count(p, QStringLiteral("select count(*) from DATEN")), 4);
}

TEST(NeonProgram, MalformedFileIsRefusedWithItsLine)
{
    RunningProgram p;
    ASSERT_TRUE(p.Start());
    const QString file = p.DataDir() + QStringLiteral("kaputt.dat");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBFNEON 2\r\n");
    }
    chooseByKeyboard(file);
    p.Click(QStringLiteral("miNeOn"));
    ASSERT_FALSE(p.Messages().asked.isEmpty());
    const MessageRequest& box = p.Messages().asked.last();
    EXPECT_EQ(box.icon, MessageIcon::Error);
    EXPECT_TRUE(
        box.text.contains(QStringLiteral("Zeile 1: Die Datei beginnt mit einer Byte-Order-Markierung")))
        << box.text.toStdString();
    EXPECT_EQ(count(p, QStringLiteral("select count(*) from PRUEFUNGEN")), 0);
    EXPECT_TRUE(p.Main().DatenSindNeu());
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
        chooseByKeyboard(file);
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
