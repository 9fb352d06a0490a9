#pragma once

#include <QObject>
#include <QTimer>

// The refresh timer of a working window. A change job that concerns the window restarts it, so a
// burst of jobs leads to one refresh, RefreshDelayMs after the last job.
class RefreshTimer : public QObject {
    Q_OBJECT
public:
    static constexpr int RefreshDelayMs = 5000;

    explicit RefreshTimer(QObject* parent = nullptr, int delayMs = RefreshDelayMs);

    void Restart();
    void Stop();
    bool IsActive() const { return m_timer.isActive(); }
    int Interval() const { return m_timer.interval(); }

signals:
    // The window should read its data again now.
    void Due();

private:
    QTimer m_timer;
};
