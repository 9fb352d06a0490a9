/*
 * Checks the parts of the text protocol without a running server: building and parsing job lines,
 * cutting received bytes into lines, comma lists, chat texts, and the addresses and ports a server
 * is set up with. The tests do not build on each other, but the one for the ports writes to the
 * shared settings store and clears its section before and after.
 */
#include "net/NetProtocol.h"
#include "common/SettingsStore.h"
#include "net/LineReader.h"
#include "net/NetServerSettings.h"

#include <gtest/gtest.h>

using namespace NetProtocol;

TEST(NetProtocol, JobLinesAreThreeDigitsAndAPayload)
{
    EXPECT_EQ(BuildJobLine(7), QByteArray("007\r\n"));
    // Text goes out as UTF-8, ü as C3 BC and ß as C3 9F. The literal is split after \x9f because
    // the following e would otherwise be read as another hex digit.
    EXPECT_EQ(BuildJobLine(52, QStringLiteral("Kasse|Grüße\a")), QByteArray("052Kasse|Gr\xc3\xbc\xc3\x9f"
                                                                            "e\a\r\n"));

    // The first three characters must all be digits and the rest is the payload: "0711;2" is job
    // 71 with "1;2". "+12" and "-01" are refused although a number conversion would take them.
    const struct {
        const char* line;
        int job; // -1: not a job
        const char* payload;
    } cases[] = {
        {"001{abc}", 1, "{abc}"}, {"012", 12, ""}, {"0711;2", 71, "1;2"},
        {"999x", 999, "x"},       {"", -1, ""},    {"7", -1, ""},
        {"12", -1, ""},           {"ab1", -1, ""}, {"+12", -1, ""},
        {" 12", -1, ""},          {"-01", -1, ""}, {"1 2", -1, ""},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseJobLine(QString::fromUtf8(c.line));
        if (c.job < 0) {
            EXPECT_FALSE(parsed.has_value()) << c.line;
        }
        else {
            ASSERT_TRUE(parsed.has_value()) << c.line;
            EXPECT_EQ(parsed->job, c.job);
            EXPECT_EQ(parsed->payload, QString::fromUtf8(c.payload));
        }
    }
}

TEST(NetProtocol, LinesAreCutAtLineFeedsAndOverLongOnesDropped)
{
    LineReader reader(10);
    // The "01" without a line feed stays in the reader and becomes "011Anna" with the next piece.
    // An empty line is returned as well, not skipped.
    EXPECT_EQ(reader.Append("007\r\n01"), QStringList{"007"});
    EXPECT_EQ(reader.Append("1Anna\n\n"), (QStringList{"011Anna", ""}));
    // Split inside a UTF-8 character.
    EXPECT_EQ(reader.Append("011J\xc3"), QStringList{});
    // The bytes C3 and B6 arrive in different pieces and still give one ö, so decoding has to wait
    // for the whole line.
    EXPECT_EQ(reader.Append("\xb6rg\r\n"), QStringList{QStringLiteral("011Jörg")});

    // Too long in one piece, and too long grown from pieces without a line feed.
    EXPECT_EQ(reader.Append("07112345678901\n071ok\n"), QStringList{"071ok"});
    // Seven bytes fit the limit of ten and are kept; sixteen more make 23, so the buffer is
    // emptied and Pending falls to 0.
    EXPECT_EQ(reader.Append("0711234"), QStringList{});
    EXPECT_EQ(reader.Append("5678901234567890"), QStringList{});
    EXPECT_EQ(reader.Pending(), 0);
    // What comes before the next line feed still belongs to the dropped line, so "more of it"
    // vanishes and 007 is read normally.
    EXPECT_EQ(reader.Append("more of it\r\n007\n"), QStringList{"007"});
    EXPECT_EQ(reader.Dropped(), 2);
}

TEST(NetProtocol, CommaTextQuotesWhatWouldBreakTheList)
{
    const QStringList names{"Server", "Kasse 2", "A,B", "Sag \"hallo\"", "Jörg"};
    const QString text = CommaText(names);
    // A space, a comma or a quote puts a name in quotes, and quotes inside it are doubled; an
    // umlaut alone does not.
    EXPECT_EQ(text, QStringLiteral("Server,\"Kasse 2\",\"A,B\",\"Sag \"\"hallo\"\"\",Jörg"));
    EXPECT_EQ(ParseCommaText(text), names);
    EXPECT_EQ(CommaText({"Server"}), QStringLiteral("Server"));
}

TEST(NetProtocol, ChatLinesTravelLastFirst)
{
    const QString text = ChatTextFromLines({"a", "b"});
    // A BEL ends each line, the last one too, which is how the reader tells a complete line from a
    // cut one.
    EXPECT_EQ(text, QStringLiteral("b\aa\a"));
    EXPECT_EQ(ChatLinesFromText(text), (QStringList{"a", "b"}));
    // Text after the last BEL is dropped.
    EXPECT_EQ(ChatLinesFromText(QStringLiteral("b\aa\arest")), (QStringList{"a", "b"}));
    EXPECT_EQ(ChatLinesFromText(QStringLiteral("ohne Ende")), QStringList{});
}

TEST(NetProtocol, ServerAddressesComeFromTheInterfacesWithoutLoopback)
{
    const QStringList ips = LocalIPAddresses();
    for (const QString& ip : ips) {
        EXPECT_FALSE(ip.startsWith(QLatin1String("127."))) << ip.toStdString();
        EXPECT_EQ(ip.count(u'.'), 3) << ip.toStdString();
    }
    EXPECT_EQ(DiscoveryAnswer({"192.168.0.2", "10.0.0.5"}), QByteArray("192.168.0.2,10.0.0.5"));
    EXPECT_EQ(JobText(78), JobText(71));
    EXPECT_EQ(JobText(80), QString());
}

TEST(NetProtocol, PortsComeFromTheSettingsWithTheProgramsDefaults)
{
    SettingsStore::remove(QStringLiteral("Netzwerk"));
    NetServerSettings s = NetServerSettings::FromSettingsStore();
    EXPECT_EQ(s.udpPort, 12345);
    EXPECT_EQ(s.tcpPort, 21212);
    EXPECT_EQ(s.listenAddress, QHostAddress(QHostAddress::AnyIPv4));

    SettingsStore::writeInt(QStringLiteral("Netzwerk"), QStringLiteral("UDPPort"), 22345);
    // 70000 is above 65535, the highest port number, so the default 21212 has to apply.
    SettingsStore::writeInt(QStringLiteral("Netzwerk"), QStringLiteral("TCPPort"), 70000); // not a port
    QStringList refused;
    s = NetServerSettings::FromSettingsStore(&refused);
    EXPECT_EQ(s.udpPort, 22345);
    EXPECT_EQ(s.tcpPort, 21212);
    // Not silently: the message names the setting, its value and the port taken instead.
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral("„Netzwerk/TCPPort“ enthält „70000“")))
        << refused[0].toStdString();
    EXPECT_TRUE(refused[0].contains(QStringLiteral("Stattdessen gilt 21212."))) << refused[0].toStdString();

    // Texts from a hostile file: shown short and printable, and no placeholder in them is filled.
    SettingsStore::writeString(QStringLiteral("Netzwerk"), QStringLiteral("UDPPort"),
                               QStringLiteral("%1\x1b[31m") + QString(3000, u'9'));
    // TCPPort still holds 70000, so both settings are refused now. Two entries instead of three
    // show that the list starts empty on each call.
    s = NetServerSettings::FromSettingsStore(&refused);
    EXPECT_EQ(s.udpPort, 12345);
    ASSERT_EQ(refused.size(), 2);
    // The escape character turns into a question mark, "%1" stays as it is, and the 3000 nines are
    // cut so that the message remains below 200 characters.
    EXPECT_TRUE(refused[0].contains(QStringLiteral("„%1?[31m9"))) << refused[0].toStdString();
    EXPECT_LT(refused[0].size(), 200);
    SettingsStore::remove(QStringLiteral("Netzwerk"));
}

TEST(NetProtocol, TheListenAddressMustBeOneOfThisComputer)
{
    const struct {
        const char* setting;
        std::optional<QHostAddress> address;
    } cases[] = {
        {"127.0.0.1", QHostAddress(QHostAddress::LocalHost)},
        {" localhost ", QHostAddress(QHostAddress::LocalHost)}, // a name is resolved, IPv4 first
        {"0.0.0.0", QHostAddress(QHostAddress::AnyIPv4)},
        {"::1", QHostAddress(QHostAddress::LocalHostIPv6)},
        {"192.0.2.1", std::nullopt}, // an address of another computer
        {"127.0.0.1:21212", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NetServerSettings::ResolveListenAddress(QString::fromLatin1(c.setting)), c.address)
            << c.setting;
}

TEST(NetProtocol, DiscoveryNamesTheAddressTheServerListensOn)
{
    // A server on a wildcard address can be reached through its interfaces, so those are named; a
    // server on one address names just that one, even if it is loopback.
    const struct {
        QHostAddress listen;
        QStringList answer;
    } cases[] = {
        {QHostAddress(QHostAddress::AnyIPv4), LocalIPAddresses()},
        {QHostAddress(QHostAddress::Any), LocalIPAddresses()},
        {QHostAddress(QHostAddress::LocalHost), {QStringLiteral("127.0.0.1")}},
        {QHostAddress(QStringLiteral("192.0.2.7")), {QStringLiteral("192.0.2.7")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DiscoveryAddresses(c.listen), c.answer) << c.listen.toString().toStdString();
    for (const QString& a : LocalIPAddresses())
        EXPECT_FALSE(a.startsWith(QLatin1String("127."))) << "every interface: loopback is left out";
}
