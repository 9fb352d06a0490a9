/*
 * Walks the focus chain from a first input, gives each control the focus, asks m_eingabeVon about
 * it and plays the matching wave file. The walk is one blocking call that keeps processing events,
 * so Escape and a second command reach it while it runs. Both only set m_abbruch, which the loop
 * and the player poll; m_lesen marks the time in which the application-wide event filter is
 * installed.
 */
#include "windows/scoring/NotenVorleser.h"

#include "scoring/ErgebnisAusgabe.h"

#include <QApplication>
#include <QAudioDevice>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QWidget>

NotenVorleser::NotenVorleser(QString soundDir, EingabeVon eingabeVon, Abspielen abspielen, QObject* parent)
    : QObject(parent), m_soundDir(std::move(soundDir)), m_eingabeVon(std::move(eingabeVon)),
      m_abspielen(abspielen ? std::move(abspielen) : Abspielen(&NotenVorleser::AbspielenBisEnde))
{
}

NotenVorleser::~NotenVorleser()
{
    if (m_lesen)
        qApp->removeEventFilter(this);
}

bool NotenVorleser::KannLesen(const QString& soundDir)
{
    return !QMediaDevices::audioOutputs().isEmpty() && QFile::exists(soundDir + QStringLiteral("/0.wav"));
}

// Blocks in a local event loop while a timer looks at the effect every 20 ms. The first tick that
// finds it ready and silent starts it and sets the property "gespielt"; a later silent tick with
// that property set means the sound has ended.
void NotenVorleser::AbspielenBisEnde(const QString& file, const std::function<bool()>& abbrechen)
{
    if (!QFile::exists(file))
        return;
    QSoundEffect effect;
    effect.setSource(QUrl::fromLocalFile(file));
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const bool bereit = effect.status() == QSoundEffect::Ready;
        const bool fehler = effect.status() == QSoundEffect::Error;
        if (fehler || abbrechen()) {
            loop.quit();
            return;
        }
        if (bereit && !effect.isPlaying()) {
            if (effect.property("gespielt").toBool()) {
                loop.quit();
                return;
            }
            effect.setProperty("gespielt", true);
            effect.play();
        }
    });
    // A sound card that never answers does not hold the reading up for long.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    effect.stop();
}

// The focus chain is a ring, so the search may pass the last control and come round to the first.
// Null is returned only when no other control of this window qualifies.
QWidget* NotenVorleser::naechsteEingabe(QWidget* w)
{
    for (QWidget* n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain()) {
        if (n->window() != w->window())
            continue;
        if ((n->focusPolicy() & Qt::TabFocus) && n->isVisible() && n->isEnabled())
            return n;
    }
    return nullptr;
}

void NotenVorleser::miNotenVorlesenClick(QWidget* ersteEingabe)
{
    // This call comes from inside the running one, through its event processing; it only sets the
    // flag and lets the outer call clean up.
    if (m_lesen) {
        m_abbruch = true;
        return;
    }
    if (!ersteEingabe)
        return;
    m_lesen = true;
    m_abbruch = false;
    // Escape pressed before the start is not meant for this reading.
    QCoreApplication::removePostedEvents(nullptr, QEvent::KeyPress);
    // Installed on the application, so Escape is seen whichever control has the focus.
    qApp->installEventFilter(this);
    QPointer<QWidget> erste = ersteEingabe;
    // A control can be deleted while events are processed; the guarded pointer then turns null and
    // ends the loop.
    QPointer<QWidget> w = ersteEingabe;
    bool amEnde = false;
    while (w && !m_abbruch) {
        w->setFocus(Qt::TabFocusReason);
        const Eingabe e = m_eingabeVon(w);
        if (!e.lesbar) {
            amEnde = true;
            break;
        }
        if (e.wert)
            m_abspielen(m_soundDir + QLatin1Char('/') + SoundDateiName(*e.wert), [this] {
                QCoreApplication::processEvents();
                return m_abbruch;
            });
        if (m_abbruch)
            break;
        // Needed as well for controls without a value, where no player runs and Escape would
        // otherwise wait.
        QCoreApplication::processEvents();
        w = w ? naechsteEingabe(w) : nullptr;
        if (!w)
            amEnde = true;
    }
    // After a full pass the focus returns to the first input; after a stop it stays on the control
    // reached.
    if (amEnde && erste)
        erste->setFocus(Qt::TabFocusReason);
    qApp->removeEventFilter(this);
    m_lesen = false;
}

bool NotenVorleser::eventFilter(QObject* watched, QEvent* event)
{
    if (m_lesen && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_abbruch = true;
        // Swallowed, so that the Escape that stops the reading does nothing else in the window.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
