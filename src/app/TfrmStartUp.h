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

    // While update scripts run: the window grows to reveal the progress bar, the text goes into
    // lblAktion, the bar counts the scripts.
    void showAktion(const QString& aktion);
    void startProgress(int max);
    void step();
    // Shows the window centred and paints it at once.
    void showNow();

    QLabel* lblProgramm;
    QLabel* lblDateiversion;
    QLabel* lblAktion;
    QProgressBar* ProgressBar;
};
