/*
 * Builds the upper panel for one of three kinds of participant and fills its fields while the user
 * works. Bauen makes the widgets, enters them in the page's Seite record and ties the editors to
 * the window's current record. Leaving a number or group field starts a lookup whose results go
 * into that record, not into the widgets. Letters released in a club field reach the event filter,
 * which completes the name. Storing base data locally is a separate step that reads the saved
 * record back.
 */
#include "windows/administration/TeilnehmerKopf.h"

#include "administration/Eingabehilfen.h"
#include "administration/GrunddatenLokal.h"
#include "administration/GrunddatenSuche.h"
#include "common/CommonRoutines.h"
#include "data/Transaction.h"
#include "forms/DataFieldLink.h"
#include "forms/FormsRoutines.h"
#include "forms/RecordSet.h"
#include "windows/administration/TeilnehmerFelder.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using TeilnehmerFelder::grossAnfangBeimTippen;
using TeilnehmerFelder::jahrgangBeimVerlassen;
using TeilnehmerFelder::keyCode;
using TeilnehmerFelder::labelled;

namespace {
const QString fID = QStringLiteral("ID");
const QString fOffen = QStringLiteral("NochZuZahlen");
const QString fZuZahlen = QStringLiteral("ZUZAHLEN");
const QString fGezahlt = QStringLiteral("GEZAHLT");
const QString fLK = QStringLiteral("LK");
const QString fGruppe = QStringLiteral("GRUPPE");
const QString fFN = QStringLiteral("FN_NUMMER");
const QString fFN2 = QStringLiteral("FN_NUMMER2");
const QString fFNAP = QStringLiteral("FN_NUMMER_AP");
const QString fEmail = QStringLiteral("EMAIL");
// The inner join gives no row for a competition without a score sheet; LokaleGrunddatenSpeichern
// counts that the same as a sheet whose LPO is not 1.
const QString kSqlLpo = QStringLiteral(
    "select B.LPO from PRUEFUNGEN P join BEWERTUNGSBOEGEN B on B.ID = P.BEWERTUNGSBOGEN_ID where P.ID = :ID");
// Fields whose typed text gets a capital first letter.
const QStringList kGrossAnfang{
    QStringLiteral("VEREIN"),   QStringLiteral("VEREIN2"),         QStringLiteral("GRUPPE"),
    QStringLiteral("NAME"),     QStringLiteral("NAME2"),           QStringLiteral("VORNAME"),
    QStringLiteral("VORNAME2"), QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("LANDESVERBAND")};

// Text that is not a number also counts as empty, because toLongLong returns 0 for it: null, "",
// "0" and "abc" give true, "123" gives false.
bool isEmptyNumber(const QVariant& v)
{
    return v.isNull() || v.toString().isEmpty() || v.toLongLong() == 0;
}
} // namespace

TeilnehmerKopf::TeilnehmerKopf(TfrmTeilnehmer& fenster, std::array<TfrmTeilnehmer::Seite, 3>& seiten)
    : QObject(&fenster), m_fenster(fenster), m_seiten(seiten)
{
}

// Makes a line edit tied to one column and enters it in the page's editor map, where Bauen later
// finds it by column name. The order of the connections matters, since Qt runs the slots of a
// signal in the order they were connected.
QLineEdit* TeilnehmerKopf::textFeld(int art, const QString& field, QWidget* parent)
{
    auto* ed = new QLineEdit(parent);
    // Gives names such as dbedVEREIN_1 or dbedVEREIN2_3. The event filter recognises the club
    // fields by the start of this name, so the two must be changed together.
    ed->setObjectName(QStringLiteral("dbed%1_%2").arg(field).arg(art));
    // Connected before the link is made, so the year is already completed when a later slot on the
    // same signal reads the text.
    if (field == QLatin1String("GEBJAHR"))
        jahrgangBeimVerlassen(ed, m_fenster.optionen().JahrgangAutomatisch);
    new DataFieldLink(m_fenster.qry(), field, ed);
    if (kGrossAnfang.contains(field))
        grossAnfangBeimTippen(ed, m_fenster.optionen().ErsterBuchstabeGross);
    if (field == QLatin1String("VEREIN") || field == QLatin1String("VEREIN2"))
        ed->installEventFilter(this);
    // Connected after the link, so a slot of the link on the same signal runs first. The lookup
    // reads the record and not the edit, and needs the typed number to be there.
    if (field == fFN || field == fFN2 || field == fFNAP)
        connect(ed, &QLineEdit::editingFinished, this,
                [this, art, field] { UserAction([this, art, field] { FnNummerVerlassen(art, field); }); });
    if (field == fGruppe)
        connect(ed, &QLineEdit::editingFinished, this, [this] { UserAction([this] { GruppeVerlassen(); }); });
    // Kinds count from 1 and pages from 0, so kind 2 uses m_seiten[1]. A second editor for the
    // same column would replace the first in the map.
    m_seiten[art - 1].editoren.insert(field, ed);
    return ed;
}

// Builds the panel from top to bottom: command buttons, a grid whose rows depend on the kind, then
// the receipt and cancel buttons. The lambdas share the row counter by reference, so the order of
// the calls is the order on screen. The kind must be 1 to 3, because it indexes the name tables
// and the pages before the switch is reached.
void TeilnehmerKopf::Bauen(int art, QWidget* page)
{
    TfrmTeilnehmer::Seite& s = m_seiten[art - 1];
    static const char* const kopfNamen[] = {"tcGruppeKopf", "tcEinzelKopf", "tcDoppelKopf"};
    // These texts contain umlauts and need fromUtf8; the object names above are plain ASCII, for
    // which QLatin1String is enough.
    static const char* const neuText[] = {"Neue Gruppe einfügen", "Neuen Einzelvoltigierer einfügen",
                                          "Neues PdD einfügen"};
    static const char* const loeschText[] = {"Gruppe löschen", "Einzelvoltigierer löschen", "PdD löschen"};

    s.kopf = new QFrame(page);
    s.kopf->setObjectName(QLatin1String(kopfNamen[art - 1]));
    s.kopf->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(s.kopf);
    auto* knoepfe = new QHBoxLayout;
    s.btnNeu = new QPushButton(QString::fromUtf8(neuText[art - 1]), s.kopf);
    s.btnNeu->setToolTip(QStringLiteral("Fügt eine ganz neue Gruppe ein (Strg+Einfg)"));
    s.btnLoeschen = new QPushButton(QString::fromUtf8(loeschText[art - 1]), s.kopf);
    s.btnLoeschen->setToolTip(QStringLiteral("Löscht die gesamte Gruppe inkl. aller aktivierten Prüfungen "
                                             "und bereits eingetragener Noten (Strg+Del)"));
    s.btnNeu->setObjectName(QStringLiteral("btnNeu_%1").arg(art));
    s.btnLoeschen->setObjectName(QStringLiteral("btnLoeschen_%1").arg(art));
    knoepfe->addWidget(s.btnNeu);
    knoepfe->addWidget(s.btnLoeschen);
    v->addLayout(knoepfe);
    connect(s.btnNeu, &QPushButton::clicked, this,
            [this] { UserAction([this] { m_fenster.NeuerTeilnehmer(); }); });
    connect(s.btnLoeschen, &QPushButton::clicked, this,
            [this] { UserAction([this] { m_fenster.TeilnehmerLoeschen(); }); });

    auto* grid = new QGridLayout;
    v->addLayout(grid);
    int row = 0;
    // Two edits share one grid cell at a width of 3 to 2. The row counter moves on only with the
    // last call, so label and box land in the same row.
    auto nameZeile = [&](const QString& name, const QString& vorname) {
        auto* box = new QHBoxLayout;
        box->addWidget(textFeld(art, name, s.kopf), 3);
        box->addWidget(textFeld(art, vorname, s.kopf), 2);
        grid->addWidget(new QLabel(QStringLiteral("Name, Vor.")), row, 0);
        grid->addLayout(box, row++, 1);
    };
    // The class can be picked from the list or typed freely up to six characters. It is entered in
    // the map under LK like the text fields, though its editor is a combo box.
    auto klasse = [&](const QString& label) {
        auto* cb = new QComboBox(s.kopf);
        cb->setObjectName(QStringLiteral("dbcbLK_%1").arg(art));
        cb->setEditable(true);
        cb->addItems(TeilnehmerDaten::Klassen(art));
        // Filling an empty combo box selects its first entry. Without this reset the box would
        // show a class the record does not have.
        cb->setCurrentIndex(-1);
        cb->lineEdit()->setMaxLength(6);
        // Classes are upper case as typed.
        connect(cb->lineEdit(), &QLineEdit::textEdited, this, [cb](const QString& t) {
            // The comparison spares text that is already upper case, whose cursor and undo history
            // setText would disturb. setText does not emit textEdited, so the slot does not call
            // itself.
            if (t != t.toUpper()) {
                const int pos = cb->lineEdit()->cursorPosition();
                cb->lineEdit()->setText(t.toUpper());
                cb->lineEdit()->setCursorPosition(pos);
            }
        });
        new DataFieldLink(m_fenster.qry(), fLK, cb);
        if (art == TeilnehmerDaten::Gruppe) {
            connect(cb->lineEdit(), &QLineEdit::editingFinished, this, [this] {
                // For groups, a class of which KlasseBereinigt leaves nothing is stored as null
                // instead. The check for null keeps a class that is already empty from being
                // written again.
                if (m_fenster.qry()->isEditing() && !m_fenster.qry()->isNull(fLK) &&
                    TeilnehmerDaten::KlasseBereinigt(m_fenster.qry()->value(fLK).toString()).isEmpty())
                    UserAction([this] { m_fenster.qry()->setValue(fLK, QVariant()); });
            });
        }
        s.editoren.insert(fLK, cb);
        labelled(grid, row++, label, cb);
    };
    // Adds the rows the three kinds have in common, from the regional association to the remark.
    // Each case calls it last, so these rows follow the kind's own.
    auto gemeinsam = [&] {
        auto* lv = new QComboBox(s.kopf);
        lv->setObjectName(QStringLiteral("dbcbLANDESVERBAND_%1").arg(art));
        lv->setEditable(true);
        // This is a copy, so sorting it leaves the order in the options as it is.
        QStringList verbaende = m_fenster.optionen().Landesverbaende;
        verbaende.sort();
        lv->addItems(verbaende);
        lv->setCurrentIndex(-1);
        lv->lineEdit()->setMaxLength(100);
        new DataFieldLink(m_fenster.qry(), QStringLiteral("LANDESVERBAND"), lv);
        s.editoren.insert(QStringLiteral("LANDESVERBAND"), lv);
        labelled(grid, row++, QStringLiteral("Landesvb."), lv);
        labelled(grid, row++, QStringLiteral("FN-Nr. AP"), textFeld(art, fFNAP, s.kopf));
        labelled(grid, row++, QStringLiteral("Ansprechp."),
                 textFeld(art, QStringLiteral("ANSPRECHPARTNER"), s.kopf));
        labelled(grid, row++, QStringLiteral("Telefon"), textFeld(art, QStringLiteral("TELEFON"), s.kopf));
        labelled(grid, row++, QStringLiteral("Handy"), textFeld(art, QStringLiteral("HANDY"), s.kopf));
        s.btnMail = new QToolButton(s.kopf);
        s.btnMail->setText(QStringLiteral("@"));
        s.btnMail->setToolTip(QStringLiteral("E-Mail schreiben"));
        s.btnMail->setObjectName(QStringLiteral("btnMail_%1").arg(art));
        connect(s.btnMail, &QToolButton::clicked, this, [this] { m_fenster.MailSenden(); });
        labelled(grid, row++, QStringLiteral("E-Mail"), textFeld(art, fEmail, s.kopf), s.btnMail);

        QLineEdit* zuZahlen = textFeld(art, fZuZahlen, s.kopf);
        QLineEdit* offen = textFeld(art, fOffen, s.kopf);
        // Both amounts are tied to the record like other fields but cannot be typed into.
        // Read-only instead of disabled keeps the text selectable for copying.
        for (QLineEdit* ro : {zuZahlen, offen}) {
            ro->setReadOnly(true);
            ro->setStyleSheet(QStringLiteral("background-color: #E6E6E6;"));
        }
        s.btnDetails = new QPushButton(QStringLiteral("Details"), s.kopf);
        s.btnDetails->setObjectName(QStringLiteral("btnDetails_%1").arg(art));
        connect(s.btnDetails, &QPushButton::clicked, this,
                [this] { UserAction([this] { m_fenster.DetailsKlick(); }); });
        labelled(grid, row++, QStringLiteral("Zu zahlen"), zuZahlen, s.btnDetails);
        labelled(grid, row++, QStringLiteral("Gezahlt"), textFeld(art, fGezahlt, s.kopf));
        labelled(grid, row++, QStringLiteral("Offen"), offen);
        labelled(grid, row++, QStringLiteral("Bemerkung"),
                 textFeld(art, QStringLiteral("BEMERKUNG"), s.kopf));
    };

    switch (art) {
    case TeilnehmerDaten::Gruppe:
        labelled(grid, row++, QStringLiteral("FN-Nr."), textFeld(art, fFN, s.kopf));
        labelled(grid, row++, QStringLiteral("Gruppe"), textFeld(art, fGruppe, s.kopf));
        labelled(grid, row++, QStringLiteral("Verein"), textFeld(art, QStringLiteral("VEREIN"), s.kopf));
        klasse(QStringLiteral("Klasse"));
        gemeinsam();
        break;
    case TeilnehmerDaten::Einzel: {
        labelled(grid, row++, QStringLiteral("FN-Nr."), textFeld(art, fFN, s.kopf));
        nameZeile(QStringLiteral("NAME"), QStringLiteral("VORNAME"));
        labelled(grid, row++, QStringLiteral("Verein"), textFeld(art, QStringLiteral("VEREIN"), s.kopf));
        s.cbGeschlecht = new QComboBox(s.kopf);
        s.cbGeschlecht->setObjectName(QStringLiteral("dbcbGESCHLECHT_2"));
        s.cbGeschlecht->addItem(QStringLiteral("Dame"), QStringLiteral("D"));
        s.cbGeschlecht->addItem(QStringLiteral("Herr"), QStringLiteral("H"));
        // This box has no DataFieldLink: it shows "Dame" or "Herr" while the column holds D or H,
        // kept here as item data. The value is therefore written by hand. activated comes only
        // from a choice by the user, so setting the index from code writes nothing.
        connect(s.cbGeschlecht, &QComboBox::activated, this, [this](int index) {
            const QString value = m_seiten[1].cbGeschlecht->itemData(index).toString();
            // Choosing the stored value again must not count as a change to the record.
            if (m_fenster.qry()->value(QStringLiteral("GESCHLECHT")).toString() == value)
                return;
            if (!UserAction(
                    [this, value] { m_fenster.qry()->setValue(QStringLiteral("GESCHLECHT"), value); }))
                m_fenster.ZahlungAnzeigen(); // shows the stored value again
        });
        s.editoren.insert(QStringLiteral("GESCHLECHT"), s.cbGeschlecht);
        labelled(grid, row++, QStringLiteral("Dame / Herr"), s.cbGeschlecht);
        labelled(grid, row++, QStringLiteral("Jahrgang"), textFeld(art, QStringLiteral("GEBJAHR"), s.kopf));
        labelled(grid, row++, QStringLiteral("Startnr."), textFeld(art, QStringLiteral("STARTNR"), s.kopf));
        klasse(QStringLiteral("Kl."));
        gemeinsam();
        break;
    }
    case TeilnehmerDaten::Doppel: {
        grid->addWidget(new QLabel(QStringLiteral("1. Voltigierer")), row++, 0, 1, 2);
        labelled(grid, row++, QStringLiteral("FN-Nr."), textFeld(art, fFN, s.kopf));
        nameZeile(QStringLiteral("NAME"), QStringLiteral("VORNAME"));
        labelled(grid, row++, QStringLiteral("Verein"), textFeld(art, QStringLiteral("VEREIN"), s.kopf));
        s.btnTausch = new QToolButton(s.kopf);
        s.btnTausch->setObjectName(QStringLiteral("btnTausch"));
        s.btnTausch->setIcon(QIcon::fromTheme(QStringLiteral("view-refresh")));
        s.btnTausch->setText(QStringLiteral("⇅"));
        s.btnTausch->setToolTip(QStringLiteral("1. und 2. Voltigierer tauschen"));
        connect(s.btnTausch, &QToolButton::clicked, this,
                [this] { UserAction([this] { m_fenster.DoppelTauschen(); }); });
        auto* zweiter = new QHBoxLayout;
        zweiter->addWidget(new QLabel(QStringLiteral("2. Voltigierer")));
        zweiter->addStretch();
        zweiter->addWidget(s.btnTausch);
        // The heading of the second person spans both columns, with the swap button pushed to the
        // right edge by the stretch.
        grid->addLayout(zweiter, row++, 0, 1, 2);
        labelled(grid, row++, QStringLiteral("FN-Nr."), textFeld(art, fFN2, s.kopf));
        nameZeile(QStringLiteral("NAME2"), QStringLiteral("VORNAME2"));
        labelled(grid, row++, QStringLiteral("Verein"), textFeld(art, QStringLiteral("VEREIN2"), s.kopf));
        labelled(grid, row++, QStringLiteral("Startnr."), textFeld(art, QStringLiteral("STARTNR"), s.kopf));
        klasse(QStringLiteral("Kl."));
        gemeinsam();
        break;
    }
    default:
        break;
    }
    s.btnQuittung = new QPushButton(QStringLiteral("Quittung drucken"), s.kopf);
    s.btnQuittung->setObjectName(QStringLiteral("btnQuittung_%1").arg(art));
    connect(s.btnQuittung, &QPushButton::clicked, this,
            [this] { UserAction([this] { m_fenster.QuittungDrucken(); }); });
    s.btnAbbrechen = new QPushButton(QStringLiteral("Bearbeitung abbrechen"), s.kopf);
    s.btnAbbrechen->setObjectName(QStringLiteral("btnAbbrechen_%1").arg(art));
    s.btnAbbrechen->setVisible(false);
    connect(s.btnAbbrechen, &QPushButton::clicked, this,
            [this] { UserAction([this] { m_fenster.Abbrechen(); }); });
    v->addWidget(s.btnQuittung);
    v->addWidget(s.btnAbbrechen);
    v->addStretch();

    // With a start number per competition the participant has none of its own here.
    QWidget* nr = s.editoren.value(QStringLiteral("STARTNR"));
    if (m_fenster.optionen().StartnummerProPruefung && nr) {
        nr->setEnabled(false);
        nr->setVisible(false);
        // The grid does not tell a widget's row directly, so it is found through the item index.
        // The label sits in column 0 of that row, where labelled puts it, and has to be hidden too
        // or it would stand alone.
        const int index = grid->indexOf(nr);
        int r = 0, c = 0, rs = 0, cs = 0;
        grid->getItemPosition(index, &r, &c, &rs, &cs);
        if (QLayoutItem* label = grid->itemAtPosition(r, 0); label && label->widget())
            label->widget()->setVisible(false);
        // The class label reads "Klasse" then.
        for (QLabel* l : s.kopf->findChildren<QLabel*>()) {
            if (l->text() == QLatin1String("Kl."))
                l->setText(QStringLiteral("Klasse"));
        }
    }
}

// Looks up the base data for a federation number just entered and writes what is found into the
// record being edited. Nothing happens when the record is not in edit mode or the field belongs to
// a page of another kind than the current one, so leaving a field never starts an edit.
void TeilnehmerKopf::FnNummerVerlassen(int art, const QString& field)
{
    RecordSet* q = m_fenster.qry();
    if (!q->isEditing() || art != m_fenster.Art())
        return;
    Transaction* exec = m_fenster.umgebung().Ausfuehrung();
    if (!exec)
        return;
    // The contact person is the default and so serves FN_NUMMER_AP. FN_NUMMER depends on the kind:
    // on a pair's page it means the first person, while FN_NUMMER2 means the second.
    GrunddatenSuche::Feld feld = GrunddatenSuche::Feld::Ansprechp;
    if (field == fFN)
        feld = art == TeilnehmerDaten::Gruppe   ? GrunddatenSuche::Feld::Gruppe
               : art == TeilnehmerDaten::Einzel ? GrunddatenSuche::Feld::Einzel
                                                : GrunddatenSuche::Feld::Doppel1;
    else if (field == fFN2)
        feld = GrunddatenSuche::Feld::Doppel2;
    // The search gets the whole record by field name, not just the number, so it can take the
    // other fields into account.
    QVariantMap record;
    for (const Field& f : q->fields())
        record.insert(f.name(), q->value(f.name()));
    const GrunddatenSuche::Ergebnis r = GrunddatenSuche(*exec).FnNummerVerlassen(feld, record);
    if (!r.Warnung.isEmpty())
        ShowWarning(ExpandLineBreaks(r.Warnung));
    // The warning does not end the work: values that came with it are still written. Only
    // FieldError is caught for each value; any other exception stops the loop and goes to the
    // caller.
    for (auto it = r.Werte.cbegin(); it != r.Werte.cend(); ++it) {
        try {
            q->setValue(it.key(), it.value());
        }
        catch (const FieldError&) {
            // A base value the field cannot take is left out; the rest still helps.
        }
    }
}

// Fills the record from the base data stored on this computer under the group's name. This applies
// only to groups without a federation number, so that data found by number is not overwritten by
// data found by name.
void TeilnehmerKopf::GruppeVerlassen()
{
    RecordSet* q = m_fenster.qry();
    if (m_fenster.Art() != TeilnehmerDaten::Gruppe || !q->isEditing() || !isEmptyNumber(q->value(fFN)))
        return;
    Transaction* tr = m_fenster.EigeneTransaktion();
    const QString gruppe = q->value(fGruppe).toString();
    if (!tr || gruppe.isEmpty())
        return;
    // A name that has not been stored gives no row, and the record stays as typed.
    const auto row = GrunddatenLokal(*tr).Lesen(gruppe);
    if (!row)
        return;
    for (const QString& column : GrunddatenLokal::Spalten) {
        if (!q->hasField(column))
            continue; // the line-up is not part of the participant row
        try {
            q->setValue(column, row->value(column));
        }
        catch (const std::exception&) {
            // One column that does not fit skips that column only.
        }
    }
}

// Works in the window's own transaction for the store, while the LPO flag is read through the main
// one. It ends without saving when that transaction is missing, the kind is not a group or there
// is no participant.
void TeilnehmerKopf::LokaleGrunddatenSpeichern()
{
    RecordSet* q = m_fenster.qry();
    Transaction* tr = m_fenster.EigeneTransaktion();
    if (!tr || m_fenster.Art() != TeilnehmerDaten::Gruppe || q->isEmpty())
        return;
    // The competition comes from the detail row. If its ID matches none, the query gives no row
    // and istLpo is false.
    const QVariant pr = m_fenster.qryDetail()->value(QStringLiteral("PRUEFUNG_ID"));
    const QueryResult lpo = m_fenster.FBTransaction()->select(kSqlLpo, {{fID, pr}});
    const bool istLpo = !lpo.rows.isEmpty() && lpo.rows.first().value(0).toString() == QLatin1String("1");
    const QString gruppe = q->value(fGruppe).toString();
    if (!GrunddatenLokal::SollSpeichern(m_fenster.optionen().GrunddatenLokalVerwenden, istLpo, q->value(fFN),
                                        gruppe))
        return;
    GrunddatenLokal lokal(*tr);
    QVariantMap werte;
    // Columns the participant row lacks, such as the line-up, come from the detail row.
    // GruppeVerlassen leaves just those columns out when it reads the data back.
    for (const QString& column : GrunddatenLokal::Spalten)
        werte.insert(column, q->hasField(column) ? q->value(column) : m_fenster.qryDetail()->value(column));
    // The question comes only for a name not yet stored and with the automatic option off. A known
    // name is updated without asking, and any answer but yes saves nothing.
    if (!lokal.Vorhanden(gruppe) && !m_fenster.optionen().GrunddatenLokalAuto &&
        AskYesNo(ExpandLineBreaks(GrunddatenLokal::Frage)) != mrYes)
        return;
    lokal.Speichern(gruppe, werte);
}

// Completes a club name from the club list, provided the option for the current kind is on.
// Without a matching entry the typed text stays untouched.
void TeilnehmerKopf::VereinTaste(QLineEdit* edit)
{
    const int art = m_fenster.Art();
    const bool option = art == TeilnehmerDaten::Gruppe   ? m_fenster.optionen().AutoGruppeVerein
                        : art == TeilnehmerDaten::Einzel ? m_fenster.optionen().AutoEinzelVerein
                                                         : m_fenster.optionen().AutoDoppelVerein;
    if (!option)
        return;
    const QString typed = edit->text();
    const auto entry = Eingabehilfen::Vervollstaendigen(typed, m_fenster.umgebung().Vereinsliste());
    if (!entry)
        return;
    // The whole text is replaced, then the added part is selected so that the next key overwrites
    // it. With "RV" typed and "RV Musterstadt" found, the selection starts at 2 and is 12
    // characters long. setText does not emit textEdited, so the capital letter rule does not run
    // on the completed name.
    edit->setText(*entry);
    edit->setSelection(static_cast<int>(typed.size()), static_cast<int>(entry->size() - typed.size()));
}

// Watches key releases, not presses, because by then the edit already holds the new character that
// the completion needs. The event is passed on in every case, so normal handling goes on.
bool TeilnehmerKopf::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (event->type() == QEvent::KeyRelease && edit && !edit->isReadOnly()) {
        const int code = keyCode(static_cast<QKeyEvent*>(event));
        // The prefix covers both VEREIN and VEREIN2. IstVereinsTaste keeps other keys from
        // completing; otherwise a deleted ending could come straight back.
        if (edit->objectName().startsWith(QLatin1String("dbedVEREIN")) &&
            Eingabehilfen::IstVereinsTaste(code))
            VereinTaste(edit);
    }
    return QObject::eventFilter(watched, event);
}
