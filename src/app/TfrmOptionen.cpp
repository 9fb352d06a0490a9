/*
 * Lets the user edit the program's options on tabbed pages and moves them between the controls and
 * a shared Optionen object. loadOptions() reads the store and the list files into the controls;
 * controlsToOptions() takes the values back, except the judges and the state associations, which
 * only btnOKClick() reads and saves. Checkboxes are handled by name through m_boxes, while colours
 * and fonts are edited in member copies because their widgets only display them. The optional
 * hooks applyOptions and chatFontChanged tell the rest of the program about changes.
 */
#include "app/TfrmOptionen.h"

#include "app/DialogFrame.h"
#include "data/Backups.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// A name missing from the option table is shown as its own caption, so a mistyped name appears in
// the dialog instead of stopping it.
const char* captionOf(const char* name)
{
    for (const OptionCheckBox& b : Optionen::checkBoxes())
        if (qstrcmp(b.name, name) == 0)
            return b.caption;
    return name;
}

// A QFont has no colour, so the caller must hand in the one to keep.
FontSetting fromFont(const QFont& f, int colour)
{
    return {f.family(), f.pointSize(), f.bold(), f.italic(), f.underline(), f.strikeOut(), colour};
}

void paintPanel(QWidget* panel, int colour)
{
    DialogFrame::setBackground(*panel, colour);
}

// Drops one final line break, so "A\nB\n" gives two entries, while blank lines further up stay as
// empty entries. Empty text gives an empty list, where split() would return one empty string.
QStringList linesOf(const QPlainTextEdit* edit)
{
    QString t = edit->toPlainText();
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

// Each page gets a QVBoxLayout at once; vbox() and addBox() depend on it.
QWidget* page(QTabWidget* tabs, const QString& title)
{
    auto* w = new QWidget(tabs);
    new QVBoxLayout(w);
    tabs->addTab(w, title);
    return w;
}

// The cast is unchecked, so pass only widgets made by page().
QVBoxLayout* vbox(QWidget* w)
{
    return static_cast<QVBoxLayout*>(w->layout());
}
} // namespace

TfrmOptionen::TfrmOptionen(Optionen& options, QString dataDir, QWidget* parent)
    : TfrmBasisDialog(parent), m_options(options), m_dataDir(std::move(dataDir))
{
    setObjectName(QLatin1String(Optionen::StoreKey));
    setWindowTitle(QStringLiteral("Optionen"));
    m_pages = new QTabWidget(Body());

    // "Teilnehmer"
    QWidget* tn = page(m_pages, QStringLiteral("T&eilnehmer"));
    auto* tnGrid = new QHBoxLayout;
    auto* col1 = new QVBoxLayout;
    auto* col2 = new QVBoxLayout;
    col1->addWidget(
        boxes(tn, QStringLiteral("Autovervollständigen (Gruppen)"),
              {"chbAutoGruppeNamen", "chbAutoGruppeVornamen", "chbAutoGruppeLonge", "chbAutoGruppeVerein"}));
    col1->addWidget(boxes(tn, QStringLiteral("Autovervollständigen (Einzel)"),
                          {"chbAutoEinzelVerein", "chbAutoEinzelLonge"}));
    col1->addWidget(boxes(tn, QStringLiteral("Autovervollständigen (Doppel)"),
                          {"chbAutoDoppelVerein", "chbAutoDoppelLonge"}));
    col2->addWidget(boxes(tn, QStringLiteral("Autovervollständigen (Pferdeliste)"),
                          {"chbAutoPferdeFarbe", "chbAutoPferdeGeschlecht"}));
    col2->addWidget(
        boxes(tn, QStringLiteral("Allgemein"), {"chbErsterBuchstabeGross", "chbJahrgangAutomatisch"}));
    col2->addWidget(boxes(tn, QStringLiteral("Lokaler Grunddatenbestand (für Spiel-Gruppen etc.)"),
                          {"chbGrunddatenLokalVerwenden", "chbGrunddatenLokalAuto"}));
    auto* rg = new QGroupBox(QStringLiteral("Startnummern (Einzel / Doppel)"), tn);
    rg->setObjectName(QStringLiteral("rgStartnummern"));
    auto* rgLayout = new QVBoxLayout(rg);
    // Radio buttons with the same parent exclude each other, so this pair works apart from the one
    // for the entry direction, whose parent is the page. Loading therefore needs to check only one
    // button of each pair.
    rbStartnummernProTeilnehmer = new QRadioButton(QStringLiteral("Einmal pro Teilnehmer"), rg);
    rbStartnummernProPruefung = new QRadioButton(QStringLiteral("Für jede Prüfung neu vergeben"), rg);
    rgLayout->addWidget(rbStartnummernProTeilnehmer);
    rgLayout->addWidget(rbStartnummernProPruefung);
    col2->addWidget(rg);
    col1->addStretch();
    col2->addStretch();
    tnGrid->addLayout(col1);
    tnGrid->addLayout(col2);
    vbox(tn)->addLayout(tnGrid);

    // "Noteneingabe"
    QWidget* ne = page(m_pages, QStringLiteral("&Noteneingabe"));
    addBox(ne, "chbKeinKomma");
    addBox(ne, "chbZumNaechstenRichter");
    rbNotenHorizontal = new QRadioButton(QStringLiteral("Noteneingabe horizontal"), ne);
    rbNotenHorizontal->setObjectName(QStringLiteral("rbNotenHorizontal"));
    rbNotenVertikal = new QRadioButton(QStringLiteral("Noteneingabe vertikal"), ne);
    rbNotenVertikal->setObjectName(QStringLiteral("rbNotenVertikal"));
    vbox(ne)->addWidget(rbNotenHorizontal);
    vbox(ne)->addWidget(rbNotenVertikal);
    addBox(ne, "chbNoteneingabeKeinAutoRefresh");
    auto* maxForm = new QFormLayout;
    edMaxNote = new QSpinBox(ne);
    edMaxNote->setObjectName(QStringLiteral("edMaxNote"));
    // setValue() clamps to this range: a stored 150 is shown as 100, and 100 is what
    // controlsToOptions() then writes back.
    edMaxNote->setRange(1, 100);
    maxForm->addRow(QStringLiteral("Maximalnote bei der Noteneingabe (Standard: 10)"), edMaxNote);
    vbox(ne)->addLayout(maxForm);
    addBox(ne, "chbSimplifiedAverageSystem");
    vbox(ne)->addStretch();

    // "Rangfolgen / Meisterschaften"
    QWidget* rm = page(m_pages, QStringLiteral("Rangfolgen / &Meisterschaften"));
    addBox(rm, "chbRangfolgenAutoRefresh");
    addBox(rm, "chbMeisterschaftenAutoRefresh");
    // Builds a row with a read-only font description and a button. The click handler outlives this
    // call, so font must refer to a member, which the handler changes in place; shown is filled in
    // here first and then captured as a plain pointer. With chat set, a new choice is reported
    // through chatFontChanged at once.
    const auto fontRow = [this](QWidget* pg, const QString& label, QLineEdit*& shown, FontSetting& font,
                                bool chat) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(label, pg));
        shown = new QLineEdit(pg);
        shown->setReadOnly(true);
        row->addWidget(shown, 1);
        auto* b = new QPushButton(QStringLiteral("Schrift auswählen"), pg);
        connect(b, &QPushButton::clicked, this,
                [this, &font, shown, chat] { chooseFont(font, shown, chat); });
        row->addWidget(b);
        vbox(pg)->addLayout(row);
    };
    fontRow(rm, QStringLiteral("Schriftart"), edFontRangfolgen, m_fontRangfolgen, false);
    edFontRangfolgen->setObjectName(QStringLiteral("edFontRangfolgen"));
    vbox(rm)->addStretch();

    // "Landesverbände"
    QWidget* lv = page(m_pages, QStringLiteral("&Landesverbände"));
    vbox(lv)->addWidget(new QLabel(QStringLiteral("Auswahlmöglichkeiten im Feld Landesverband"), lv));
    meLandesverband = new QPlainTextEdit(lv);
    meLandesverband->setObjectName(QStringLiteral("meLandesverband"));
    vbox(lv)->addWidget(meLandesverband);

    // "Tipps & Tricks"
    QWidget* tt = page(m_pages, QStringLiteral("&Tipps && Tricks"));
    vbox(tt)->addWidget(new QLabel(QStringLiteral("In den folgenden Fenstern Tipps & Tricks anzeigen:"), tt));
    // Any option whose name begins with "chbTipps" gets its box here from the table alone; options
    // for the other pages must be named in this constructor.
    for (const OptionCheckBox& b : Optionen::checkBoxes())
        if (QLatin1String(b.name).startsWith(QLatin1String("chbTipps")))
            addBox(tt, b.name);
    vbox(tt)->addStretch();

    // "Richter"
    QWidget* ri = page(m_pages, QStringLiteral("&Richter"));
    meRichter = new QPlainTextEdit(ri);
    meRichter->setObjectName(QStringLiteral("meRichter"));
    auto* riLabel = new QLabel(QStringLiteral("Verfügbare &Richter"), ri);
    riLabel->setBuddy(meRichter);
    vbox(ri)->addWidget(riLabel);
    vbox(ri)->addWidget(meRichter);

    // "Programmstart"
    QWidget* ps = page(m_pages, QStringLiteral("&Programmstart"));
    addBox(ps, "chbAutoUpdate");
    addBox(ps, "chbStartLetzteDatei");
    vbox(ps)->addStretch();

    // "Farbeinstellungen"
    QWidget* fa = page(m_pages, QStringLiteral("&Farbeinstellungen"));
    // As with the fonts, colour must refer to a member, because the button's handler writes to it
    // long after this call. The returned panel is kept so that loadOptions() can repaint it.
    const auto colourRow = [this, fa](const QString& label, const char* name, int& colour) {
        auto* row = new QHBoxLayout;
        auto* panel = new QWidget(fa);
        panel->setObjectName(QLatin1String(name));
        panel->setFixedSize(60, 20);
        auto* b = new QPushButton(QStringLiteral("..."), fa);
        b->setFixedWidth(30);
        connect(b, &QPushButton::clicked, this, [this, panel, &colour] { chooseColour(panel, colour); });
        row->addWidget(panel);
        row->addWidget(b);
        row->addWidget(new QLabel(label, fa), 1);
        vbox(fa)->addLayout(row);
        return panel;
    };
    pnlChangedColor = colourRow(QStringLiteral("Zeilen in Rangfolgen mit einem veränderten Ergebnis"),
                                "pnlChangedColor", m_changedColor);
    pnlTabellenColor =
        colourRow(QStringLiteral("Ungerade Zeilen in Tabellen"), "pnlTabellenColor", m_tabellenColor);
    addBox(fa, "chbTabellenMitFarbe");
    vbox(fa)->addStretch();

    // "Backup"
    QWidget* bu = page(m_pages, QStringLiteral("Backup"));
    addBox(bu, "chbAutoBackup");
    auto* buForm = new QFormLayout;
    edAnzahlBackups = new QSpinBox(bu);
    edAnzahlBackups->setObjectName(QStringLiteral("edAnzahlBackups"));
    // The limits come from Backups, and a stored count outside them is clamped when it is loaded.
    edAnzahlBackups->setRange(Backups::MinCount, Backups::MaxCount);
    buForm->addRow(QStringLiteral("Anzahl Backups:"), edAnzahlBackups);
    vbox(bu)->addLayout(buForm);
    vbox(bu)->addWidget(
        new QLabel(QStringLiteral("Diese Backups werden ausschließlich beim Speichern erstellt,\num "
                                  "etwaige Probleme beim Speichern abzusichern. Es werden\nkeine "
                                  "Backups im laufenden Betrieb erstellt."),
                   bu));
    vbox(bu)->addStretch();

    // "Netzwerk"
    QWidget* nw = page(m_pages, QStringLiteral("Netzwerk"));
    fontRow(nw, QStringLiteral("Schriftart für Chat"), edFont, m_fontChat, true);
    edFont->setObjectName(QStringLiteral("edFont"));
    addBox(nw, "chbTonBeiNachricht");
    addBox(nw, "chbTonBeiClientVerlust");
    vbox(nw)->addWidget(new QLabel(QStringLiteral("(wird bei Richtertischen ignoriert)"), nw));
    vbox(nw)->addStretch();

    // "Online-Publikation"
    QWidget* op = page(m_pages, QStringLiteral("Online-Publikation"));
    addBox(op, "chbOnlinePublikation");
    vbox(op)->addStretch();

    auto* layout = new QVBoxLayout(Body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    // No page is cut, whatever the user's font: the dialog is at least as large as its pages
    // need (the tabs scroll when they do not all fit).
    setMinimumSize(minimumSizeHint());
    resize(sizeHint().expandedTo(QSize(620, 480)));
    // Comes last, when every control that loadOptions() touches exists.
    FormCreate();
}

// Entering the box in m_boxes under its option name is what gets it loaded and saved; a checkbox
// made any other way would be ignored by both. It joins the parent's layout only if that is a
// QVBoxLayout, otherwise the caller has to place it.
QCheckBox* TfrmOptionen::addBox(QWidget* parent, const char* name)
{
    auto* c = new QCheckBox(QString::fromUtf8(captionOf(name)), parent);
    c->setObjectName(QLatin1String(name));
    m_boxes.insert(QLatin1String(name), c);
    if (auto* l = qobject_cast<QVBoxLayout*>(parent->layout()))
        l->addWidget(c);
    return c;
}

QWidget* TfrmOptionen::boxes(QWidget* parent, const QString& group, std::initializer_list<const char*> names)
{
    auto* g = new QGroupBox(group, parent);
    // Set before the loop, since addBox() looks for the group's layout.
    new QVBoxLayout(g);
    for (const char* n : names)
        addBox(g, n);
    return g;
}

// Overwrites the shared Optionen object as well as the controls, so values not yet stored are
// lost.
void TfrmOptionen::loadOptions()
{
    m_options.load();
    m_options.loadLists(m_dataDir);
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setChecked(m_options.checked(it.key()));
    (m_options.Startnummern == 1 ? rbStartnummernProPruefung : rbStartnummernProTeilnehmer)->setChecked(true);
    (m_options.NotenVertikal ? rbNotenVertikal : rbNotenHorizontal)->setChecked(true);
    edMaxNote->setValue(m_options.MaxNote);
    edAnzahlBackups->setValue(m_options.AnzahlBackups);
    // The panels cannot be asked for their colour, so the numbers are kept beside them; the same
    // holds for the fonts below.
    m_changedColor = m_options.ChangedColor;
    m_tabellenColor = m_options.TabellenColor;
    paintPanel(pnlChangedColor, m_changedColor);
    paintPanel(pnlTabellenColor, m_tabellenColor);
    m_fontRangfolgen = m_options.FontRangfolgen;
    m_fontChat = m_options.FontChat;
    edFontRangfolgen->setText(m_fontRangfolgen.text());
    edFont->setText(m_fontChat.text());
    meLandesverband->setPlainText(m_options.Landesverbaende.join(QLatin1Char('\n')));
    meRichter->setPlainText(m_options.Richter.join(QLatin1Char('\n')));
    // Loading reports the chat font too, so the listener has the stored one before the user picks
    // another.
    if (chatFontChanged)
        chatFontChanged(m_fontChat);
}

// Changes the object in memory only; the caller must still store it. The two text lists are left
// out on purpose of the callers: StoreSettings() does not save them.
void TfrmOptionen::controlsToOptions()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        m_options.setChecked(it.key(), it.value()->isChecked());
    // Loading selects this button for the value 1 alone, so any other stored number shows as once
    // per participant and is written back as 0.
    m_options.Startnummern = rbStartnummernProPruefung->isChecked() ? 1 : 0;
    m_options.NotenVertikal = rbNotenVertikal->isChecked();
    m_options.MaxNote = edMaxNote->value();
    m_options.AnzahlBackups = edAnzahlBackups->value();
    m_options.ChangedColor = m_changedColor;
    m_options.TabellenColor = m_tabellenColor;
    m_options.FontRangfolgen = m_fontRangfolgen;
    m_options.FontChat = m_fontChat;
}

void TfrmOptionen::showEvent(QShowEvent* event)
{
    // The controls are filled before the base class handles the showing, so they already hold the
    // stored values by then.
    loadOptions();
    TfrmBasisDialog::showEvent(event);
}

void TfrmOptionen::StoreSettings()
{
    // Closing in any way keeps the controls' state.
    controlsToOptions();
    m_options.store();
}

void TfrmOptionen::RestoreSettings()
{
    loadOptions();
}

void TfrmOptionen::btnOKClick()
{
    controlsToOptions();
    m_options.store();
    // The lists have their own storage in the data directory, so they are read and written apart
    // from the other options. Both are set before storeLists() and before the hook gets the
    // options.
    m_options.Richter = linesOf(meRichter);
    m_options.Landesverbaende = linesOf(meLandesverband);
    m_options.storeLists(m_dataDir);
    if (applyOptions)
        applyOptions(m_options);
    accept();
}

// The new colour goes into the member behind the reference and onto the panel; m_options receives
// it only in controlsToOptions().
void TfrmOptionen::chooseColour(QWidget* panel, int& colour)
{
    const QColor chosen = QColorDialog::getColor(Optionen::fromStoredColor(colour), this);
    // Cancelling the colour dialog returns an invalid colour, and the old one stays.
    if (!chosen.isValid())
        return;
    colour = Optionen::toStoredColor(chosen);
    paintPanel(panel, colour);
}

// Like the colour, the font changes only in the member copy until controlsToOptions() runs. The
// chat font is the exception in that its listener hears of it right away, before the dialog is
// closed.
void TfrmOptionen::chooseFont(FontSetting& font, QLineEdit* shown, bool chat)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, font.toFont(), this);
    if (!ok)
        return;
    // The font dialog does not offer a colour, so the previous one is carried over.
    font = fromFont(f, font.color);
    shown->setText(font.text());
    if (chat && chatFontChanged)
        chatFontChanged(font);
}
