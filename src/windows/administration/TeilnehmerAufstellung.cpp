/*
 * Builds the grid in which a group's line-up is edited and carries a changed order into the record
 * set and on to the group's other entries. The editors are linked to the columns of m_qryDetail,
 * so sorting and swapping read the rows from there, rearrange them and write them back. The
 * position fields are not stored; they go back to 1, 2, 3 and so on after each use. A change that
 * is not saved at once sets blUmsortiert, which NachDemSpeichern() turns into the offer to
 * transfer the order. The mouse and key handling of all fields runs through eventFilter().
 */
#include "windows/administration/TeilnehmerAufstellung.h"

#include "administration/Eingabehilfen.h"
#include "common/CommonRoutines.h"
#include "data/Transaction.h"
#include "forms/DataFieldLink.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "forms/Report.h"
#include "forms/ReportTemplate.h"
#include "windows/administration/TeilnehmerFelder.h"
#include "windows/administration/TfrmTeilnehmer.h"

#include <QDrag>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

using TeilnehmerFelder::grossAnfangBeimTippen;
using TeilnehmerFelder::jahrgangBeimVerlassen;
using TeilnehmerFelder::keyCode;

namespace {
const QString fID = QStringLiteral("ID");
const QString fPR_ID = QStringLiteral("PR_ID");
// A format of its own lets the drop side tell a dragged row from other drags such as text. The
// data is the source row's number as decimal digits.
const char* const kDragFormat = "application/x-nuvik-aufstellung-zeile";

// The position form: "qryGruppePos" and its layout, A4 portrait with 20 mm margins.
QString gruppePosSql()
{
    // Five fixed columns, then N1 to N12, V1 to V12 and J1 to J12. The layout refers to these
    // names, so a change here needs one there too.
    QStringList cols{QStringLiteral("d.Gruppe"), QStringLiteral("pr.Titel"), QStringLiteral("l.Name Longe"),
                     QStringLiteral("p.Name Pferd"), QStringLiteral("n.Voltis")};
    for (const char* c : {"N", "V", "J"}) {
        for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i)
            cols << QStringLiteral("n.%1%2").arg(QLatin1String(c)).arg(i);
    }
    // The outer joins keep the entry in the result when it has no lunger or no horse; the form
    // then shows those places empty.
    return QStringLiteral("select ") + cols.join(QStringLiteral(", ")) +
           QStringLiteral(
               " from Daten d, Noten n left outer join longenfuehrer l on n.Longenfuehrer_id = l.id "
               "left outer join Pferde p on n.pferde_id = p.id, Pruefungen pr where d.ID = n.Daten_ID "
               "and d.ID = :Daten_ID and n.Pruefung_ID = :Pruefung_ID and n.Pruefung_ID = pr.ID");
}

QString gruppePosLayout()
{
    // arg(i) replaces each %1 of the row, so row 3 gets {{N3}}, {{V3}} and {{J3}}. The first cell
    // stays blank for the position to be written by hand.
    QString rows;
    for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i)
        rows += QStringLiteral("<tr><td style=\"border-bottom: 1px solid black;\">&nbsp;</td>"
                               "<td style=\"border-bottom: 1px solid black;\">{{N%1}}</td>"
                               "<td style=\"border-bottom: 1px solid black;\">{{V%1}}</td>"
                               "<td style=\"border-bottom: 1px solid black;\">{{J%1}}</td></tr>\n")
                    .arg(i);
    // The section name plGruppePos and the object pplblVoltis must match the names
    // FormularVorbereiten() passes to the report.
    return QStringLiteral(
               "<!--nuvik-report\n"
               "{ \"page\": { \"orientation\": \"portrait\", \"margins\": [20, 20, 20, 20] },\n"
               "  \"objects\": { \"pplblVoltis\": { \"text\": \"\", \"visible\": true } } }\n"
               "-->\n"
               "<html><body style=\"font-family: Arial; font-size: 14pt;\">\n"
               "{{#plGruppePos}}\n"
               "<p>{{TITEL}}</p>\n<p><b>{{GRUPPE}}</b></p>\n"
               "<p>LF:&nbsp;&nbsp;{{LONGE}}</p>\n<p>Pferd:&nbsp;&nbsp;{{PFERD}}</p>\n"
               "{{#obj.pplblVoltis.visible}}<p>Anzahl der Voltigierer, die die Pflicht zeigen: "
               "{{VOLTIS}}</p>{{/obj.pplblVoltis.visible}}\n"
               "<table cellspacing=\"8\" style=\"font-size: 14pt;\">\n"
               "<tr><td style=\"border-bottom: 1px solid black;\" width=\"20%\">Position</td>"
               "<td style=\"border-bottom: 1px solid black;\" width=\"30%\">Name</td>"
               "<td style=\"border-bottom: 1px solid black;\" width=\"30%\">Vorname</td>"
               "<td style=\"border-bottom: 1px solid black;\" width=\"20%\">Jahrgang</td></tr>\n") +
           rows +
           QStringLiteral("</table>\n"
                          "<p align=\"center\" style=\"font-size: 18pt; font-weight: bold;\">Bitte die Liste "
                          "spätestens 60 Min. vor dem Start an der Meldestelle abgeben (Meldeschluss).</p>\n"
                          "{{/plGruppePos}}\n</body></html>\n");
}

const QString kFrageSortieren = QStringLiteral(
    "Sie haben Änderungen bei den Positionen gemacht, aber||nicht neu sortieren lassen. Möchten Sie jetzt "
    "sortieren lassen?");
const QString kFrageUebertragen =
    QStringLiteral("Sollen die Voltigierer auch in den anderen||Durchgängen umsortiert werden?");
// Must stay below kFrageUebertragen: constants of one source file are initialised in the order of
// their definition, and this one copies the other's text.
const QString kFrageUebertragenGeaendert =
    QStringLiteral("Sie haben die Reihenfolge der Voltigierer geändert.||") + kFrageUebertragen;
} // namespace

TeilnehmerAufstellung::TeilnehmerAufstellung(TfrmTeilnehmer& fenster, RecordSet* qryDetail)
    : QObject(&fenster), m_fenster(fenster), m_qryDetail(qryDetail)
{
}

// Needs a parent that already has a layout, as the finished panel is added to it at the end. Until
// this has run, the edit map is empty and the position fields and buttons are null, which several
// methods below test for.
void TeilnehmerAufstellung::Bauen(QWidget* parent)
{
    auto* box = new QScrollArea(parent);
    box->setObjectName(QStringLiteral("sbAufstellung"));
    box->setWidgetResizable(true);
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    const QStringList heads{QStringLiteral("Pos."), QStringLiteral("Name"), QStringLiteral("Vorname"),
                            QStringLiteral("Jahrg."), QStringLiteral("Personennr.")};
    for (int c = 0; c < heads.size(); ++c)
        grid->addWidget(new QLabel(heads[c]), 0, c);
    for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i) {
        auto* pos = new QSpinBox(inner);
        pos->setObjectName(QStringLiteral("edPos%1").arg(i));
        pos->setRange(1, GruppenAufstellung::AnzahlPositionen);
        // Set before the signal is connected, so that building the page does not put an entry into
        // editing.
        pos->setValue(i);
        pos->installEventFilter(this);
        connect(pos, &QSpinBox::valueChanged, this, [this] {
            // A typed position puts the entry into editing.
            if (m_positionenSetzen || !m_fenster.EintragAktuell() || m_qryDetail->isEditing())
                return;
            UserAction([this] { m_qryDetail->edit(); });
        });
        m_edPos[i - 1] = pos;
        grid->addWidget(pos, i, 0);
        // The order of these columns is shared by the headings, the name prefixes below and the
        // tests on c: 0 and 1 are the names, 2 is the year.
        const QStringList cols{GruppenAufstellung::SpalteName(i), GruppenAufstellung::SpalteVorname(i),
                               GruppenAufstellung::SpalteJahrgang(i), GruppenAufstellung::SpalteFnNummer(i)};
        static const char* const prefix[] = {"dbedN", "dbedV", "dbedJ", "dbedFNNr"};
        for (int c = 0; c < cols.size(); ++c) {
            auto* ed = new QLineEdit(inner);
            ed->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix[c])).arg(i));
            // The row number, counted from 1. eventFilter() takes 0 to mean that the widget is not
            // a field of a row.
            ed->setProperty("tag", i);
            const QString column = cols[c];
            if (c == 2) {
                ed->setMaximumWidth(60);
                jahrgangBeimVerlassen(ed, m_fenster.optionen().JahrgangAutomatisch);
            }
            new DataFieldLink(m_qryDetail, column, ed);
            if (c < 2)
                grossAnfangBeimTippen(ed, m_fenster.optionen().ErsterBuchstabeGross);
            // The line edit's own dragging of selected text is off, so that a mouse drag can move
            // the whole row instead.
            ed->setAcceptDrops(true);
            ed->setDragEnabled(false);
            ed->installEventFilter(this);
            m_aufstellung.insert(column, ed);
            grid->addWidget(ed, i, c + 1);
        }
    }
    m_btnSortieren = new QPushButton(QStringLiteral("Sortieren"), inner);
    m_btnSortieren->setObjectName(QStringLiteral("btnSortieren"));
    m_btnFormularPos = new QPushButton(QStringLiteral("Formular für Pos."), inner);
    m_btnFormularPos->setObjectName(QStringLiteral("btnFormularPos"));
    m_btnFormularPos->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    m_btnFormularPos->setLayoutDirection(Qt::RightToLeft); // the picture on its right
    connect(m_btnFormularPos, &QPushButton::clicked, this,
            [this] { UserAction([this] { FormularDrucken(); }); });
    connect(m_btnSortieren, &QPushButton::clicked, this, [this] { UserAction([this] { Sortieren(true); }); });
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addWidget(m_btnSortieren);
    knoepfe->addWidget(m_btnFormularPos);
    knoepfe->addStretch();
    grid->addLayout(knoepfe, GruppenAufstellung::AnzahlPositionen + 1, 0, 1, 5);
    grid->setRowStretch(GruppenAufstellung::AnzahlPositionen + 2, 1);
    box->setWidget(inner);
    parent->layout()->addWidget(box);
}

GruppenAufstellung::Zeilen TeilnehmerAufstellung::AufstellungLesen() const
{
    // The map supplies the column names, while the values come from the record set and not from
    // the edits' texts.
    QVariantMap columns;
    for (auto it = m_aufstellung.cbegin(); it != m_aufstellung.cend(); ++it)
        columns.insert(it.key(), m_qryDetail->value(it.key()));
    return GruppenAufstellung::AusSpalten(columns);
}

void TeilnehmerAufstellung::AufstellungSchreiben(const GruppenAufstellung::Zeilen& zeilen)
{
    const QVariantMap columns = GruppenAufstellung::AlsSpalten(zeilen);
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        m_qryDetail->setValue(it.key(), it.value());
}

GruppenAufstellung::Positionen TeilnehmerAufstellung::Positionen() const
{
    // Index 0 holds the position of row 1. Without the page the rows count as standing in their
    // natural order.
    GruppenAufstellung::Positionen p{};
    for (int i = 0; i < GruppenAufstellung::AnzahlPositionen; ++i)
        p[i] = m_edPos[i] ? m_edPos[i]->value() : i + 1; // the groups' page not made yet
    return p;
}

void TeilnehmerAufstellung::PositionenZuruecksetzen()
{
    if (!m_edPos[0])
        return; // the groups' page is not made yet
    // While the flag is set, the fields' change handler does nothing. Without it, a reset after a
    // change of row could put the newly shown entry into editing.
    m_positionenSetzen = true;
    for (int i = 0; i < GruppenAufstellung::AnzahlPositionen; ++i)
        m_edPos[i]->setValue(i + 1);
    m_positionenSetzen = false;
}

// Works on the current entry of a group in two ways. With blSofort the new order is saved and then
// offered to the other entries; without it the rows are just written into the record set, and the
// save that is under way takes care of the rest.
void TeilnehmerAufstellung::Sortieren(bool blSofort)
{
    if (m_fenster.Art() != TeilnehmerDaten::Gruppe || !m_fenster.EintragAktuell() || m_fenster.Ansage())
        return;
    const GruppenAufstellung::Sortierung s = GruppenAufstellung::Sortieren(AufstellungLesen(), Positionen());
    // On a conflict this returns before anything is written, so the rows and the typed positions
    // stay as they are.
    if (s.konflikt) {
        ShowWarning(ExpandLineBreaks(GruppenAufstellung::KonfliktMeldung(*s.konflikt)));
        return;
    }
    if (!m_qryDetail->isEditing())
        m_qryDetail->edit();
    AufstellungSchreiben(s.zeilen);
    // The rows now stand in the wanted order. Positions left as typed would rearrange them again
    // at the next sort.
    PositionenZuruecksetzen();
    if (!blSofort) {
        // Leaves a note for NachDemSpeichern(), which asks about the other entries once the save
        // is done.
        blUmsortiert = true;
        return;
    }
    m_fenster.CommitAndRefresh(false, true, QString(), true, false);
    Uebertragen(true);
}

// Swaps rows a and b, counted from 1: dropping row 3 on row 5 arrives here as 3 and 5. The change
// is not saved here, just noted in blUmsortiert.
void TeilnehmerAufstellung::Tauschen(int a, int b)
{
    if (m_fenster.Art() != TeilnehmerDaten::Gruppe || !m_fenster.EintragAktuell() || m_fenster.Ansage())
        return;
    const bool before = m_fenster.NoAfterScroll;
    m_fenster.NoAfterScroll = true;
    // The destructor puts the window's flag back on each way out, including the early return and
    // an exception. The former value is restored instead of false, in case a caller had already
    // set it.
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_fenster.NoAfterScroll, before};
    GruppenAufstellung::Zeilen zeilen = AufstellungLesen();
    // When nothing was swapped, the entry is not put into editing.
    if (!GruppenAufstellung::Tauschen(zeilen, a, b))
        return;
    if (!m_qryDetail->isEditing())
        m_qryDetail->edit();
    AufstellungSchreiben(zeilen);
    PositionenZuruecksetzen();
    blUmsortiert = true;
}

void TeilnehmerAufstellung::Uebertragen(bool blNachSortieren)
{
    Transaction* tr = m_fenster.EigeneTransaktion();
    if (!tr || !m_fenster.EintragAktuell())
        return;
    const qint64 datenId = m_fenster.qry()->value(fID).toLongLong();
    const int pruefungId = m_fenster.qry()->value(fPR_ID).toInt();
    // The question is asked only when there is another entry that could take over the order.
    if (!GruppenAufstellung::HatAndereEintraege(*tr, datenId, pruefungId))
        return;
    if (AskYesNo(ExpandLineBreaks(blNachSortieren ? kFrageUebertragen : kFrageUebertragenGeaendert)) != mrYes)
        return;
    GruppenAufstellung::Uebertragen(*tr, datenId, pruefungId, AufstellungLesen());
    m_fenster.CommitAndRefresh(true, true, QString(), false, false);
}

bool TeilnehmerAufstellung::FormularVorbereiten(Report& report)
{
    // The form is filled by a query and not from the editors, so pending input is dealt with
    // first. Whether there is a current entry is tested after that.
    m_fenster.SpeichernPruefen(false);
    if (!m_fenster.EintragAktuell())
        return false;
    const QueryResult r = m_fenster.FBTransaction()->select(
        gruppePosSql(), {{QStringLiteral("Daten_ID"), m_fenster.qry()->value(fID)},
                         {QStringLiteral("Pruefung_ID"), m_fenster.qry()->value(fPR_ID)}});
    ReportData zeilen;
    // Upper case as the layout writes its placeholders: the column named Longe fills {{LONGE}}.
    for (const QueryColumn& c : r.columns)
        zeilen.fields << c.name.toUpper();
    for (const QVariantList& row : r.rows) {
        // Each value becomes text, and a null one becomes an empty text, so unused rows of the
        // line-up print as blank lines.
        QStringList texts;
        for (const QVariant& v : row)
            texts << v.toString();
        zeilen.rows << texts;
    }
    report.setTemplate(ReportTemplate::parse(gruppePosLayout()));
    report.clearData();
    report.setDataSource(QStringLiteral("plGruppePos"), zeilen);
    // The count line only where the judging sheet lets the number of vaulters vary.
    report.setObjectVisible(QStringLiteral("pplblVoltis"),
                            m_fenster.qry()->value(QStringLiteral("ANZ_VOLTI_VARIABEL")).toString() ==
                                QLatin1String("1"));
    report.setDocumentName(QStringLiteral("Formular zur Bestimmung der Reihenfolge"));
    return true;
}

void TeilnehmerAufstellung::FormularDrucken()
{
    Report report;
    if (!FormularVorbereiten(report))
        return;
    // Printed at once on the printer, without preview (where there is a printer).
    report.printNow(&m_fenster);
}

void TeilnehmerAufstellung::FormularAlsPdf(const QString& fileName)
{
    Report report;
    if (FormularVorbereiten(report))
        report.printToPdf(fileName);
}

// The question comes only for a group whose positions were changed. Sortieren() reads the position
// fields, so they are reset after it; the reset also happens when the user declines, which drops
// the typed positions.
void TeilnehmerAufstellung::VorDemSpeichern()
{
    if (m_fenster.Art() == TeilnehmerDaten::Gruppe && GruppenAufstellung::PositionenGeaendert(Positionen()) &&
        AskYesNo(ExpandLineBreaks(kFrageSortieren)) == mrYes)
        Sortieren(false);
    PositionenZuruecksetzen();
}

void TeilnehmerAufstellung::NachDemSpeichern()
{
    if (blUmsortiert) {
        // Cleared before the transfer, because Uebertragen() commits as well and the note must not
        // be found a second time.
        blUmsortiert = false;
        Uebertragen(false);
    }
}

void TeilnehmerAufstellung::ZeileGewechselt()
{
    PositionenZuruecksetzen();
    // A note left over from the previous row would offer the order of the wrong entry.
    blUmsortiert = false;
}

void TeilnehmerAufstellung::FormularFreigeben(bool blAktiv)
{
    if (m_btnFormularPos)
        m_btnFormularPos->setEnabled(blAktiv);
}

// Completes a name from the same column of the other rows; for column N3 these are N1 to N12
// without the edit itself.
void TeilnehmerAufstellung::NamenTaste(QLineEdit* edit, const QString& column)
{
    if (!m_fenster.optionen().AutoGruppeNamen)
        return;
    const QString prefix = column.left(1);
    QStringList others;
    for (int i = 1; i <= GruppenAufstellung::AnzahlPositionen; ++i) {
        QLineEdit* other = m_aufstellung.value(prefix + QString::number(i));
        if (other && other != edit)
            others << other->text();
    }
    const QString typed = edit->text();
    const auto entry = Eingabehilfen::Vervollstaendigen(typed, others);
    if (!entry)
        return;
    edit->setText(*entry);
    // Selects the added part, so that typing on replaces it. If "Mü" is completed to "Müller", the
    // selection starts at 2 and is 6 - 2 = 4 characters long.
    edit->setSelection(static_cast<int>(typed.size()), static_cast<int>(entry->size() - typed.size()));
}

bool TeilnehmerAufstellung::eventFilter(QObject* watched, QEvent* event)
{
    // Position fields are watched too; for them edit is null and tag is 0, so the row branches
    // below pass them by.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    const int tag = edit ? edit->property("tag").toInt() : 0;
    switch (event->type()) {
    // Handled on release, when the field has already taken in the typed character and text()
    // contains it.
    case QEvent::KeyRelease:
        if (edit && !edit->isReadOnly()) {
            const int code = keyCode(static_cast<QKeyEvent*>(event));
            const QString name = edit->objectName();
            if (tag > 0 &&
                (name.startsWith(QLatin1String("dbedN")) || name.startsWith(QLatin1String("dbedV"))) &&
                Eingabehilfen::IstNamensTaste(code))
                NamenTaste(edit, name.mid(4, 1) + QString::number(tag));
        }
        break;
    case QEvent::KeyPress:
        if (qobject_cast<QSpinBox*>(watched)) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // While a position field has the focus, Enter sorts.
                m_btnSortieren->click();
                // Consumed here, so that Enter does not travel on to the field or the window.
                return true;
            }
        }
        break;
    case QEvent::MouseButtonPress:
        if (tag > 0) {
            // The press is just remembered and goes on to the field, so a plain click still places
            // the cursor.
            m_dragSender = edit;
            m_dragStart = static_cast<QMouseEvent*>(event)->position().toPoint();
        }
        break;
    case QEvent::MouseMove:
        if (tag > 0) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (!(me->buttons() & Qt::LeftButton)) {
                m_dragSender = nullptr;
                break;
            }
            // A movement under 5 pixels, across and down added together, still counts as a click:
            // from (10,10) to (13,12) is 3 + 2 = 5 and starts the drag.
            if (m_dragSender == edit && (me->position().toPoint() - m_dragStart).manhattanLength() >= 5 &&
                m_fenster.EintragAktuell() && !m_fenster.Ansage()) {
                auto* drag = new QDrag(edit);
                auto* mime = new QMimeData;
                mime->setData(QLatin1String(kDragFormat), QByteArray::number(tag));
                drag->setMimeData(mime);
                // Returns when the drag has ended, so a drop on another row passes through the
                // Drop case below before this call is over.
                drag->exec(Qt::MoveAction);
                return true;
            }
        }
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // Both events must be accepted for Qt to deliver the drop. Drags in another format fall
        // through to the line edit's own handling.
        if (tag > 0) {
            auto* de = static_cast<QDropEvent*>(event);
            if (de->mimeData()->hasFormat(QLatin1String(kDragFormat))) {
                de->acceptProposedAction();
                return true;
            }
        }
        break;
    case QEvent::Drop:
        if (tag > 0) {
            auto* de = static_cast<QDropEvent*>(event);
            if (de->mimeData()->hasFormat(QLatin1String(kDragFormat))) {
                // The number comes from the dragged row, while tag is the row under the mouse.
                const int from = de->mimeData()->data(QLatin1String(kDragFormat)).toInt();
                de->acceptProposedAction();
                UserAction([this, from, tag] { Tauschen(from, tag); });
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
