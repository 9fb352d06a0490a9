#pragma once

#include <QStringList>
#include <QTime>
#include <QWidget>

#include <functional>

class QFont;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;

// The chat at the right edge of the main window: the connected stations, the message being
// written and the messages received. Everything shown here is plain text: a station's name or
// message never turns into markup or a link.
class ChatPanel : public QWidget {
    Q_OBJECT
public:
    static const QString KeinText;
    static const QString KeineAnwender;
    static const QString KeinEmpfaenger;

    // Places itself as the last part of splChat (the main window's splitter beside the working
    // windows), collapsed.
    explicit ChatPanel(QSplitter* splChat);

    // Sends one message (lines already on the wire, newest line first) to the station of that
    // name; the program start sets it to the network server. Without it nothing is sent.
    std::function<void(const QString& name, const QString& text)> sendToStation;

    // The network server's list of connected stations; the selection is kept where the names stay.
    void setUsers(const QStringList& names);
    // A message to this workplace: on top of the received messages, header first, lines in the
    // order written, a star line below; the panel opens and the sender is selected for a reply.
    void Empfangen(const QString& sender, const QStringList& lines, const QTime& time = QTime::currentTime());
    // "Senden": checks the field, the list and the selection; true when the message went out.
    bool Senden();
    // A score-entry window's result: the send field holds exactly these lines and the panel
    // opens with all its parts; the user sends it.
    void ErgebnisEinstellen(const QStringList& lines);
    // Opens the panel, the user list and the send part (each to its stored size when collapsed).
    void Oeffnen();
    bool istOffen() const;
    void setChatFont(const QFont& font);

    // Width of the panel and heights of the list and send parts under the main window's key.
    void restoreSettings(const QString& key);
    void storeSettings(const QString& key) const;

    QSplitter* splChat;
    QSplitter* splChatListe;
    QSplitter* splChatSend;
    QListWidget* ChatUserListBox;
    QPlainTextEdit* ChatSendMemo;
    QPlainTextEdit* ChatGetMemo;
    QPushButton* btnSenden;

signals:
    // A message was shown (the main window may play its sound).
    void nachrichtAngezeigt(const QString& sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int panelWidth() const;
    int m_width = 269;
    int m_listHeight = 120;
    int m_sendHeight = 160;
};
