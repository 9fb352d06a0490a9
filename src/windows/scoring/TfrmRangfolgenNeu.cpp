/*
 * Leads through three pages to a new ranking and writes it in the caller's transaction. Weiter
 * loads the data of the next page before showing it, and what page 1 and 2 settled decides what
 * page 3 offers. Changes in the controls end in pruefen, which asks WeiterMoeglich whether the
 * current page is complete and enables the buttons accordingly. While lists are filled by code,
 * m_fuellen silences the selection handlers. Fertig collects the choices, checks for an overlap,
 * creates the ranking and leaves its id in FolgenID for the caller.
 */
#include "windows/scoring/TfrmRangfolgenNeu.h"

#include "calculation/RankingDefinition.h"
#include "common/CommonRoutines.h"
#include "forms/FormsRoutines.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace RankingWizardRules;

namespace {

const QString Erklaerung = QStringLiteral(
    "Eine endgültige Rangfolge dient der Platzierung und wird an die LK bzw. FN übermittelt.\n\n"
    "Eine temporäre Rangfolge dient allein internen Zwecken, z.B. um Zwischenstände nach der Pflicht zu "
    "veranschaulichen.\n\n"
    "Bei \"Beste ...\" sind nur temporäre Rangfolgen möglich.");

// The shown text and the value are kept apart: an entry without a class gets a readable text,
// while Qt::UserRole holds the raw value that gewaehlt passes on. The item has no owner until it
// is added to a list.
QListWidgetItem* klassenEintrag(const QString& klasse)
{
    auto* item = new QListWidgetItem(klasse == OhneKlasse ? OhneKlasseText : klasse);
    item->setData(Qt::UserRole, klasse);
    return item;
}

// Returns the raw values in the order of the list, not in the order of clicking.
QStringList gewaehlt(const QListWidget* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            result << list->item(i)->data(Qt::UserRole).toString();
    return result;
}

// The wait cursor while the database works.
class WaitCursor {
public:
    // Override cursors form a stack in Qt, so one restore must match one set. The destructor takes
    // care of it on an early return or an exception too, and copying is ruled out because a copy
    // would restore once too often.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

// The transaction is held by reference and has to outlive the wizard.
TfrmRangfolgenNeu::TfrmRangfolgenNeu(Transaction& transaction, RangfolgenRechner rechner, QWidget* parent)
    : TfrmBasisDlg(parent), m_transaction(transaction), m_rechner(std::move(rechner)),
      m_seiten(new QStackedWidget(this)), m_lblSeite(new QLabel(this))
{
    setObjectName(QStringLiteral("frmRangfolgenNeu"));
    setWindowTitle(QStringLiteral("Neue Rangfolge erstellen"));

    // Page 1: the kind.
    auto* seite1 = new QWidget;
    auto* s1 = new QVBoxLayout(seite1);
    auto* gbArt = new QGroupBox(QStringLiteral("Bitte wählen Sie die Prüfungsart aus"), seite1);
    auto* artLayout = new QGridLayout(gbArt);
    m_rgArt = new QButtonGroup(this);
    const QStringList arten = {QStringLiteral("&Gruppe"), QStringLiteral("&Einzel"),
                               QStringLiteral("&Doppel"), QStringLiteral("&Beste Pflicht"),
                               QStringLiteral("Bestes &Pferd")};
    for (int i = 0; i < arten.size(); ++i) {
        auto* rb = new QRadioButton(arten[i], gbArt);
        rb->setObjectName(QStringLiteral("rbArt%1").arg(i + 1));
        // The ids run from 1 to 5 and match the ART_ID numbers in TfrmRangfolgenDef::ArtText. In
        // the two-column grid the fifth button (i = 4) lands in row 2, column 0.
        m_rgArt->addButton(rb, i + 1);
        artLayout->addWidget(rb, i / 2, i % 2);
    }
    auto* gbTemp = new QGroupBox(QStringLiteral("Bitte legen Sie die Art der Rangfolge fest"), seite1);
    auto* tempLayout = new QVBoxLayout(gbTemp);
    m_rgTemp = new QButtonGroup(this);
    auto* rbEndgueltig = new QRadioButton(QStringLiteral("E&ndgültige Rangfolge"), gbTemp);
    auto* rbTemporaer =
        new QRadioButton(QStringLiteral("&Temporäre Rangfolge (nur für interne Zwecke)"), gbTemp);
    rbEndgueltig->setObjectName(QStringLiteral("rbEndgueltig"));
    rbTemporaer->setObjectName(QStringLiteral("rbTemporaer"));
    // temporaer() compares with id 1. Without a choice the group reports -1, which counts as not
    // temporary there, so page 1 checks the raw id to notice a missing choice.
    m_rgTemp->addButton(rbEndgueltig, 0);
    m_rgTemp->addButton(rbTemporaer, 1);
    tempLayout->addWidget(rbEndgueltig);
    tempLayout->addWidget(rbTemporaer);
    auto* lblErklaerung = new QLabel(Erklaerung, seite1);
    lblErklaerung->setWordWrap(true);
    s1->addWidget(gbArt);
    s1->addWidget(gbTemp);
    s1->addWidget(lblErklaerung);
    s1->addStretch(1);

    // Page 2: the competitions.
    auto* seite2 = new QWidget;
    auto* s2 = new QVBoxLayout(seite2);
    m_grdPruefungen = new QTableWidget(0, 4, seite2);
    m_grdPruefungen->setObjectName(QStringLiteral("grdPruefungen"));
    m_grdPruefungen->setHorizontalHeaderLabels({QStringLiteral("Prüfungsnr."), QStringLiteral("Titel"),
                                                QStringLiteral("Anzahl der Richter"),
                                                QStringLiteral("Richter gesamt")});
    m_grdPruefungen->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several competitions can be ranked together, hence the extended selection of whole rows.
    m_grdPruefungen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grdPruefungen->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdPruefungen->verticalHeader()->hide();
    m_grdPruefungen->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int c : {0, 2, 3})
        m_grdPruefungen->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    auto* lblPruefungen = new QLabel(QStringLiteral("&Prüfungen"), seite2);
    lblPruefungen->setBuddy(m_grdPruefungen);
    s2->addWidget(lblPruefungen);
    s2->addWidget(m_grdPruefungen, 1);

    // Page 3: classes and options.
    auto* seite3 = new QWidget;
    auto* s3 = new QGridLayout(seite3);
    m_lbKlassen = new QListWidget(seite3);
    m_lbKlassen->setObjectName(QStringLiteral("lbKlassen"));
    m_lbKlassen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* lblKlassen = new QLabel(QStringLiteral("K&lassen"), seite3);
    lblKlassen->setBuddy(m_lbKlassen);
    m_lbGeschlecht = new QListWidget(seite3);
    m_lbGeschlecht->setObjectName(QStringLiteral("lbGeschlecht"));
    m_lbGeschlecht->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lblGeschlecht = new QLabel(QStringLiteral("&Damen / Herren"), seite3);
    m_lblGeschlecht->setBuddy(m_lbGeschlecht);
    m_edTitel = new QLineEdit(seite3);
    m_edTitel->setObjectName(QStringLiteral("edTitel"));
    m_edTitel->setMaxLength(100);
    auto* lblTitel = new QLabel(QStringLiteral("&Titel der Rangfolge"), seite3);
    lblTitel->setBuddy(m_edTitel);
    m_seAbteilungen = new QSpinBox(seite3);
    m_seAbteilungen->setObjectName(QStringLiteral("seAbteilungen"));
    m_seAbteilungen->setRange(1, 100);
    m_seAbteilungen->setValue(1);
    auto* lblAbteilungen = new QLabel(QStringLiteral("A&bteilungen"), seite3);
    lblAbteilungen->setBuddy(m_seAbteilungen);
    m_chbPflicht = new QCheckBox(QStringLiteral("&Pflicht"), seite3);
    m_chbKuer = new QCheckBox(QStringLiteral("&Kür"), seite3);
    m_chbSumme = new QCheckBox(QStringLiteral("&Summe bilden"), seite3);
    m_chbSelektiv = new QCheckBox(QStringLiteral("Selektives &Richten zusammenführen"), seite3);
    m_chbPflicht->setObjectName(QStringLiteral("chbPflicht"));
    m_chbKuer->setObjectName(QStringLiteral("chbKuer"));
    m_chbSumme->setObjectName(QStringLiteral("chbSumme"));
    m_chbSelektiv->setObjectName(QStringLiteral("chbSelektiv"));
    // Both parts start ticked. Page 3 may override this when it is opened, depending on the kind.
    m_chbPflicht->setChecked(true);
    m_chbKuer->setChecked(true);
    m_chbSelektiv->setEnabled(false);
    s3->addWidget(lblKlassen, 0, 0);
    s3->addWidget(m_lblGeschlecht, 0, 1);
    s3->addWidget(m_lbKlassen, 1, 0);
    s3->addWidget(m_lbGeschlecht, 1, 1);
    s3->addWidget(lblTitel, 2, 0, 1, 2);
    s3->addWidget(m_edTitel, 3, 0, 1, 2);
    auto* optionen = new QHBoxLayout;
    optionen->addWidget(lblAbteilungen);
    optionen->addWidget(m_seAbteilungen);
    optionen->addWidget(m_chbPflicht);
    optionen->addWidget(m_chbKuer);
    optionen->addWidget(m_chbSumme);
    optionen->addStretch(1);
    s3->addLayout(optionen, 4, 0, 1, 2);
    s3->addWidget(m_chbSelektiv, 5, 0, 1, 2);

    // The stack takes ownership of the pages, which were created without a parent. Their order
    // gives the indexes 0 to 2 that Seite() returns and that the page checks rely on.
    m_seiten->addWidget(seite1);
    m_seiten->addWidget(seite2);
    m_seiten->addWidget(seite3);

    m_btnHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    m_btnZurueck = new QPushButton(QStringLiteral("&Zurück"), this);
    m_btnWeiter = new QPushButton(QStringLiteral("&Weiter"), this);
    m_btnAbbruch = new QPushButton(QStringLiteral("&Abbruch"), this);
    m_btnFertig = new QPushButton(QStringLiteral("&Fertig"), this);
    m_btnSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    m_btnHilfe->setObjectName(QStringLiteral("btnHilfe"));
    m_btnZurueck->setObjectName(QStringLiteral("btnZurueck"));
    m_btnWeiter->setObjectName(QStringLiteral("btnWeiter"));
    m_btnAbbruch->setObjectName(QStringLiteral("btnAbbruch"));
    m_btnFertig->setObjectName(QStringLiteral("btnFertig"));
    m_btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
    // The wizard comes without a help file; the explanations stand on its pages.
    m_btnHilfe->setEnabled(false);
    // "&Schließen" belongs to a finished wizard, which closes at once here.
    m_btnSchliessen->hide();
    // Buttons in a QDialog are auto-default, so the one with the focus would take the Enter key.
    // Switching that off leaves Enter to the button which seiteZeigen makes the default.
    for (QPushButton* b : {m_btnZurueck, m_btnAbbruch, m_btnFertig, m_btnSchliessen})
        b->setAutoDefault(false);
    m_btnWeiter->setDefault(true);

    auto* knoepfe = new QHBoxLayout;
    knoepfe->addWidget(m_lblSeite);
    knoepfe->addWidget(m_btnHilfe);
    knoepfe->addStretch(1);
    knoepfe->addWidget(m_btnZurueck);
    knoepfe->addWidget(m_btnWeiter);
    knoepfe->addWidget(m_btnFertig);
    knoepfe->addWidget(m_btnAbbruch);
    knoepfe->addWidget(m_btnSchliessen);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_seiten, 1);
    layout->addLayout(knoepfe);

    connect(m_btnWeiter, &QPushButton::clicked, this, &TfrmRangfolgenNeu::Weiter);
    connect(m_btnZurueck, &QPushButton::clicked, this, &TfrmRangfolgenNeu::Zurueck);
    connect(m_btnFertig, &QPushButton::clicked, this, &TfrmRangfolgenNeu::Fertig);
    connect(m_btnAbbruch, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    // idClicked reports clicks, not a button checked by code. After such a change the buttons are
    // not updated, but Weiter tests the page again for itself.
    connect(m_rgArt, &QButtonGroup::idClicked, this, [this] { pruefen(); });
    connect(m_rgTemp, &QButtonGroup::idClicked, this, [this] { pruefen(); });
    connect(m_grdPruefungen, &QTableWidget::itemSelectionChanged, this, [this] { auswahlGeaendert(); });
    connect(m_lbKlassen, &QListWidget::itemSelectionChanged, this, [this] { klassenGeaendert(); });
    connect(m_lbGeschlecht, &QListWidget::itemSelectionChanged, this, [this] { pruefen(); });
    connect(m_edTitel, &QLineEdit::textChanged, this, [this] { pruefen(); });
    connect(m_seAbteilungen, &QSpinBox::valueChanged, this, [this] { pruefen(); });
    connect(m_chbPflicht, &QCheckBox::toggled, this, [this] { pruefen(); });
    connect(m_chbKuer, &QCheckBox::toggled, this, [this] { pruefen(); });

    resize(640, 480);
    FormCreate();
    // Comes after the connections and sets the page number, the buttons and the focus for the
    // start.
    seiteZeigen(0);
}

int TfrmRangfolgenNeu::Seite() const
{
    return m_seiten->currentIndex();
}

// Gives 1 to 5, or -1 as long as no kind is chosen.
int TfrmRangfolgenNeu::art() const
{
    return m_rgArt->checkedId();
}

bool TfrmRangfolgenNeu::temporaer() const
{
    return m_rgTemp->checkedId() == 1;
}

// Tells whether the current page is complete; on the last page the answer applies to Fertig. The
// error flags are results kept from the last change of a selection, so asking here shows no
// message.
bool TfrmRangfolgenNeu::WeiterMoeglich() const
{
    switch (Seite()) {
    case 0:
        return Seite1Fertig(art(), m_rgTemp->checkedId());
    case 1:
        return !m_auswahl.isEmpty() && !m_auswahlFehler;
    default:
        // isHidden() is used because isVisible() would also be false while page 3 is not the
        // current page, and the check already runs while that page is being prepared. Kind 2 with
        // a class but no gender selected is incomplete; for other kinds the gender list is hidden
        // and not asked for.
        return !gewaehlt(m_lbKlassen).isEmpty() && !m_klassenFehler &&
               (m_lbGeschlecht->isHidden() || !gewaehlt(m_lbGeschlecht).isEmpty()) &&
               (m_chbPflicht->isChecked() || m_chbKuer->isChecked()) && !m_edTitel->text().isEmpty() &&
               m_seAbteilungen->value() != 0;
    }
}

// One result serves both buttons, and the page decides which of them may use it: on pages 0 and 1
// Weiter, on page 2 Fertig.
void TfrmRangfolgenNeu::pruefen()
{
    const bool moeglich = WeiterMoeglich();
    m_btnWeiter->setEnabled(Seite() < 2 && moeglich);
    m_btnFertig->setEnabled(Seite() == 2 && moeglich);
}

void TfrmRangfolgenNeu::seiteZeigen(int seite)
{
    // The index has to change first, since pruefen judges the page that is current.
    m_seiten->setCurrentIndex(seite);
    m_lblSeite->setText(QString::number(seite + 1));
    m_btnZurueck->setEnabled(seite > 0);
    m_btnWeiter->setVisible(seite < 2);
    m_btnFertig->setVisible(seite == 2);
    m_btnWeiter->setDefault(seite < 2);
    m_btnFertig->setDefault(seite == 2);
    pruefen();
    // Without a chosen kind the focus goes to the first button, which does not check it.
    if (seite == 0)
        (m_rgArt->checkedButton() ? m_rgArt->checkedButton() : m_rgArt->button(1))->setFocus();
    else if (seite == 1)
        m_grdPruefungen->setFocus();
    else if (seite == 2)
        m_lbKlassen->setFocus();
}

// Can also be called from outside, where no disabled button holds it back, so the conditions are
// tested again.
void TfrmRangfolgenNeu::Weiter()
{
    if (!WeiterMoeglich() || Seite() >= 2)
        return;
    const int naechste = Seite() + 1;
    // The next page is filled while the present one is still shown. If reading fails, the wizard
    // stays where it is.
    if (!UserAction([&] {
            if (naechste == 1)
                seite2Oeffnen();
            else
                seite3Oeffnen();
        }))
        return;
    seiteZeigen(naechste);
}

// Changes the page and nothing else. The competitions stay chosen, whereas page 3 is filled anew
// on the next step forward, which replaces its title and selections.
void TfrmRangfolgenNeu::Zurueck()
{
    if (Seite() > 0)
        seiteZeigen(Seite() - 1);
}

void TfrmRangfolgenNeu::seite2Oeffnen()
{
    // Going back and forth with the same kind keeps the list and the selection. The initial 0 is
    // no valid kind, so the first visit reads the list.
    if (m_listeFuerArt == art())
        return;
    m_pruefungen = RankingDefinition(m_transaction).Pruefungen(art());
    // Set after the read, so a failed one is tried again on the next visit.
    m_listeFuerArt = art();
    // Clearing and resizing the table can emit selection changes. Handled now, they would match
    // old rows against the new list.
    m_fuellen = true;
    m_grdPruefungen->clearSelection();
    m_grdPruefungen->setRowCount(static_cast<int>(m_pruefungen.size()));
    for (int r = 0; r < m_pruefungen.size(); ++r) {
        const Pruefung& p = m_pruefungen[r];
        auto zahl = [](int n) {
            auto* item = new QTableWidgetItem(QString::number(n));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return item;
        };
        m_grdPruefungen->setItem(r, 0, zahl(p.NUMMER));
        m_grdPruefungen->setItem(r, 1, new QTableWidgetItem(p.TITEL));
        // This number depends on the kind as well as on the competition, which is one reason why
        // another kind needs a fresh list.
        m_grdPruefungen->setItem(r, 2, zahl(AnzahlDerRichter(art(), p)));
        m_grdPruefungen->setItem(r, 3, zahl(p.RICHTERANZAHL));
    }
    // The former choice belonged to another kind's list.
    m_auswahl.clear();
    m_auswahlFehler = false;
    m_fuellen = false;
    if (!m_pruefungen.isEmpty())
        m_grdPruefungen->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
}

// Merges the table's selection into m_auswahl, so that competitions chosen earlier stay in front.
// With row 2 chosen first and row 0 added later, the sorted rows are 0, 2, but the result is row
// 2, then row 0.
void TfrmRangfolgenNeu::auswahlGeaendert()
{
    if (m_fuellen)
        return;
    QList<int> zeilen;
    for (const QModelIndex& i : m_grdPruefungen->selectionModel()->selectedRows())
        zeilen << i.row();
    std::sort(zeilen.begin(), zeilen.end());
    // The order of choosing is kept: the first competition chosen sets the judges.
    QList<Pruefung> neu;
    // Keeps the earlier choices that are still selected, in their old order; the deselected ones
    // match no row and drop out.
    for (const Pruefung& p : m_auswahl)
        for (int z : zeilen)
            if (m_pruefungen[z].ID == p.ID)
                neu << p;
    // Appends the newcomers. Several selected in one go follow in table order, because the rows
    // were sorted.
    for (int z : zeilen) {
        const Pruefung& p = m_pruefungen[z];
        if (std::none_of(neu.begin(), neu.end(), [&](const Pruefung& x) { return x.ID == p.ID; }))
            neu << p;
    }
    m_auswahl = neu;
    const QString fehler = AuswahlPruefen(m_auswahl);
    // The flag and the buttons are settled before the message appears, so Weiter is already
    // disabled while the user reads it.
    m_auswahlFehler = !fehler.isEmpty();
    pruefen();
    if (m_auswahlFehler)
        ShowError(fehler);
}

// Rebuilds page 3 from the chosen competitions on each step forward from page 2. Only the number
// of divisions is left as the user set it in every case.
void TfrmRangfolgenNeu::seite3Oeffnen()
{
    QList<int> ids;
    bool fei = false;
    QList<int> boegen;
    for (const Pruefung& p : m_auswahl) {
        ids << p.ID;
        // One competition with this value is enough to set the flag for the whole choice.
        fei = fei || p.ISTLPO == QStringLiteral("2");
        boegen << p.BEWERTUNGSBOGEN_ID;
    }
    RankingDefinition definition(m_transaction);
    const QStringList klassen = definition.Klassen(ids);
    // Without the flag, clearing the list would report an empty class selection and could raise an
    // error message in the middle of filling.
    m_fuellen = true;
    m_lbKlassen->clear();
    for (const QString& k : klassen)
        m_lbKlassen->addItem(klassenEintrag(k));
    m_lbKlassen->selectAll();
    // Replaces a title typed on an earlier visit, as kind and classes may have changed since.
    m_edTitel->setText(StandardTitel(art(), klassen));

    const bool einzel = art() == 2;
    m_lbGeschlecht->clear();
    if (einzel) {
        for (const QString& g : definition.Geschlechter(ids)) {
            auto* item = new QListWidgetItem(g);
            item->setData(Qt::UserRole, g);
            m_lbGeschlecht->addItem(item);
        }
        m_lbGeschlecht->selectAll();
    }
    m_lbGeschlecht->setVisible(einzel);
    m_lblGeschlecht->setVisible(einzel);

    const Teile teile = PflichtKuer(art(), temporaer(), fei);
    m_chbPflicht->setEnabled(teile.enabled);
    m_chbKuer->setEnabled(teile.enabled);
    // A part without a prescribed value keeps its present tick. Disabled boxes still count, since
    // Fertig reads their ticks as well.
    if (teile.pflicht)
        m_chbPflicht->setChecked(*teile.pflicht);
    if (teile.kuer)
        m_chbKuer->setChecked(*teile.kuer);
    m_chbSumme->setEnabled(art() == 4);
    // A tick left over from kind 4 would otherwise go into a ranking of another kind through the
    // disabled box.
    if (art() != 4)
        m_chbSumme->setChecked(false);
    // The sheets are compared just for two or three competitions; with one or four the box is
    // cleared and locked. When they fit, it starts ticked and the user may untick it.
    const bool selektiv = (boegen.size() == 2 || boegen.size() == 3) && SelektivesRichten(boegen);
    m_chbSelektiv->setChecked(selektiv);
    m_chbSelektiv->setEnabled(selektiv);
    // Has to be cleared before the call below, which would return at once otherwise. That call
    // checks the preselected classes and updates the buttons.
    m_fuellen = false;
    klassenGeaendert();
}

void TfrmRangfolgenNeu::klassenGeaendert()
{
    if (m_fuellen)
        return;
    // The rule looks at the number of selected classes, not at which ones they are. An empty
    // selection blocks Fertig in WeiterMoeglich in addition.
    const QString fehler = KlassenPruefen(static_cast<int>(gewaehlt(m_lbKlassen).size()));
    m_klassenFehler = !fehler.isEmpty();
    pruefen();
    if (m_klassenFehler)
        ShowError(fehler);
}

void TfrmRangfolgenNeu::Fertig()
{
    if (Seite() != 2 || !WeiterMoeglich())
        return;
    RankingWizardRules::Auswahl a;
    a.art = art();
    a.temporaer = temporaer();
    a.pruefungen = m_auswahl;
    a.klassen = gewaehlt(m_lbKlassen);
    // For other kinds the genders stay empty, in line with the hidden list.
    if (a.art == 2)
        a.geschlechter = gewaehlt(m_lbGeschlecht);
    a.titel = m_edTitel->text();
    a.abteilungen = m_seAbteilungen->value();
    a.pflicht = m_chbPflicht->isChecked();
    a.kuer = m_chbKuer->isChecked();
    a.summe = m_chbSumme->isChecked();
    a.selektiv = m_chbSelektiv->isChecked();

    int id = 0;
    bool ueberschneidung = false;
    const bool ok = UserAction([&] {
        WaitCursor wait;
        const Parameter p = ParameterFuer(a);
        RankingDefinition definition(m_transaction);
        // Temporary rankings may overlap, so the test is skipped for them. Returning from here
        // leaves the action without an error, which is why a separate flag has to report the
        // overlap.
        if (!a.temporaer && definition.Ueberschneidung(p)) {
            ueberschneidung = true;
            return;
        }
        // The calculation is handed in as a callback and works on the same transaction, because
        // the new ranking is not committed yet and could not be relied on to be visible elsewhere.
        id = definition.Anlegen(p, [this](int folgenId) { m_rechner(folgenId, false, &m_transaction); });
    });
    // Shown outside the action, when the wait cursor is gone again. The wizard stays open with its
    // entries, so the choice can be changed.
    if (ueberschneidung) {
        ShowError(msgUeberschneidung);
        return;
    }
    if (!ok)
        return;
    // Set on success alone, before accept() ends exec() and the caller looks up the new row by
    // this id.
    FolgenID = id;
    accept();
}
