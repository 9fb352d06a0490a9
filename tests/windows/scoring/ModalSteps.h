#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs act on the next modal dialog other than skip once it is shown: the dialog a dialog opens.
// Keys sent before the dialog's own event loop runs can be lost on a busy machine, so act runs
// again while the same dialog stays open for a second after it.
inline void WhenModalOver(QWidget* skip, const std::function<void(QWidget*)>& act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto handled = std::make_shared<QPointer<QWidget>>();
    auto acted = std::make_shared<bool>(false);
    auto since = std::make_shared<QElapsedTimer>();
    QObject::connect(timer, &QTimer::timeout, [timer, act, skip, handled, acted, since] {
        QWidget* w = QApplication::activeModalWidget();
        if (*acted) {
            // Gone or closed: done. A later dialog at the same place is another one's to answer.
            if (handled->isNull() || w != handled->data()) {
                timer->stop();
                timer->deleteLater();
            }
            else if (since->elapsed() >= 1000) {
                since->restart();
                act(w);
            }
            return;
        }
        if (!w || w == skip || !w->isVisible())
            return;
        *handled = w;
        *acted = true;
        since->start();
        act(w);
    });
    timer->start();
}
