/*
 * Builds the chat as three stacked parts (user list, send field, received messages) from two
 * nested vertical splitters and puts them into the splitter the caller passes in. Outgoing text
 * runs from the send field through Senden, which checks it, brings it into wire form and hands it
 * to sendToStation for the selected names. Incoming text enters through Empfangen, which puts it
 * on top and selects its sender. Empfangen and ErgebnisEinstellen both call Oeffnen, which opens
 * collapsed parts to m_width, m_listHeight and m_sendHeight. Those three change only in
 * restoreSettings; storeSettings writes the live sizes and falls back to them for a collapsed
 * part.
 */
#include "app/ChatPanel.h"

#include "common/CommonRoutines.h"
#include "common/SettingsStore.h"
#include "net/NetProtocol.h"

#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

const QString ChatPanel::KeinText = QStringLiteral("Sie haben keinen Text eingegeben!");
const QString ChatPanel::KeineAnwender = QStringLiteral("Es sind keine anderen Anwender verbunden!");
const QString ChatPanel::KeinEmpfaenger = QStringLiteral("Sie haben keinen gültigen Empfänger angegeben!");

namespace {
// Puts a caption row, with the clear button at its right, above the body and its optional side
// widget. The result has no parent yet: the splitter it is added to takes ownership of it and of
// everything inside.
QWidget* section(const QString& caption, QWidget* body, QWidget* side = nullptr, QWidget* clear = nullptr)
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    auto* head = new QHBoxLayout;
    auto* label = new QLabel(caption);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: #15428b;"));
    head->addWidget(label, 1);
    if (clear)
        head->addWidget(clear);
    v->addLayout(head);
    auto* row = new QHBoxLayout;
    row->addWidget(body, 1);
    if (side)
        row->addWidget(side);
    v->addLayout(row, 1);
    return w;
}

QToolButton* clearButton(const QString& tip)
{
    auto* b = new QToolButton;
    b->setIcon(QIcon::fromTheme(QStringLiteral("edit-clear")));
    // An icon theme without this entry yields a null icon, and the button would then be blank.
    if (b->icon().isNull())
        b->setText(QStringLiteral("×"));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

QPlainTextEdit* memo(const QString& name)
{
    auto* m = new QPlainTextEdit;
    m->setObjectName(name);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return m;
}

// Opens a collapsed part of a splitter to its size, taking the room from the part after it.
void openPart(QSplitter* s, int index, int size)
{
    // Works for splitters of two parts, since 1 - index names the other one. With sizes {0, 400}
    // and size 120 the result is {120, 280}; with {0, 100} the total is raised to 160, so the
    // other part still gets a share of 40. A part that is already open keeps its size.
    QList<int> sizes = s->sizes();
    if (sizes.size() < 2 || sizes[index] > 0)
        return;
    const int total = std::max(sizes[0] + sizes[1], size + 40);
    sizes[index] = size;
    sizes[1 - index] = total - size;
    s->setSizes(sizes);
}
} // namespace

ChatPanel::ChatPanel(QSplitter* outer) : splChat(outer)
{
    setObjectName(QStringLiteral("pnlChat"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    ChatUserListBox = new QListWidget;
    ChatUserListBox->setObjectName(QStringLiteral("ChatUserListBox"));
    ChatUserListBox->setSelectionMode(QAbstractItemView::MultiSelection);

    ChatSendMemo = memo(QStringLiteral("ChatSendMemo"));
    // The filter sees key presses before the field does, which lets eventFilter turn Ctrl+Enter
    // into sending.
    ChatSendMemo->installEventFilter(this);
    // One letter per line makes the caption run downwards, so it fits a button at most 28 pixels
    // wide beside the field.
    btnSenden = new QPushButton(QStringLiteral("S\ne\nn\nd\ne\nn"));
    btnSenden->setObjectName(QStringLiteral("btnSenden"));
    btnSenden->setToolTip(QStringLiteral("Senden (Strg+Enter)"));
    btnSenden->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    btnSenden->setMaximumWidth(28);
    connect(btnSenden, &QPushButton::clicked, this, [this] { Senden(); });
    QToolButton* clearSend = clearButton(QStringLiteral("Nachricht löschen"));
    connect(clearSend, &QToolButton::clicked, ChatSendMemo, &QPlainTextEdit::clear);

    ChatGetMemo = memo(QStringLiteral("ChatGetMemo"));
    ChatGetMemo->setReadOnly(true);
    QToolButton* clearGet = clearButton(QStringLiteral("Eingegangene Nachrichten löschen"));
    connect(clearGet, &QToolButton::clicked, ChatGetMemo, &QPlainTextEdit::clear);

    splChatSend = new QSplitter(Qt::Vertical);
    splChatSend->setObjectName(QStringLiteral("splChatSend"));
    QWidget* sendPart = section(QStringLiteral("Nachricht schreiben"), ChatSendMemo, btnSenden, clearSend);
    sendPart->setObjectName(QStringLiteral("pnlChatSend"));
    splChatSend->addWidget(sendPart);
    splChatSend->addWidget(
        section(QStringLiteral("Eingegangene Nachrichten"), ChatGetMemo, nullptr, clearGet));

    splChatListe = new QSplitter(Qt::Vertical);
    splChatListe->setObjectName(QStringLiteral("splChatListe"));
    QWidget* listPart = section(QStringLiteral("Chat-Anwenderliste"), ChatUserListBox);
    listPart->setObjectName(QStringLiteral("pnlChatListe"));
    splChatListe->addWidget(listPart);
    splChatListe->addWidget(splChatSend);
    // The second values are counterweights, not fixed heights: QSplitter scales the list to the
    // space it really has.
    splChatListe->setSizes({m_listHeight, 400});
    splChatSend->setSizes({m_sendHeight, 240});
    layout->addWidget(splChatListe);

    // Adding the panel makes the splitter its parent; indexOf finds it only from here on, so the
    // calls below must follow.
    splChat->addWidget(this);
    splChat->setCollapsible(splChat->indexOf(this), true);
    // Extra width from enlarging the window goes to the first part, while the panel keeps its own.
    splChat->setStretchFactor(0, 1);
    splChat->setStretchFactor(splChat->indexOf(this), 0);
    // Sizes act as shares, so 1 stands for all the width there is and 0 leaves the panel collapsed
    // until Oeffnen.
    splChat->setSizes({1, 0});
}

void ChatPanel::setUsers(const QStringList& names)
{
    // The selected names are copied first because clear() deletes the items. Selection is carried
    // over by text, so a station that left and comes back in a later call is no longer selected.
    QStringList selected;
    for (const QListWidgetItem* item : ChatUserListBox->selectedItems())
        selected << item->text();
    ChatUserListBox->clear();
    for (const QString& name : names) {
        // The constructor with the list as parent inserts the item at once; setSelected has an
        // effect only on an item that is in a list.
        auto* item = new QListWidgetItem(name, ChatUserListBox);
        item->setSelected(selected.contains(name));
    }
}

void ChatPanel::Empfangen(const QString& sender, const QStringList& lines, const QTime& time)
{
    QStringList block;
    block << QStringLiteral("Von ") + sender + QStringLiteral(" (") + time.toString(QStringLiteral("hh:mm")) +
                 QStringLiteral("):");
    block << lines;
    block << QString(35, u'*');
    // The whole text is set anew with the latest block in front, which also moves the cursor to
    // the top, where that block stands. The first message gets no trailing line break, as nothing
    // follows it.
    const QString before = ChatGetMemo->toPlainText();
    ChatGetMemo->setPlainText(before.isEmpty() ? block.join(u'\n') : block.join(u'\n') + u'\n' + before);
    Oeffnen();
    // The earlier selection is dropped so that a reply goes to the sender alone. If the sender is
    // not in the list, nobody stays selected and Senden asks for a recipient.
    ChatUserListBox->clearSelection();
    for (int i = 0; i < ChatUserListBox->count(); ++i)
        if (ChatUserListBox->item(i)->text() == sender)
            ChatUserListBox->item(i)->setSelected(true);
    emit nachrichtAngezeigt(sender);
}

bool ChatPanel::Senden()
{
    // The checks run from text to list to selection, and a failed one leaves the draft in the
    // field. The text is not trimmed, so blanks alone count as text.
    const QString text = ChatSendMemo->toPlainText();
    if (text.isEmpty()) {
        ShowWarning(KeinText);
        return false;
    }
    if (ChatUserListBox->count() == 0) {
        ShowWarning(KeineAnwender);
        return false;
    }
    // Names are gathered in list order before the first send, so the sending loop does not depend
    // on the list items any more.
    QStringList names;
    for (int i = 0; i < ChatUserListBox->count(); ++i)
        if (ChatUserListBox->item(i)->isSelected())
            names << ChatUserListBox->item(i)->text();
    if (names.isEmpty()) {
        ShowError(KeinEmpfaenger);
        return false;
    }
    // Just one empty last line is dropped: "a\nb\n" becomes a, b, while "a\n\n" keeps a and one
    // empty line.
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // the line break after the last line starts no line of its own
    const QString wire = NetProtocol::ChatTextFromLines(lines);
    for (const QString& name : names)
        if (sendToStation)
            sendToStation(name, wire);
    ChatSendMemo->clear();
    return true;
}

void ChatPanel::ErgebnisEinstellen(const QStringList& lines)
{
    ChatSendMemo->setPlainText(lines.join(u'\n'));
    Oeffnen();
}

int ChatPanel::panelWidth() const
{
    const QList<int> sizes = splChat->sizes();
    // indexOf takes a non-const widget pointer, hence the cast; nothing is changed. A panel
    // outside the splitter gives -1 and so width 0, the same as a collapsed one.
    const int i = splChat->indexOf(const_cast<ChatPanel*>(this));
    return i >= 0 && i < sizes.size() ? sizes[i] : 0;
}

bool ChatPanel::istOffen() const
{
    return panelWidth() > 0;
}

void ChatPanel::Oeffnen()
{
    // A panel that is already open keeps the width the user dragged it to.
    if (!istOffen()) {
        QList<int> sizes = splChat->sizes();
        const int i = splChat->indexOf(this);
        int total = 0;
        for (int s : sizes)
            total += s;
        // The sizes can all be 0 before the splitter has been laid out; its own width then serves
        // as the total.
        if (total <= 0)
            total = splChat->width();
        // Leaves the first part a share of at least 100. With m_width 269, {800, 0} becomes {531,
        // 269}; a total of 300 is raised to 369 and gives {100, 269}, which Qt scales to the real
        // width.
        total = std::max(total, m_width + 100);
        sizes[i] = m_width;
        sizes[0] = total - m_width;
        splChat->setSizes(sizes);
    }
    openPart(splChatListe, 0, m_listHeight);
    openPart(splChatSend, 0, m_sendHeight);
}

void ChatPanel::setChatFont(const QFont& font)
{
    ChatSendMemo->setFont(font);
    ChatGetMemo->setFont(font);
}

void ChatPanel::restoreSettings(const QString& key)
{
    // The lower bounds keep each size above zero, so a stored 0 cannot make Oeffnen "open" a part
    // to nothing. The width takes effect at the next Oeffnen, the two heights at once below.
    m_width = std::max(SettingsStore::readInt(key, QStringLiteral("pnlChatWidth"), m_width), 60);
    m_listHeight =
        std::max(SettingsStore::readInt(key, QStringLiteral("pnlChatListeHeight"), m_listHeight), 30);
    m_sendHeight =
        std::max(SettingsStore::readInt(key, QStringLiteral("pnlChatSendHeight"), m_sendHeight), 30);
    splChatListe->setSizes({m_listHeight, 400});
    splChatSend->setSizes({m_sendHeight, 240});
}

void ChatPanel::storeSettings(const QString& key) const
{
    auto s = SettingsStore::open();
    // A collapsed part keeps the size it had when it was last open.
    const int width = panelWidth();
    // value(0) gives 0 for an empty list too, which then counts as collapsed.
    const int list = splChatListe->sizes().value(0);
    const int send = splChatSend->sizes().value(0);
    s->setValue(key + QStringLiteral("/pnlChatWidth"), width > 0 ? width : m_width);
    s->setValue(key + QStringLiteral("/pnlChatListeHeight"), list > 0 ? list : m_listHeight);
    s->setValue(key + QStringLiteral("/pnlChatSendHeight"), send > 0 ? send : m_sendHeight);
    SettingsStore::sync(*s);
}

bool ChatPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ChatSendMemo && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad. Ctrl is tested as a bit
        // because the keypad key brings a modifier of its own, which a comparison for equality
        // would reject.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            Senden();
            return true; // not passed on: no line break in the emptied field
        }
    }
    return QWidget::eventFilter(watched, event);
}
