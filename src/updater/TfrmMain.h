#pragma once

#include "transfer/EchoProbe.h"
#include "update/UpdateFlow.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace Zapfel {

// The update program's only window: status, phase, bytes received, progress and "&Abbrechen".
// 500 ms after it is shown it runs the whole update once and then closes; the user cannot close
// it meanwhile, only cancel a download.
class TfrmMain : public QWidget, public UpdateFlowUi {
    Q_OBJECT
public:
    static const QString Titel;

    explicit TfrmMain(QStringList arguments, QWidget* parent = nullptr);

    UpdateFlow& flow() { return m_flow; }

    void setStatusText(const QString& text) override;
    void setPhase(const QString& text) override;
    void setProgress(qint64 received, qint64 total) override;
    void setCancelEnabled(bool enabled) override;

    QLabel* lblBlink;
    QLabel* lblUpdate;
    QLabel* lblKB;
    QProgressBar* Progress;
    QPushButton* btnAbbruch;
    QTimer tiStart;

signals:
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void runFlow();
    void btnAbbruchClick();

    QStringList m_arguments;
    EchoProbe m_probe;
    UpdateFlow m_flow;
    bool m_closeRefused = true;
};

} // namespace Zapfel
