#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs act on the next modal dialog other than skip once it is shown: the dialog a dialog opens.
inline void WhenModalOver(QWidget* skip, const std::function<void(QWidget*)>& act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act, skip] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == skip)
            return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start();
}
