#include "RunningProgram.h"

#include "ChangeJobs.h"
#include "Connection.h"
#include "DataMod.h"
#include "DataModLookups.h"
#include "NetProtocol.h"
#include "NetworkServer.h"
#include "Optionen.h"
#include "ProgramStart.h"
#include "SettingsStore.h"
#include "Statement.h"
#include "TestFirebird.h"
#include "TfrmMain.h"
#include "Transaction.h"
#include "WindowCommands.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

#include <stdexcept>

namespace {
const QString fileVersion = QStringLiteral(NUVIK_FILE_VERSION);

template <typename T> T& required(T* p, const char* what)
{
    if (!p)
        throw std::logic_error(std::string("RunningProgram: no ") + what + " (not started?)");
    return *p;
}
} // namespace

RunningProgram::RunningProgram() : m_previousSettingsDir(SettingsStore::directory())
{
    SettingsStore::setDirectory(m_settings.path());
    m_messages = std::make_unique<ScriptedMessageUi>(
        [this](const MessageRequest& r) { return Answer ? Answer(r) : r.defaultButton; });

    const QString database = m_data.file(QStringLiteral("NUVIK.FDB"));
    if (!QFile::copy(QStringLiteral(NUVIK_BASE_DATABASE), database))
        throw std::runtime_error("RunningProgram: the base database cannot be copied");
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    SetSetting(QStringLiteral("Settings/DataDirNeu"), DataDir());
    // The private server's instance beside the settings, on ports of the test range.
    SetSetting(QStringLiteral("Firebird/InstanceDir"), m_settings.file(QStringLiteral("firebird")));
    const int base = TestFirebird::freePortBlock(8);
    SetSetting(QStringLiteral("Firebird/FirstPort"), base);
    SetSetting(QStringLiteral("Firebird/LastPort"), base + 7);
    // The network server on loopback, on ports that were free a moment ago.
    QTcpServer tcp;
    QUdpSocket udp;
    if (!tcp.listen(QHostAddress::LocalHost, 0) || !udp.bind(QHostAddress::LocalHost, 0))
        throw std::runtime_error("RunningProgram: no free port for the network server");
    SetSetting(QStringLiteral("Netzwerk/Adresse"), QStringLiteral("127.0.0.1"));
    SetSetting(QStringLiteral("Netzwerk/TCPPort"), tcp.serverPort());
    SetSetting(QStringLiteral("Netzwerk/UDPPort"), udp.localPort());
    // The tips are modal and would wait for a click at each working window's first opening; a
    // test that wants them switches them on again.
    Optionen options;
    for (const OptionCheckBox& box : Optionen::checkBoxes()) {
        if (QLatin1String(box.name).startsWith(QLatin1String("chbTipps")))
            options.setChecked(QLatin1String(box.name), false);
    }
    options.store();
}

RunningProgram::~RunningProgram()
{
    End();
    m_messages.reset();
    SettingsStore::setDirectory(m_previousSettingsDir);
}

void RunningProgram::SetSetting(const QString& key, const QVariant& value)
{
    auto s = SettingsStore::open();
    s->setValue(key, value);
    SettingsStore::sync(*s);
}

QVariant RunningProgram::Setting(const QString& key) const
{
    return SettingsStore::open()->value(key);
}

QString RunningProgram::DataDir() const
{
    return m_data.path() + QLatin1Char('/');
}

bool RunningProgram::Start()
{
    m_program = std::make_unique<ProgramStart>(*qApp, QStringList{});
    m_started = true;
    return m_program->start();
}

void RunningProgram::End()
{
    if (!m_started)
        return;
    m_started = false;
    for (ScriptedStation& s : m_stations)
        s.Abort();
    m_program->end();
    m_stations.clear();
    m_program.reset();
}

ProgramStart& RunningProgram::Program()
{
    return required(m_program.get(), "program");
}

TfrmMain& RunningProgram::Main()
{
    return required(Program().mainWindow(), "main window");
}

TDataMod& RunningProgram::DataModule()
{
    return required(Program().dataModule(), "data module");
}

DataModLookups& RunningProgram::Lookups()
{
    return required(Program().lookups(), "lookups");
}

ChangeJobs& RunningProgram::Jobs()
{
    return required(Program().changeJobs(), "change jobs");
}

NetworkServer& RunningProgram::Server()
{
    return required(Program().server(), "network server");
}

WindowCommands& RunningProgram::Windows()
{
    return required(Program().windows(), "window table");
}

ScriptedStation& RunningProgram::Station(const QString& name, bool withDatabase)
{
    ScriptedStation& s = m_stations.emplace_back();
    if (!s.SignOn(Server().TcpPort(), QStringLiteral("{station-") + name + QLatin1Char('}'), fileVersion))
        throw std::runtime_error("RunningProgram: the station did not sign on");
    if (s.SetNickname(name) != QStringLiteral("ok"))
        throw std::runtime_error("RunningProgram: the station's nickname was refused");
    if (withDatabase) {
        s.Send(NetJob::DatabaseOpened);
        const int before = Server().ConnectedDBClientsCount();
        WaitUntil([&] { return Server().ConnectedDBClientsCount() > before; });
    }
    // What the sign-on brought (nicknames, login data) is not what the test looks for.
    s.ClearReceived();
    return s;
}

void RunningProgram::ExecSql(const QStringList& statements)
{
    Connection db;
    db.open(DataModule().ConnectionParams(TDataMod::LocalServer, DataModule().Port()));
    Transaction tr(db);
    for (const QString& sql : statements) {
        Statement q(tr, sql);
        q.execute();
    }
    tr.commit();
    db.close();
}

QVariant RunningProgram::Scalar(const QString& sql)
{
    Connection db;
    db.open(DataModule().ConnectionParams(TDataMod::LocalServer, DataModule().Port()));
    Transaction tr(db, TransactionParams::reader());
    Statement q(tr, sql);
    q.execute();
    const QVariant v = q.next() ? q.field(0).toVariant() : QVariant();
    tr.commit();
    db.close();
    return v;
}

void RunningProgram::Trigger(const QString& command)
{
    QAction* a = Main().action(command);
    if (!a->isEnabled())
        throw std::logic_error("RunningProgram: the command is disabled: " + command.toStdString());
    a->trigger();
}

void RunningProgram::WhenModal(const std::function<void(QWidget*)>& act)
{
    // The dialog's own event loop runs the check once it is up.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}

QStringList RunningProgram::MessageTexts() const
{
    QStringList texts;
    for (const MessageRequest& r : m_messages->asked)
        texts << r.text;
    return texts;
}
