#include "common/CommonRoutines.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(CommonRoutines, ExpandLineBreaks)
{
    // Bars are paired from the left: "|||" gives one line break and keeps the third bar, and a
    // single bar stays as it is.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a||||b", "a\r\n\r\nb"}, {"a||b", "a\r\nb"}, {"|||", "\r\n|"},
        {"a|b", "a|b"},           {"", ""},           {"||", "\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandLineBreaks(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(CommonRoutines, Format3AndPrefix3)
{
    EXPECT_EQ(Format3(0), QStringLiteral("000"));
    EXPECT_EQ(Format3(52), QStringLiteral("052"));
    EXPECT_EQ(Format3(7), QStringLiteral("007"));
    // Three is a minimum width: longer numbers are not cut.
    EXPECT_EQ(Format3(1234), QStringLiteral("1234"));
    // The minus sign does not count towards the three digits, so -5 becomes four characters.
    EXPECT_EQ(Format3(-5), QStringLiteral("-005"));
    EXPECT_EQ(Prefix3ToInt(QStringLiteral("052Hallo")), 52);
    EXPECT_EQ(Prefix3ToInt(QStringLiteral("001")), 1);
    EXPECT_THROW(Prefix3ToInt(QStringLiteral("x52")), ConversionError);
    EXPECT_THROW(Prefix3ToInt(QString()), ConversionError);
}

TEST(CommonRoutines, StrToFloatAcceptsEitherSeparator)
{
    // The two locales use different decimal separators, a comma and a point, so a parser that
    // leaned on the default locale would fail in one of them.
    for (const char* name : {"de_DE", "en_US"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_DOUBLE_EQ(StrToFloatAnySep(QStringLiteral("7,5")), 7.5) << name;
        EXPECT_DOUBLE_EQ(StrToFloatAnySep(QStringLiteral("7.5")), 7.5) << name;
        EXPECT_DOUBLE_EQ(StrToFloatAnySep(QStringLiteral("10")), 10.0) << name;
        // Trailing characters reject the whole text; the leading 7,5 is not returned on its own.
        EXPECT_THROW(StrToFloatAnySep(QStringLiteral("7,5a")), ConversionError) << name;
        EXPECT_THROW(StrToFloatAnySep(QString()), ConversionError) << name;
    }
    // The default locale belongs to the process, so it is set back to C for the tests that run
    // later.
    QLocale::setDefault(QLocale::c());
}

TEST(CommonRoutines, MessageBoxesAskWithTheirCaptionsButtonsAndDefaults)
{
    ScriptedMessageUi ui; // answers with the default button
    EXPECT_EQ(ShowInfo(QStringLiteral("a||b")), mrOk);
    EXPECT_EQ(AskWarningYesNoDefaultNo(QStringLiteral("?")), mrNo);
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("?")), mrYes);
    EXPECT_EQ(AskCustom(QStringLiteral("?"), QStringLiteral("Öffnen"), QStringLiteral("Neu")), mrYes);
    EXPECT_EQ(ShowError(QStringLiteral("e")), mrOk);
    EXPECT_EQ(AskYesNo(QStringLiteral("?")), mrYes);
    // The checks below index into the list in call order, so a wrong count has to end the test
    // here.
    ASSERT_EQ(ui.asked.size(), 6);

    EXPECT_EQ(ui.asked[0].caption, QStringLiteral("Info"));
    EXPECT_EQ(ui.asked[0].text, QStringLiteral("a\r\nb"));
    EXPECT_EQ(ui.asked[1].caption, QStringLiteral("Achtung"));
    EXPECT_EQ(ui.asked[1].escapeButton, mrNo);
    EXPECT_EQ(ui.asked[2].caption, QStringLiteral("Bitte bestätigen"));
    EXPECT_EQ(ui.asked[2].buttonCaptions,
              (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein"), QStringLiteral("&Abbruch")}));
    EXPECT_EQ(ui.asked[2].escapeButton, mrCancel);
    EXPECT_EQ(ui.asked[3].buttonCaptions, (QStringList{QStringLiteral("Öffnen"), QStringLiteral("Neu")}));
    EXPECT_EQ(ui.asked[4].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(ui.asked[4].escapeButton, mrOk);
}

TEST(CommonRoutines, WaitMsKeepsProcessingEvents)
{
    bool fired = false;
    // The timer can fire only if WaitMs runs the event loop; a plain sleep would leave the flag
    // false.
    QTimer::singleShot(10, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    WaitMs(60);
    EXPECT_GE(t.elapsed(), 60);
    EXPECT_TRUE(fired);
}

TEST(CommonRoutines, PortInUseSeesAListener)
{
    QTcpServer server;
    // Port 0 lets the system pick a free port, which avoids clashes with other programs.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    EXPECT_TRUE(PortInUse(server.serverPort()));
    // Must be read before close(), because a server that no longer listens reports port 0.
    const quint16 port = server.serverPort();
    server.close();
    EXPECT_FALSE(PortInUse(port));
}

TEST(CommonRoutines, TempFileNamesAreNewPrivateFiles)
{
    const QString a = TempFileName();
    const QString b = TempFileName();
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QStringLiteral("~tm")));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_EQ(QFileInfo(a).size(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(QFileInfo(a).absolutePath().toLocal8Bit().constData(), &st), 0);
    // The mask 0077 covers the group and other permission bits; none may be set on the directory
    // that holds the file.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    QFile::remove(a);
    QFile::remove(b);
}

TEST(CommonRoutines, AppPathEndsWithOneSeparator)
{
    SetAppPath(QStringLiteral("/opt/nuvik/"));
    EXPECT_EQ(AppPath(), QStringLiteral("/opt/nuvik/"));
    EXPECT_EQ(AppPath(true), QStringLiteral("/opt/nuvik"));
    SetAppPath(QStringLiteral("/"));
    EXPECT_EQ(AppPath(), QStringLiteral("/"));
    // An empty path must still yield a directory ending in a separator.
    SetAppPath(QString());
    EXPECT_TRUE(AppPath().endsWith(QLatin1Char('/')));
}
