#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The splash window shown while the data module starts the database: program name, version,
// the current action and, while update scripts run, a progress bar.
class TfrmStartUp : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStartUp(const QString& fileVersion, QWidget* parent = nullptr);

    // The window grows to reveal the progress bar; the text goes into lblAktion.
    void showProgress(const QString& aktion, int max);
    void setAktion(const QString& aktion);
    void step();
    // Shows the window centred and paints it at once.
    void showNow();

    QLabel* lblProgramm;
    QLabel* lblDateiversion;
    QLabel* lblAktion;
    QProgressBar* ProgressBar;
};
