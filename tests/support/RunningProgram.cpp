#include "RunningProgram.h"

#include "TestFirebird.h"
#include "app/Optionen.h"
#include "app/ProgramStart.h"
#include "app/Ribbon.h"
#include "app/TfrmMain.h"
#include "app/WindowCommands.h"
#include "common/SettingsStore.h"
#include "data/ChangeJobs.h"
#include "data/Connection.h"
#include "data/DataMod.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "forms/DataModLookups.h"
#include "forms/Report.h"
#include "net/NetProtocol.h"
#include "net/NetworkServer.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>
#include <QTabBar>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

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
    // What a person sees and does needs a real screen with a window manager: the test program
    // runs on a desktop of its own (NUVIK_TEST_DESKTOP=1, the DESKTOP tests of CMake).
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        throw std::logic_error("RunningProgram: the test program does not run on its own desktop "
                               "(nuvik_add_test ... DESKTOP)");
    SettingsStore::setDirectory(m_settings.path());
    // Every printout the program makes is checked against the data its window gave it: a field
    // the data does not have prints as nothing, a section opened by a text is always open.
    Report::setRenderHook([this](const Report& report, const ReportTemplate& t, const QString& html) {
        m_printed << Printout{report.templateFile(), html};
        const QStringList problems = report.templateProblems(t);
        if (!problems.isEmpty())
            ADD_FAILURE() << "The template " << report.templateFile().toStdString()
                          << " does not fit the data its window gives it:\n  "
                          << problems.join(QStringLiteral("\n  ")).toStdString();
    });
    m_messages = std::make_unique<MessageBoxes>(
        [this](const MessageRequest& r) { return Answer ? Answer(r) : r.defaultButton; });

    const QString database = m_data.file(QStringLiteral("NUVIK.FDB"));
    if (!QFile::copy(QStringLiteral(NUVIK_BASE_DATABASE), database))
        throw std::runtime_error("RunningProgram: the base database cannot be copied");
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    SetSetting(QStringLiteral("Settings/DataDirNeu"), DataDir());
    // What the program's own code is, which a database from a file must not go beyond.
    SetSetting(QStringLiteral("Firebird/BaseDatabase"), QStringLiteral(NUVIK_BASE_DATABASE));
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
    Report::setRenderHook({});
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
        throw std::runtime_error("RunningProgram: the station did not pass the version check");
    // As a real station, it works only once it has the database's port and path.
    if (!s.WaitForJob(NetJob::LoginData))
        throw std::runtime_error("RunningProgram: the station did not receive the database (job 2)");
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

namespace {
// The menu entries from menu down to the action, when the action is in it or in a submenu of it.
QList<QAction*> pathInMenu(QMenu* menu, QAction* action)
{
    if (!menu)
        return {};
    for (QAction* a : menu->actions()) {
        if (a == action)
            return {a};
        if (const QList<QAction*> rest = pathInMenu(a->menu(), action); !rest.isEmpty())
            return QList<QAction*>{a} + rest;
    }
    return {};
}

// Clicks the entries of a menu once a button has dropped it down, one level after the other. The
// menu runs an event loop of its own, so the clicks come from a timer inside that loop.
void whenMenuShownClick(QMenu* menu, const QList<QAction*>& path)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, menu, path, waited] {
        if (!menu->isVisible()) {
            if (++*waited * 20 < 5000)
                return;
            ADD_FAILURE() << "RunningProgram: the menu did not open";
        }
        timer->stop();
        timer->deleteLater();
        if (!menu->isVisible())
            return;
        QMenu* level = menu;
        for (QAction* entry : path) {
            if (!WaitUntil([level] { return level->isVisible(); }, 3000)) {
                ADD_FAILURE() << "RunningProgram: the submenu did not open";
                return;
            }
            if (!Desktop::Click(level, level->actionGeometry(entry).center()))
                return;
            level = entry->menu();
        }
    });
    timer->start();
}

// The ribbon page a widget lies on: its index among the ribbon's pages, or -1.
int ribbonPageOf(const Ribbon* ribbon, QWidget* w)
{
    for (; w && w->parentWidget(); w = w->parentWidget()) {
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
            stack && stack->parentWidget() == ribbon)
            return stack->indexOf(w);
    }
    return -1;
}
} // namespace

bool RunningProgram::Click(const QString& command)
{
    // A person starts working once the main window is up: the window manager has placed and
    // sized it, and the ribbon has laid its groups out for that size.
    if (!m_mainSettled) {
        WaitUntil([this] { return Main().windowHandle() && Main().windowHandle()->isExposed(); }, 5000);
        Desktop::Pause(100);
        m_mainSettled = true;
    }
    QAction* action = Main().action(command);
    // A command that follows the windows (closing, arranging) may turn on a moment after the
    // window came up on a busy machine; a person waits for the grey button, so does the test.
    WaitUntil([action] { return action->isEnabled(); }, 2000);
    if (!action->isEnabled()) {
        ADD_FAILURE() << "RunningProgram: the command is disabled: " << command.toStdString();
        return false;
    }
    // The buttons that show the command: its own, or one that drops it down in a menu (the
    // application button, a collapsed group, a command with a menu of commands).
    struct Route {
        QToolButton* button;
        QList<QAction*> menuPath; // empty: the button is the command's own
    };
    const auto routes = [&] {
        QList<Route> found;
        for (QToolButton* b : Main().findChildren<QToolButton*>()) {
            if (b->defaultAction() == action) {
                found.append(Route{b, {}});
                continue;
            }
            QMenu* menu = b->menu() ? b->menu() : (b->defaultAction() ? b->defaultAction()->menu() : nullptr);
            if (QList<QAction*> path = pathInMenu(menu, action); !path.isEmpty())
                found.append(Route{b, path});
        }
        // A button of its own comes first.
        std::stable_sort(found.begin(), found.end(), [](const Route& a, const Route& b) {
            return a.menuPath.size() < b.menuPath.size();
        });
        return found;
    };
    const auto clickRoute = [](const Route& r) {
        if (!r.menuPath.isEmpty())
            whenMenuShownClick(r.button->menu() ? r.button->menu() : r.button->defaultAction()->menu(),
                               r.menuPath);
        return Desktop::Click(r.button);
    };
    for (const Route& r : routes())
        if (r.button->isVisible())
            return clickRoute(r);
    // On a ribbon page behind another: its tab first, as a person does.
    Ribbon* ribbon = Main().ribbon();
    auto* tabs = ribbon->findChild<QTabBar*>();
    for (const Route& r : routes()) {
        const int page = ribbonPageOf(ribbon, r.button);
        if (page < 0 || !tabs || !tabs->isTabVisible(page) || tabs->currentIndex() == page)
            continue;
        if (!Desktop::Click(tabs, tabs->tabRect(page).center()))
            return false;
        for (const Route& shown : routes())
            if (shown.button->isVisible())
                return clickRoute(shown);
    }
    ADD_FAILURE() << "RunningProgram: the command is shown nowhere on the screen: " << command.toStdString();
    return false;
}

void RunningProgram::WhenModal(const std::function<void(QWidget*)>& act)
{
    Desktop::WhenShown(QString(), act);
}

QStringList RunningProgram::MessageTexts() const
{
    QStringList texts;
    for (const MessageRequest& r : m_messages->asked)
        texts << r.text;
    return texts;
}
