/*
 * Shows a running log and an editable nickname, and leaves saving the name to the derived window.
 * Display() only queues a line in m_ausstehend; ProtokollSchreiben() moves the whole queue into
 * meProt, called by a single-shot timer while the window is visible and by showEvent for what
 * gathered while it was hidden. FNickname holds the name in force, and the save button compares
 * the edit field with it. Derived windows add their controls to body(), which already holds the
 * log.
 */
#include "app/TfrmNetzwerkBasis.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTime>
#include <QVBoxLayout>

TfrmNetzwerkBasis::TfrmNetzwerkBasis(QWidget* parent) : TfrmBasisDialog(parent)
{
    setObjectName(QStringLiteral("TfrmNetzwerkBasis"));
    setWindowTitle(QStringLiteral("Netzwerk-Basis-Übersicht"));

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    // The inner layout takes all spare height, so what a derived window inserts shares the space
    // with the log while the nickname row stays below.
    m_body = new QVBoxLayout;
    layout->addLayout(m_body, 1);

    lblProtokoll = new QLabel(QStringLiteral("Protokoll"), this);
    meProt = new QPlainTextEdit(this);
    meProt->setObjectName(QStringLiteral("meProt"));
    meProt->setReadOnly(true);
    // A weekend of stations coming and going must not fill the memory: the oldest lines go.
    meProt->setMaximumBlockCount(MaxProtokollZeilen);
    meProt->setLineWrapMode(QPlainTextEdit::NoWrap);
    meProt->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meProt->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    meProt->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: black; color: lime; font-weight: bold; "
                       "font-family: 'Courier New', 'DejaVu Sans Mono', monospace; font-size: 8pt; }"));
    m_body->addWidget(lblProtokoll);
    m_body->addWidget(meProt, 1);

    auto* nickRow = new QHBoxLayout;
    lblNickname = new QLabel(QStringLiteral("Nickname des &Servers"), this);
    edNickname = new QLineEdit(this);
    edNickname->setObjectName(QStringLiteral("edNickname"));
    lblNickname->setBuddy(edNickname);
    btnSaveNickname = new QPushButton(QStringLiteral("&Nickname speichern"), this);
    btnSaveNickname->setObjectName(QStringLiteral("btnSaveNickname"));
    btnSaveNickname->setEnabled(false);
    // With autoDefault off, focus alone cannot make this the Enter button; only eventFilter moves
    // the default.
    btnSaveNickname->setAutoDefault(false);
    nickRow->addWidget(lblNickname);
    nickRow->addWidget(edNickname, 1);
    nickRow->addWidget(btnSaveNickname);
    layout->addLayout(nickRow);

    chbNoHeartbeats = new QCheckBox(QStringLiteral("Log &Heartbeats unterdrücken"), this);
    chbNoHeartbeats->setObjectName(QStringLiteral("chbNoHeartbeats"));
    chbNoHeartbeats->setChecked(true);
    chbNoNewDataHints = new QCheckBox(QStringLiteral("Log &Datentransfer unterdrücken"), this);
    chbNoNewDataHints->setObjectName(QStringLiteral("chbNoNewDataHints"));
    chbNoNewDataHints->setChecked(true);
    btnResetProt = new QPushButton(QStringLiteral("&Protokoll zurücksetzen"), this);
    btnResetProt->setAutoDefault(false);
    // "Schließen" is also the cancel button (Escape closes); the second button is not used.
    btnOK()->setText(QStringLiteral("S&chließen"));
    btnAbbruch()->hide();
    ButtonRow()->insertWidget(0, chbNoHeartbeats);
    ButtonRow()->insertWidget(1, chbNoNewDataHints);
    ButtonRow()->insertWidget(3, btnResetProt);

    // Both stores are emptied: lines still queued would otherwise reappear in the cleared log at
    // the next write.
    connect(btnResetProt, &QPushButton::clicked, this, [this] {
        m_ausstehend.clear();
        meProt->clear();
    });
    m_protokollTimer.setSingleShot(true);
    m_protokollTimer.setInterval(ProtokollIntervallMs);
    connect(&m_protokollTimer, &QTimer::timeout, this, &TfrmNetzwerkBasis::ProtokollSchreiben);
    connect(edNickname, &QLineEdit::textChanged, this, [this] { UpdateSaveButton(); });
    connect(btnSaveNickname, &QPushButton::clicked, this, [this] { btnSaveNicknameClick(); });
    edNickname->installEventFilter(this);
    resize(720, 520);
}

// Sets only the name in force, not the edit field; a caller that wants both to agree must set the
// text itself.
void TfrmNetzwerkBasis::setNickname(const QString& nickname)
{
    FNickname = nickname;
    UpdateSaveButton();
}

// With "Server" in force, typing "Server2" enables the button and going back to "Server" disables
// it. An empty name, "ok" and "|" are refused whatever the name in force is.
void TfrmNetzwerkBasis::UpdateSaveButton()
{
    const QString t = edNickname->text();
    btnSaveNickname->setEnabled(t != FNickname && t != QLatin1String("ok") && t != QLatin1String("|") &&
                                !t.isEmpty());
}

QString TfrmNetzwerkBasis::LogTimePrefix()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(": ");
}

void TfrmNetzwerkBasis::Display(const QString& message, const QString& clientName)
{
    QString line = LogTimePrefix();
    if (!clientName.isEmpty())
        line += clientName + QStringLiteral(": ");
    // Every addition lays the log out anew, and stations come and go in waves: the lines are
    // added together a few times a second, not one by one while the server has stations waiting.
    m_ausstehend.append(line + message);
    // The queue has the same limit as the log, since the log would drop anything beyond it. Each
    // call adds one entry, so removing one is enough: entry 5001 pushes out the first.
    if (m_ausstehend.size() > MaxProtokollZeilen)
        m_ausstehend.removeFirst();
    // A hidden log is not laid out at all: its lines wait (the newest of them) until it is shown.
    if (isVisible() && !m_protokollTimer.isActive())
        m_protokollTimer.start();
}

// The first line of a burst starts the timer and later ones do not restart it: lines at 0, 30 and
// 90 ms are all written at about 100 ms, and one at 110 ms starts the next wait.
void TfrmNetzwerkBasis::ProtokollSchreiben()
{
    // A direct call, as from showEvent, may find the timer running; its later run would have
    // nothing left to do.
    m_protokollTimer.stop();
    if (m_ausstehend.isEmpty())
        return;
    // One append means one layout pass. The line breaks still split the text into separate blocks,
    // so the log's block limit keeps counting lines.
    meProt->appendPlainText(m_ausstehend.join(u'\n'));
    m_ausstehend.clear();
    meProt->verticalScrollBar()->setValue(meProt->verticalScrollBar()->maximum());
}

void TfrmNetzwerkBasis::showEvent(QShowEvent* event)
{
    TfrmBasisDialog::showEvent(event);
    ProtokollSchreiben();
    // A disabled button cannot take the focus, so the log gets it instead.
    if (btnOK()->isEnabled())
        btnOK()->setFocus();
    else
        meProt->setFocus();
}

bool TfrmNetzwerkBasis::eventFilter(QObject* watched, QEvent* event)
{
    // While the nickname is edited, Enter saves it.
    if (watched == edNickname && event->type() == QEvent::FocusIn) {
        // The old default is cleared before the new one is set, so the two buttons never both
        // claim Enter. Losing the focus reverses the swap.
        btnOK()->setDefault(false);
        btnSaveNickname->setDefault(true);
    }
    else if (watched == edNickname && event->type() == QEvent::FocusOut) {
        btnSaveNickname->setDefault(false);
        btnOK()->setDefault(true);
    }
    // The focus events are only observed here; whether they go on to the edit field is decided by
    // the base class.
    return TfrmBasisDialog::eventFilter(watched, event);
}
