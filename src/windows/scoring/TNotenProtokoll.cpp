/*
 * Connects the protocol cells with the score-entry window. The cells ask for row state, panel and
 * layout through callbacks, and their signals come back as values written to the judge row in
 * dsRNoten. Konfigurieren has to run before the cells can work, because it supplies the settings,
 * the panel name and the list of line edits.
 */
#include "windows/scoring/TNotenProtokoll.h"

#include "forms/RecordSet.h"

#include <QLineEdit>

TNotenProtokoll::TNotenProtokoll(TfrmBasisFensterNoteneingabe* window) : QObject(window), m_window(window)
{
    // Asked anew each time, since the window may have no judge row or may have left edit mode.
    m_zellen.rowInEdit = [this] {
        RecordSet* set = m_window->dsRNoten();
        return set && set->isEditing();
    };
    m_zellen.sichtbar = [this] { return panelSichtbar(); };
    m_zellen.lage = [this] { return lage(); };
    m_zellen.technikAmRichterTisch = [this] {
        return m_window->iArtID == 2 && m_window->RichterTisch() > 0 &&
               m_panel == QLatin1String("pnlTechScore");
    };
    connect(&m_zellen, &ProtokollZellen::gezaehlt, this, &TNotenProtokoll::schreiben);
    // Stores a text the cells set themselves; cell 7 goes to column P007.
    connect(&m_zellen, &ProtokollZellen::zelleGeschrieben, this, [this](int i) {
        RecordSet* set = m_window->dsRNoten();
        QLineEdit* c = m_zellen.zelle(i);
        if (set && c)
            set->setValue(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), c->text());
    });
    connect(&m_zellen, &ProtokollZellen::technikZelleGewaehlt, this,
            [this](const QString& name, int zurueck) {
                // A name without a matching line edit is ignored. BackToProt keeps the cell to
                // return to, and selecting the text lets the next key replace it.
                if (auto* edit = qobject_cast<QLineEdit*>(m_window->Control(name))) {
                    m_window->BackToProt = zurueck;
                    edit->setFocus();
                    edit->selectAll();
                }
            });
}

bool TNotenProtokoll::panelSichtbar() const
{
    QWidget* p = m_window->Panel(m_panel);
    return p && m_window->SichtbarePanels().contains(m_panel);
}

ProtokollLage TNotenProtokoll::lage() const
{
    ProtokollLage l;
    l.panelName = m_panel;
    l.artId = m_window->iArtID;
    QWidget* dod = m_window->Control(QStringLiteral("pnlDoD"));
    // isHidden is true only for a panel hidden explicitly, so the answer does not depend on the
    // window being on screen already.
    l.pnlDoDVisible = dod && !dod->isHidden();
    return l;
}

void TNotenProtokoll::Konfigurieren()
{
    const ProtokollEinstellung& p = m_window->Prot;
    ProtokollEinstellungen& e = m_zellen.einstellungen;
    e.maxFields = p.MaxFields;
    e.countD = p.CountD;
    e.countE = p.CountE;
    e.countH = p.CountH;
    e.countL = p.CountL;
    e.countM = p.CountM;
    e.countP = p.CountP;
    e.countR = p.CountR;
    e.countS = p.CountS;
    e.countX = p.CountX;
    e.countXpnlDoD = p.CountXpnlDoD;
    e.countXAll = p.CountXAll;
    e.total = p.Total;
    m_panel = p.PanelName;
    // The cells are looked up again only when the prefix changes. A cell's number is its place in
    // the list, so the controls must be numbered from 1 without gaps to match their columns.
    if (m_prefix != p.FieldName) {
        m_prefix = p.FieldName;
        QList<QLineEdit*> cells;
        for (int i = 1; i <= p.MaxFields; ++i)
            if (auto* c = qobject_cast<QLineEdit*>(m_window->Control(m_prefix + QString::number(i))))
                cells << c;
        m_zellen.setZellen(cells);
    }
}

void TNotenProtokoll::schreiben(const ProtokollErgebnis& r)
{
    RecordSet* set = m_window->dsRNoten();
    if (!set || !set->isEditing())
        return;
    // In this case the other element counts in the row keep their values.
    if (r.nurAnzahlL) {
        set->setValue(QStringLiteral("ANZAHLL"), r.ANZAHLL);
    }
    else {
        set->setValue(QStringLiteral("ANZAHLHS"), r.ANZAHLHS);
        set->setValue(QStringLiteral("ANZAHLS"), r.ANZAHLS);
        set->setValue(QStringLiteral("ANZAHLM"), r.ANZAHLM);
        set->setValue(QStringLiteral("ANZAHLL"), r.ANZAHLL);
        set->setValue(QStringLiteral("ANZAHLX"), r.ANZAHLX);
    }
    set->setValue(QStringLiteral("AUSF"), r.AUSF);
    // The fall deduction goes to one of the two columns; the other is not touched.
    set->setValue(r.sturzInAbzugKuer ? QStringLiteral("ABZUGKUER") : QStringLiteral("ABZUG"), r.sturz);
}

void TNotenProtokoll::Zuruecksetzen()
{
    m_zellen.ProtokollPruefungZuruecksetzen();
}

void TNotenProtokoll::AusstehendZaehlen()
{
    // The count reports by a direct signal, so its values are in the row when this returns.
    m_zellen.zaehlenWennFaellig();
}

bool TNotenProtokoll::PruefenVorSpeichern()
{
    // Unforced: a state that was already checked and warned about passes the second time.
    return m_zellen.AbzuegePruefen(false);
}

bool TNotenProtokoll::PruefenVorWechsel()
{
    return m_zellen.AbzuegePruefen(false);
}

void TNotenProtokoll::AbzuegePruefen()
{
    RecordSet* set = m_window->dsRNoten();
    // A row in edit is posted rather than checked here. Otherwise the check is forced, so that an
    // earlier one does not make it return at once.
    if (set && set->isEditing())
        set->post();
    else
        m_zellen.AbzuegePruefen(true);
}
