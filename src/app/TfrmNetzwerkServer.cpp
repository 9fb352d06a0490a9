/*
 * Adds the list of client stations to the log window and passes the user's actions on to the
 * server. Server signals arrive as log lines, which go straight to Display(), or as list changes,
 * which only start m_fillTimer so that many changes share one FillClientList(). The list is plain
 * text from ClientLines(): colours, loss counts and old stations' names are all read back out of
 * those lines, so their format matters here. Showing and hiding the window is reported to the
 * server, and the first showing can also start it.
 */
#include "app/TfrmNetzwerkServer.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "net/NetworkServer.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The loss count of a client line: the number before " TimeOuts)".
int lossCount(const QString& line)
{
    // The pattern is anchored to the end of the line, so digits elsewhere do not count: a line
    // ending in "(3 TimeOuts)" gives 3, and one without that ending gives 0. Being static, it is
    // compiled once for all lines.
    static const QRegularExpression re(QStringLiteral("(\\d+) TimeOuts\\)\\s*$"));
    const auto m = re.match(line);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}
} // namespace

const QString TfrmNetzwerkServer::NicknameVergeben =
    QStringLiteral("Dieser Nickname wird bereits von einem Client verwendet.");
const QString TfrmNetzwerkServer::FrageEinenAbmelden =
    QStringLiteral("Wollen Sie den Client wirklich zwangsweise abmelden?||||Dies kann zu Datenverlust "
                   "führen.||Bitte stellen Sie "
                   "sicher, dass sich der Client||anschliessend wieder richig verbinden kann.||Es kann "
                   "erforderlich sein, diesen "
                   "über den||Task-Manager zu beenden.");
const QString TfrmNetzwerkServer::FrageMehrereAbmelden =
    QStringLiteral("Wollen Sie die Clients wirklich zwangsweise abmelden?||||Dies kann zu Datenverlust "
                   "führen.||Bitte stellen Sie "
                   "sicher, dass sich die Clients||anschliessend wieder richig verbinden können.||Es kann "
                   "erforderlich sein, diese "
                   "über den||Task-Manager zu beenden.");

TfrmNetzwerkServer::TfrmNetzwerkServer(NetworkServer& server, QWidget* parent)
    : TfrmNetzwerkBasis(parent), m_server(server)
{
    setObjectName(QStringLiteral("TfrmNetzwerkServer"));
    setWindowTitle(QStringLiteral("Netzwerk-Server-Übersicht"));

    lblClients = new QLabel(QStringLiteral("Liste der Clients"), this);
    ClientListe = new QListWidget(this);
    ClientListe->setObjectName(QStringLiteral("ClientListe"));
    ClientListe->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ClientListe->setMaximumHeight(150);
    auto* clientButtons = new QHBoxLayout;
    btnRemoveClient = new QPushButton(QStringLiteral("&Client zwangsweise abmelden bzw. entfernen"), this);
    btnResetTimeOuts = new QPushButton(QStringLiteral("&TimeOuts zurücksetzen"), this);
    for (QPushButton* b : {btnRemoveClient, btnResetTimeOuts}) {
        b->setAutoDefault(false);
        clientButtons->addWidget(b);
    }
    clientButtons->addStretch();
    // Positions 0 to 2 push the log and its label, already in body(), below the client controls.
    body()->insertWidget(0, lblClients);
    body()->insertWidget(1, ClientListe);
    body()->insertLayout(2, clientButtons);

    // The property store: the two filters and the nickname; "Server" by default.
    edNickname->setText(QStringLiteral("Server"));
    cxPropStore().add(chbNoHeartbeats, "checked");
    cxPropStore().add(chbNoNewDataHints, "checked");
    cxPropStore().add(edNickname, "text");
    FormCreate();
    // The field is read only after FormCreate, so the server gets the text it holds by then.
    // setNickname then makes the same text the name in force, which disables the save button.
    m_server.SetNickname(edNickname->text());
    setNickname(edNickname->text());
    const auto filters = [this] {
        m_server.SetLogHeartbeats(!chbNoHeartbeats->isChecked());
        m_server.SetLogDataTransfers(!chbNoNewDataHints->isChecked());
    };
    // The toggled signal reports later changes only, so the server is given the starting state
    // here. The boxes suppress log lines, hence the negation.
    filters();
    connect(chbNoHeartbeats, &QCheckBox::toggled, this, filters);
    connect(chbNoNewDataHints, &QCheckBox::toggled, this, filters);

    connect(&m_server, &NetworkServer::Display, this,
            [this](const QString& m, const QString& c) { Display(m, c); });
    // Stations come and go in waves: the list is drawn anew at most every so often, not once per
    // event (a thousand lines a thousand times would stall the server's heartbeats).
    m_fillTimer.setSingleShot(true);
    connect(&m_fillTimer, &QTimer::timeout, this, &TfrmNetzwerkServer::FillClientList);
    // A hidden window's list is drawn when it is shown.
    connect(&m_server, &NetworkServer::ClientListChanged, this, [this] {
        if (isVisible() && !m_fillTimer.isActive())
            m_fillTimer.start(100);
    });
    connect(btnRemoveClient, &QPushButton::clicked, this, &TfrmNetzwerkServer::btnRemoveClientClick);
    connect(btnResetTimeOuts, &QPushButton::clicked, this, &TfrmNetzwerkServer::btnResetTimeOutsClick);
    FillClientList();
}

TfrmNetzwerkServer::~TfrmNetzwerkServer() = default;

// The first match wins, so the order ranks the states: a line with "abgemeldet" that ends in "(2
// TimeOuts)" is bold orange, not grey, and "verschollen" is red whatever its count.
QColor TfrmNetzwerkServer::lineColor(const QString& line, bool* bold)
{
    *bold = true;
    if (line.contains(QLatin1String("verschollen")))
        return Qt::red;
    if (lossCount(line) > 0)
        return QColor(255, 128, 0);
    *bold = false;
    if (line.contains(QLatin1String("abgemeldet")))
        return Qt::gray;
    return Qt::black;
}

void TfrmNetzwerkServer::FillClientList()
{
    // This drawing already covers any change the timer was waiting to show.
    m_fillTimer.stop();
    ClientListe->clear();
    for (const QString& line : m_server.ClientLines()) {
        // Giving the list as parent appends the item and hands over its ownership.
        auto* item = new QListWidgetItem(line, ClientListe);
        bool bold = false;
        item->setForeground(lineColor(line, &bold));
        QFont f = item->font();
        f.setBold(bold);
        item->setFont(f);
    }
}

void TfrmNetzwerkServer::btnRemoveClientClick()
{
    // Rows below this count are taken as signed-on stations and the rest as old ones, which relies
    // on ClientLines() listing the stations in the order of Clients() and the old ones after them.
    const int signedOn = static_cast<int>(m_server.Clients().size());
    QList<int> stations;
    bool oldSelected = false;
    for (int row = 0; row < ClientListe->count(); ++row) {
        if (!ClientListe->item(row)->isSelected())
            continue;
        if (row < signedOn)
            stations << row;
        else
            oldSelected = true;
    }
    if (oldSelected) {
        // Every old station's line goes: its record is forgotten by name and address.
        for (int row = signedOn; row < ClientListe->count(); ++row) {
            const QString line = ClientListe->item(row)->text();
            // The name ends at " (" and the address at the two blanks before the bar. For "Tisch 1
            // (PC7  | ..." open is 7 and bar is 12, so left(7) gives "Tisch 1" and mid(9, 3) gives
            // "PC7". A line without either mark is skipped.
            const qsizetype open = line.indexOf(QLatin1String(" ("));
            const qsizetype bar = line.indexOf(QLatin1String("  |"), open);
            if (open < 0 || bar < 0)
                continue;
            m_server.RemoveOldClient(line.left(open).trimmed(), line.mid(open + 2, bar - open - 2).trimmed());
        }
        // The rows stay put during the loop because a change signal only starts the timer; they
        // are drawn anew here, once all are handled.
        FillClientList();
    }
    if (stations.isEmpty())
        return;
    // Stations may come and go while the question is open (and the list is drawn a moment
    // late): the chosen ones are found again by their names, which are unique.
    const QList<TClient> shown = m_server.Clients();
    QStringList chosen;
    for (int row : stations)
        if (row < shown.size() &&
            ClientListe->item(row)->text().startsWith(shown[row].Name + QStringLiteral(" (")))
            chosen << shown[row].Name;
    if (chosen.isEmpty())
        return;
    if (AskWarningYesNoDefaultNo(chosen.size() == 1 ? FrageEinenAbmelden : FrageMehrereAbmelden) != mrYes)
        return;
    // ForceSignOff takes positions, and those may have shifted during the question. They are
    // therefore worked out from a fresh list: if the chosen station moved from 3 to 2, 2 is
    // passed, and one that has left is simply not found.
    QList<int> positions;
    const QList<TClient> now = m_server.Clients();
    for (int i = 0; i < now.size(); ++i)
        if (chosen.contains(now[i].Name))
            positions << i;
    m_server.ForceSignOff(positions);
}

void TfrmNetzwerkServer::btnResetTimeOutsClick()
{
    m_server.ResetTimeOuts();
    FillClientList();
}

void TfrmNetzwerkServer::btnSaveNicknameClick()
{
    const QString name = edNickname->text();
    // A name in use by a station is refused before anything changes. Putting the old text back
    // also fires textChanged, which disables the save button again.
    if (m_server.NicknameTakenByStation(name)) {
        ShowError(NicknameVergeben);
        edNickname->setText(FNickname);
        return;
    }
    setNickname(name);
    m_server.SetNickname(name);
    cxPropStore().store();
}

// Only marks the next showing as the first start, so it must be called before the window is shown.
void TfrmNetzwerkServer::startFirstStartTimer()
{
    m_firstStart = true;
}

void TfrmNetzwerkServer::showEvent(QShowEvent* event)
{
    TfrmNetzwerkBasis::showEvent(event);
    FillClientList();
    m_server.SetWindowVisible(true);
    m_server.SetTimeOuts(0);
    if (m_firstStart) {
        // Cleared before the wait begins, so another showing does not start the servers a second
        // time.
        m_firstStart = false;
        // The delay lets the window be painted before Start() runs. The result is kept before
        // accept() closes the window, so serversStarted() is valid once a modal call returns.
        QTimer::singleShot(500, this, [this] {
            m_started = m_server.Start();
            accept();
        });
    }
}

void TfrmNetzwerkServer::hideEvent(QHideEvent* event)
{
    m_server.SetWindowVisible(false);
    TfrmNetzwerkBasis::hideEvent(event);
}
