/*
 * Watches a list of line edits through an event filter and their text signals. A text change
 * restarts tiCalcProt, whose timeout runs zaehlen and reports the result by signal; key releases
 * go through ProtokollTaste, which decides on corrected text and the next focus. The admissibility
 * check runs separately and keeps its state in the three blAbzuege flags until it is reset. Texts
 * the class sets itself go through setzeText, so that the owner hears of them.
 */
#include "windows/scoring/ProtokollZellen.h"

#include "common/CommonRoutines.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

const QString ProtokollZellen::MeldungUnzulaessig =
    QStringLiteral("Im Protokoll gibt es unzulässige Eingaben.||Bitte prüfen Sie die Eingaben.");

ProtokollZellen::ProtokollZellen(QObject* parent) : QObject(parent)
{
    tiCalcProt.setSingleShot(true);
    tiCalcProt.setInterval(500);
    connect(&tiCalcProt, &QTimer::timeout, this, &ProtokollZellen::zaehlen);
}

void ProtokollZellen::setZellen(const QList<QLineEdit*>& zellen)
{
    // The old cells are still used here, so they must exist until they are replaced. Without the
    // disconnect, a cell in both lists would be connected twice.
    for (QLineEdit* c : m_zellen) {
        c->removeEventFilter(this);
        disconnect(c, nullptr, this, nullptr);
    }
    m_zellen.assign(zellen.begin(), zellen.end());
    for (QLineEdit* c : m_zellen) {
        c->installEventFilter(this);
        // textEdited fires for typing only, so the setText below does not call this again. It does
        // move the cursor to the end, hence the saved position.
        connect(c, &QLineEdit::textEdited, this, [c](const QString& t) {
            if (t != t.toUpper()) {
                const int pos = c->cursorPosition();
                c->setText(t.toUpper());
                c->setCursorPosition(pos);
            }
        });
        // textChanged also fires for texts set by code, such as a newly loaded row; zaehlen
        // ignores those while the row is not in edit.
        connect(c, &QLineEdit::textChanged, this, [this] { tiCalcProt.start(); });
    }
}

bool ProtokollZellen::istSichtbar() const
{
    return sichtbar ? sichtbar() : true;
}

QLineEdit* ProtokollZellen::zelle(int i) const
{
    return i >= 1 && i <= anzahl() ? m_zellen[static_cast<std::size_t>(i - 1)] : nullptr;
}

QStringList ProtokollZellen::texte() const
{
    QStringList t;
    for (QLineEdit* c : m_zellen)
        t << c->text();
    return t;
}

void ProtokollZellen::setzeText(int i, const QString& text)
{
    QLineEdit* c = zelle(i);
    // An unchanged text is not set again, which avoids a needless signal and another restart of
    // the count.
    if (!c || c->text() == text)
        return;
    c->setText(text);
    emit zelleGeschrieben(i);
}

void ProtokollZellen::zaehlenWennFaellig()
{
    if (tiCalcProt.isActive())
        zaehlen();
}

void ProtokollZellen::zaehlen()
{
    // Stopped first, so that a direct call does not leave a second count pending.
    tiCalcProt.stop();
    if (!(rowInEdit && rowInEdit()) || !istSichtbar())
        return;
    QStringList t = texte();
    ProtokollEinstellungen e = einstellungen;
    // The settings may allow more fields than there are cells; the smaller number applies.
    e.maxFields = std::min(e.maxFields, anzahl());
    const ProtokollLage l = lage ? lage() : ProtokollLage{};
    const ProtokollErgebnis r = ProtokollZaehlen(t, e, l);
    // With geteilt = 5, cells 4 and 5 take t[3] and t[4], and the focus goes to cell 5. Changed
    // texts start the timer again, so another count follows.
    if (r.geteilt) {
        setzeText(*r.geteilt - 1, t[*r.geteilt - 2]);
        setzeText(*r.geteilt, t[*r.geteilt - 1]);
        if (QLineEdit* c = zelle(*r.geteilt))
            c->setFocus();
    }
    emit gezaehlt(r);
}

void ProtokollZellen::faerben(int i, int zustand)
{
    QLineEdit* c = zelle(i);
    if (!c)
        return;
    switch (zustand) {
    case 1:
        c->setStyleSheet(QStringLiteral("QLineEdit { color: green; font-weight: bold; }"));
        break;
    case 2:
        c->setStyleSheet(QStringLiteral("QLineEdit { color: red; font-weight: bold; }"));
        break;
    default:
        c->setStyleSheet(QString());
        break;
    }
}

// Colours each checked cell and returns whether all are admitted. Unforced, a second call returns
// true even if the first found errors, and blAbzuegeOK still holds that first result.
bool ProtokollZellen::AbzuegePruefen(bool forced)
{
    if (blAbzuegeInPruefung)
        return false;
    // A state already checked lets the next attempt pass: the judge has seen the warning.
    if ((!forced && blAbzuegeGeprueft) || !istSichtbar())
        return true;
    blAbzuegeInPruefung = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ProtokollEinstellungen e = einstellungen;
    e.maxFields = std::min(e.maxFields, anzahl());
    const auto ok = ProtokollPruefen(texte(), e, lage ? lage() : ProtokollLage{});
    bool alle = true;
    for (std::size_t i = 0; i < ok.size(); ++i) {
        faerben(static_cast<int>(i) + 1, ok[i] ? 1 : 2);
        alle = alle && ok[i];
    }
    QApplication::restoreOverrideCursor();
    // Set before the warning, so an unforced check that arrives while it is shown passes without a
    // second message.
    blAbzuegeGeprueft = true;
    blAbzuegeInPruefung = false;
    blAbzuegeOK = alle;
    if (!alle)
        ShowWarning(MeldungUnzulaessig);
    return alle;
}

void ProtokollZellen::ProtokollPruefungZuruecksetzen()
{
    // The cells carry check colours only after a check, so otherwise there is nothing to clear.
    if (blAbzuegeGeprueft)
        for (int i = 1; i <= anzahl(); ++i)
            faerben(i, 0);
    blAbzuegeGeprueft = false;
    blAbzuegeOK = true;
}

// Key presses serve only the step back; the rest waits for the release, when the typed character
// is already in the cell.
bool ProtokollZellen::eventFilter(QObject* watched, QEvent* event)
{
    auto* c = qobject_cast<QLineEdit*>(watched);
    if (!c || (event->type() != QEvent::KeyRelease && event->type() != QEvent::KeyPress))
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int i = static_cast<int>(std::find(m_zellen.begin(), m_zellen.end(), c) - m_zellen.begin()) + 1;
    if (event->type() == QEvent::KeyPress) {
        // The key still goes to the empty cell, so the text of the previous one is not shortened.
        if (key->key() == Qt::Key_Backspace && c->text().isEmpty() && i > 1)
            zelle(i - 1)->setFocus();
        return QObject::eventFilter(watched, event);
    }
    // A held key sends repeated releases; only the final one counts.
    if (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier) || key->isAutoRepeat())
        return QObject::eventFilter(watched, event);
    ProtokollTastenEingabe in;
    in.index = i;
    in.text = c->text();
    in.vorher = i > 1 ? zelle(i - 1)->text() : QString();
    in.key = key->key();
    in.rowInEdit = rowInEdit && rowInEdit();
    in.panelVisible = istSichtbar();
    in.einzelTechnikAmRichterTisch = technikAmRichterTisch && technikAmRichterTisch();
    ProtokollEinstellungen e = einstellungen;
    const ProtokollTastenAktion a = ProtokollTaste(in, e, lage ? lage() : ProtokollLage{});
    setzeText(i, a.text);
    if (a.vorherText)
        setzeText(i - 1, *a.vorherText);
    // A jump to a technique cell takes precedence over moving on; from the last cell there is no
    // further step.
    if (!a.technikZelle.isEmpty())
        emit technikZelleGewaehlt(a.technikZelle, i);
    else if (a.weiter && i < anzahl())
        zelle(i + 1)->setFocus(Qt::TabFocusReason);
    return QObject::eventFilter(watched, event);
}
