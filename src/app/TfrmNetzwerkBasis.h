#pragma once

#include "forms/TfrmBasisDialog.h"

#include <QStringList>
#include <QTimer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The base of the network overview: the server's log, its chat nickname and the log filters.
class TfrmNetzwerkBasis : public TfrmBasisDialog {
    Q_OBJECT
public:
    // Lines the log keeps; the oldest go first.
    static constexpr int MaxProtokollZeilen = 5000;

    explicit TfrmNetzwerkBasis(QWidget* parent = nullptr);

    QString Nickname() const { return FNickname; }
    void setNickname(const QString& nickname);

    // Log lines reach the log together, at most this long after they were written.
    static constexpr int ProtokollIntervallMs = 100;

    // Appends a log line: time, the station's name when the line concerns one, the text.
    void Display(const QString& message, const QString& clientName = {});
    // Adds the lines written since the last time to the log now.
    void ProtokollSchreiben();
    static QString LogTimePrefix();

    QLabel* lblProtokoll;
    QPlainTextEdit* meProt;
    QLabel* lblNickname;
    QLineEdit* edNickname;
    QPushButton* btnSaveNickname;
    QCheckBox* chbNoHeartbeats;
    QCheckBox* chbNoNewDataHints;
    QPushButton* btnResetProt;

protected:
    virtual void UpdateSaveButton();
    virtual void btnSaveNicknameClick() = 0;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Where the derived window puts its own controls, above the buttons.
    QVBoxLayout* body() const { return m_body; }

    QString FNickname;

private:
    QVBoxLayout* m_body;
    QStringList m_ausstehend; // lines not yet in the log
    QTimer m_protokollTimer;
};
