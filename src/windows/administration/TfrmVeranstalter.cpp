/*
 * Builds a dialog over a single record, with text boxes bound through DataFieldLink and two date
 * editors that are kept in step by hand. showDates copies the days from the record into the
 * editors, storeDate copies a changed day back, and m_showingDates stops the first from setting
 * off the second. Leaving an editor runs a helper: dbedDatumExit derives the date text and year
 * from the days, and dbedVereinsnummerExit looks up organiser and contact person by club number.
 * Both helpers write nothing unless the record is being edited. OK may run the date helper once
 * more before the base class takes over.
 */
#include "windows/administration/TfrmVeranstalter.h"

#include "administration/EventDateText.h"
#include "common/TDECEnc.h"
#include "forms/DataFieldLink.h"
#include "forms/DataGrid.h"
#include "forms/FormsRoutines.h"
#include "forms/PartTypedEdit.h"
#include "forms/RecordSet.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

const QString TfrmVeranstalter::SqlConf = QStringLiteral("select * from CONF");
const QString TfrmVeranstalter::SqlVerein =
    QStringLiteral("select * from grunddaten_g where vereinsnr = :nr");
// The key comes from ANSPRECHPARTNERNR of the club row found with SqlVerein, so this query runs
// second.
const QString TfrmVeranstalter::SqlAnsprechpartner =
    QStringLiteral("select * from grunddaten_ap where personennr = :nr");

namespace {
// One linked text box: database field, UTF-8 caption in which '&' marks the short-cut letter, and
// the longest input the box accepts.
struct TextField {
    const char* field;
    const char* caption;
    int length;
};
} // namespace

TfrmVeranstalter::TfrmVeranstalter(QWidget* parent, std::unique_ptr<QuerySource> transaction)
    : TfrmBasisDialogData(parent, JobVeranstalter, std::move(transaction)), m_von(new DayEdit),
      m_bis(new DayEdit)
{
    setObjectName(QStringLiteral("frmVeranstalter"));
    setWindowTitle(QStringLiteral("Veranstalterdaten"));
    RecordSet* q = qry();
    q->setSql(SqlConf);
    q->setUpdatingTable(QStringLiteral("CONF"));
    q->setKeyFields(QStringLiteral("DB_VERSION"));
    // MITNEON, ISTSM and RICHTERQUITTUNG belong to the import and the data module.
    q->setUpdateColumns({QStringLiteral("DB_VERSION"), QStringLiteral("VERANSTALTER"),
                         QStringLiteral("VEREINSNUMMER"), QStringLiteral("VNR"), QStringLiteral("VERANSTORT"),
                         QStringLiteral("ANSPRECHPARTNER"), QStringLiteral("ADRESSE"), QStringLiteral("KAT"),
                         QStringLiteral("JAHR"), QStringLiteral("DATUMVON"), QStringLiteral("DATUMBIS"),
                         QStringLiteral("DATUMTEXT")});
    // Typed as dates, because showDates, storeDate and dbedDatumExit read both values with
    // toDate().
    q->fieldDef(QStringLiteral("DATUMVON"), QMetaType::QDate);
    q->fieldDef(QStringLiteral("DATUMBIS"), QMetaType::QDate);

    // The row is edited, never added or removed.
    grd()->hide();
    for (QAction* a : {miEinfuegen(), miLoeschen()}) {
        a->setVisible(false);
        a->setEnabled(false);
        removeAction(a);
    }

    // Creates a text box and ties it to its field. The object name "dbed" plus field name is what
    // edit() searches for, so the two must change together.
    const auto lineEdit = [this, q](const TextField& t) {
        auto* e = new QLineEdit;
        const QString field = QString::fromLatin1(t.field);
        e->setObjectName(QStringLiteral("dbed") + field);
        e->setMaxLength(t.length);
        // The label is the caption without its short-cut mark: "Vereins-&Nr." becomes
        // "Vereins-Nr.".
        q->fieldDef(field).setDisplayLabel(QString::fromUtf8(t.caption).remove(QLatin1Char('&')));
        new DataFieldLink(q, field, e);
        return e;
    };
    auto* veranstalter = new QGroupBox(QStringLiteral("Informationen zum Veranstalter"));
    auto* f1 = new QFormLayout(veranstalter);
    const TextField organiser[] = {{"VEREINSNUMMER", "Vereins-&Nr.", 50},
                                   {"VERANSTALTER", "&Veranstalter", 100},
                                   {"ANSPRECHPARTNER", "Ansprech&partner", 100},
                                   {"ADRESSE", "A&dresse", 100}};
    for (const TextField& t : organiser)
        f1->addRow(QString::fromUtf8(t.caption), lineEdit(t));

    auto* veranstaltung = new QGroupBox(QStringLiteral("Informationen zur Veranstaltung"));
    auto* f2 = new QFormLayout(veranstaltung);
    f2->addRow(QStringLiteral("Veran&staltungs-Nr."), lineEdit({"VNR", "Veranstaltungs-Nr.", 9}));
    f2->addRow(QStringLiteral("Veranstaltungs-Or&t"), lineEdit({"VERANSTORT", "Veranstaltungs-Ort", 60}));
    auto* dates = new QHBoxLayout;
    m_von->setObjectName(QStringLiteral("dbedDatumVon"));
    m_bis->setObjectName(QStringLiteral("dbedDatumBis"));
    for (QDateEdit* d : {m_von, m_bis}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        // No day yet shows as an empty box.
        d->setSpecialValueText(QStringLiteral(" "));
    }
    auto* bisLabel = new QLabel(QStringLiteral("bis zum"));
    // This caption has no '&', so the buddy gives it no short-cut; the one for the dates is on the
    // label below and leads to the first day.
    bisLabel->setBuddy(m_bis);
    dates->addWidget(m_von);
    dates->addWidget(bisLabel);
    dates->addWidget(m_bis);
    dates->addStretch();
    auto* vonLabel = new QLabel(QStringLiteral("&Dauer der Veranstaltung vom"));
    vonLabel->setBuddy(m_von);
    f2->addRow(vonLabel, dates);
    f2->addRow(QStringLiteral("Textvorschlag für das Datum"),
               lineEdit({"DATUMTEXT", "Textvorschlag für das Datum", 100}));

    auto* body = qobject_cast<QVBoxLayout*>(Body()->layout());
    body->addWidget(veranstalter);
    body->addWidget(veranstaltung);
    body->addStretch();

    // The date editors have no DataFieldLink, so these two connections carry a changed day into
    // the record and the three RecordSet signals below carry the record back into the editors.
    connect(m_von, &QDateEdit::dateChanged, this, [this] { storeDate(m_von, QStringLiteral("DATUMVON")); });
    connect(m_bis, &QDateEdit::dateChanged, this, [this] { storeDate(m_bis, QStringLiteral("DATUMBIS")); });
    // Leaving an editor (focus out or Enter); the typed club number is in its field by then.
    connect(m_von, &QDateEdit::editingFinished, this, &TfrmVeranstalter::dbedDatumExit);
    connect(m_bis, &QDateEdit::editingFinished, this, &TfrmVeranstalter::dbedDatumExit);
    // edit() finds the box by object name and parentage, so this has to come after the layouts
    // have been filled and added to the body.
    connect(edit(QStringLiteral("VEREINSNUMMER")), &QLineEdit::editingFinished, this,
            &TfrmVeranstalter::dbedVereinsnummerExit);
    connect(q, &RecordSet::currentChanged, this, &TfrmVeranstalter::showDates);
    connect(q, &RecordSet::rowChanged, this, &TfrmVeranstalter::showDates);
    connect(q, &RecordSet::reset, this, &TfrmVeranstalter::showDates);

    resize(560, 380);
    // Called once widgets, field links and connections exist, so that whatever it loads can reach
    // them.
    FormCreate();

    // A new tournament: the event starts today.
    if (q->value(QStringLiteral("VNR")).toString().isEmpty() && q->recNo() >= 0) {
        // edit() has to come first: dbedDatumExit returns at once when the record is not being
        // edited, and the text and year would stay unset.
        UserAction([this, q] {
            q->edit();
            q->setValue(QStringLiteral("DATUMVON"), QDate::currentDate());
            q->setValue(QStringLiteral("DATUMBIS"), QDate::currentDate());
            dbedDatumExit();
        });
    }
}

// Returns null when no text box was made for the field, for example for the two date fields, whose
// editors are QDateEdit objects.
QLineEdit* TfrmVeranstalter::edit(const QString& field) const
{
    return findChild<QLineEdit*>(QStringLiteral("dbed") + field);
}

// An invalid or missing day is shown as the editor's minimum date, which Qt replaces by the
// special value text, here a blank. The same happens to both editors when no row is current.
void TfrmVeranstalter::showDates()
{
    RecordSet* q = qry();
    // setDate emits dateChanged like a user's change does. Without this flag, merely showing a row
    // would write the days back, and an empty day would be stored as the minimum date.
    m_showingDates = true;
    const bool onRow = q->isOpen() && q->recNo() >= 0;
    const QDate von = onRow ? q->value(QStringLiteral("DATUMVON")).toDate() : QDate();
    const QDate bis = onRow ? q->value(QStringLiteral("DATUMBIS")).toDate() : QDate();
    m_von->setDate(von.isValid() ? von : m_von->minimumDate());
    m_bis->setDate(bis.isValid() ? bis : m_bis->minimumDate());
    m_showingDates = false;
}

void TfrmVeranstalter::storeDate(QDateEdit* editor, const QString& field)
{
    if (m_showingDates)
        return;
    RecordSet* q = qry();
    // Example: with 10.05. to 12.05. stored, moving the first day to 14.05. also sets the last day
    // to 14.05.; moving it to 11.05. leaves the last day alone. An empty last day is not filled
    // in.
    const bool ok = UserAction([&] {
        q->setValue(field, editor->date());
        // The last day never lies before the first.
        if (field == QStringLiteral("DATUMVON")) {
            const QDate bis = q->value(QStringLiteral("DATUMBIS")).toDate();
            if (bis.isValid() && editor->date() > bis)
                q->setValue(QStringLiteral("DATUMBIS"), editor->date());
        }
    });
    // The record refused the change, so the editors go back to what it holds.
    if (!ok)
        showDates();
}

void TfrmVeranstalter::dbedDatumExit()
{
    RecordSet* q = qry();
    // Passing through the date editors on a row nobody is editing must not change it, so a stored
    // text survives.
    if (!q->isEditing())
        return;
    const QDate von = q->value(QStringLiteral("DATUMVON")).toDate();
    const QString text = EventDateText(von, q->value(QStringLiteral("DATUMBIS")).toDate());
    // A null text means there is no suggestion; text and year then both keep their values.
    if (text.isNull())
        return;
    q->setValue(QStringLiteral("DATUMTEXT"), text);
    // The year is that of the first day: an event from 30.12.2024 to 02.01.2025 gets 2024.
    q->setValue(QStringLiteral("JAHR"), QString::number(von.year()));
}

// Fills gaps only: organiser and contact person are set when their fields are empty, so what the
// user typed is kept. The contact person is looked up even if the organiser was already there.
void TfrmVeranstalter::dbedVereinsnummerExit()
{
    RecordSet* q = qry();
    const QString nr = q->value(QStringLiteral("VEREINSNUMMER")).toString().trimmed();
    if (nr.isEmpty() || !q->isEditing())
        return;
    bool isNumber = false;
    // The whole trimmed text must be a number: " 4711 " is looked up as 4711, while "4711a" ends
    // the method without a query.
    const qlonglong vereinsNr = nr.toLongLong(&isNumber);
    if (!isNumber)
        return;
    // The look-ups only help typing: whatever fails leaves the fields as they are, unasked.
    try {
        // Stays 0 when the club is not found, and a missing or non-numeric contact number also
        // converts to 0; the check below then skips the second query.
        qlonglong ansprechpartner = 0;
        const QueryResult verein = FBTransaction()->select(SqlVerein, {{QStringLiteral("nr"), vereinsNr}});
        if (!verein.rows.isEmpty()) {
            if (q->value(QStringLiteral("VERANSTALTER")).toString().isEmpty())
                q->setValue(QStringLiteral("VERANSTALTER"), verein.value(0, QStringLiteral("VEREIN")));
            ansprechpartner = verein.value(0, QStringLiteral("ANSPRECHPARTNERNR")).toLongLong();
        }
        if (!q->value(QStringLiteral("ANSPRECHPARTNER")).toString().isEmpty() || ansprechpartner <= 0 ||
            !q->isEditing())
            return;
        const QueryResult ap =
            FBTransaction()->select(SqlAnsprechpartner, {{QStringLiteral("nr"), ansprechpartner}});
        if (ap.rows.isEmpty())
            return;
        // Both name parts pass through DecryptSetting before use, unlike the club name above,
        // which is taken as it is stored.
        const QString vorname = DecryptSetting(ap.value(0, QStringLiteral("VORNAME")).toString());
        const QString name = DecryptSetting(ap.value(0, QStringLiteral("NAME")).toString());
        if (vorname.isEmpty() && name.isEmpty())
            return;
        q->setValue(QStringLiteral("ANSPRECHPARTNER"), vorname + QLatin1Char(' ') + name);
    }
    catch (const std::exception&) {
        // See above: a failed look-up changes nothing.
    }
}

// The base class call comes last so that a freshly suggested date text is already in the record
// when OK is handled.
void TfrmVeranstalter::btnOKClick()
{
    // A date editor that the save leaves (its short-cut keeps the focus there) suggests the text
    // as leaving it does; otherwise the text stays as the user wrote it.
    if (qry()->isEditing() && (m_von->hasFocus() || m_bis->hasFocus()))
        dbedDatumExit();
    TfrmBasisDialogData::btnOKClick();
}
