/*
 * Builds one row of controls per fee item from the breakdown object, lets a quantity recompute the
 * amount beside it, and on OK reads the amounts of all rows before any is written. The two maps,
 * keyed by fee item id, tie a row's spin box and edit together, and the handlers find their
 * controls there. The breakdown has to be opened before the rows are built, since they show its
 * stored values.
 */
#include "windows/administration/TfrmKasse.h"

#include "common/CommonRoutines.h"
#include "forms/FormsRoutines.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {
const QString lblGeloeschterPosten = QStringLiteral("Gelöschter Posten");
constexpr int DialogWidth = 400;
} // namespace

TfrmKasse::TfrmKasse(QWidget* owner, QuerySource* transaction, qint64 datenId)
    : TfrmBasisDialog(owner), m_aufstellung(*transaction, datenId)
{
    setObjectName(QStringLiteral("frmKasse"));
    setWindowTitle(QStringLiteral("Zahlungsaufstellung"));
    m_aufstellung.Oeffnen();

    QWidget* body = Body();
    QWidget* vorher = nullptr;
    int zeile = 0;
    // Qt's tab order is set in pairs, so the last control is remembered: the chain runs from
    // quantity to amount to the next row and leaves out the edits of deleted items.
    auto naechsteImTab = [&](QWidget* w) {
        if (vorher)
            setTabOrder(vorher, w);
        vorher = w;
    };
    auto betragsEdit = [&](int kassenId, Money betrag, int y) {
        auto* ed = new QLineEdit(body);
        ed->setObjectName(QStringLiteral("ed%1").arg(kassenId));
        ed->setProperty("tag", kassenId);
        ed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ed->setGeometry(316, y, 65, 21);
        ed->setText(betrag.toPlainText());
        return ed;
    };

    for (const KassenPosten& posten : m_aufstellung.Posten()) {
        // The counter runs on through the second loop, so deleted items continue below: the first
        // row lies at 8, the second at 8 + 24 = 32.
        const int y = Top + RowHeight * zeile++;
        const std::optional<NenngeldZeile> z = m_aufstellung.ZeileFuer(posten.id);
        auto* lbl = new QLabel(posten.bezeichnung, body);
        lbl->setGeometry(8, y + 2, 178, 17);
        if (posten.mitAnzahl()) {
            auto* preis = new QLabel(posten.betrag.toText(), body);
            preis->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            preis->setGeometry(188, y + 2, 57, 17);
            auto* sp = new QSpinBox(body);
            sp->setObjectName(QStringLiteral("sped%1").arg(posten.id));
            sp->setProperty("tag", posten.id);
            sp->setRange(0, 1000000);
            sp->setGeometry(260, y, 49, 21);
            // Set before the signal is connected, so showing the stored quantity does not
            // recompute the amount, and an amount overwritten earlier is kept.
            sp->setValue(z ? z->anzahl : 0);
            m_speds.insert(posten.id, sp);
            naechsteImTab(sp);
            connect(sp, &QSpinBox::valueChanged, this, [this, id = posten.id] { spedPropertiesChange(id); });
        }
        const Money betrag = z ? z->zuZahlen : Money();
        QLineEdit* ed = betragsEdit(posten.id, betrag, y);
        m_eds.insert(posten.id, ed);
        naechsteImTab(ed);
        connect(ed, &QLineEdit::editingFinished, this, [this, id = posten.id] {
            // An amount shows as it was read ("1.000" as "1.000,00"); text that is no amount
            // stays for the person to mend, OK refuses it.
            QLineEdit* e = m_eds.value(id);
            if (const std::optional<Money> m = Money::parse(e->text()))
                e->setText(m->toPlainText());
        });
    }
    // Rows of items that were deleted: shown for information, never written.
    for (const NenngeldZeile& z : m_aufstellung.VerwaisteZeilen()) {
        const int y = Top + RowHeight * zeile++;
        auto* lbl = new QLabel(lblGeloeschterPosten, body);
        lbl->setGeometry(8, y + 2, 178, 17);
        // This edit stays out of m_eds, so OK does not even parse it. Its name is cleared, as each
        // such row would otherwise be called "ed-1".
        QLineEdit* ed = betragsEdit(-1, z.zuZahlen, y);
        ed->setObjectName(QString());
        ed->setReadOnly(true);
        ed->setEnabled(false);
    }
    if (vorher) {
        setTabOrder(vorher, btnOK());
        setTabOrder(btnOK(), btnAbbruch());
    }

    // With three rows the body is 8 + 3 * 24 = 80 high and the window 3 * 24 + 88 = 160.
    body->setFixedHeight(Top + RowHeight * zeile);
    layout()->setContentsMargins(0, 0, 8, 8);
    setFixedSize(DialogWidth, RowHeight * zeile + 88);
    FormCreate();
}

TfrmKasse::~TfrmKasse() = default;

QSpinBox* TfrmKasse::sped(int kassenId) const
{
    return m_speds.value(kassenId);
}

QLineEdit* TfrmKasse::ed(int kassenId) const
{
    return m_eds.value(kassenId);
}

// Replaces whatever amount stands in the row, so an amount set by hand has to be typed after the
// quantity.
void TfrmKasse::spedPropertiesChange(int kassenId)
{
    const std::optional<KassenPosten> posten = m_aufstellung.PostenMitId(kassenId);
    if (!posten)
        return;
    const Money betrag = Zahlungsaufstellung::Betrag(m_speds.value(kassenId)->value(), *posten);
    m_eds.value(kassenId)->setText(betrag.toPlainText());
}

void TfrmKasse::btnOKClick()
{
    QMap<int, NenngeldEingabe> eingaben;
    for (auto it = m_eds.constBegin(); it != m_eds.constEnd(); ++it) {
        QLineEdit* e = it.value();
        const std::optional<Money> betrag = Money::parse(e->text());
        if (!betrag) {
            // Nothing is written while an amount cannot be read without doubt.
            const std::optional<KassenPosten> posten = m_aufstellung.PostenMitId(it.key());
            ShowError(QStringLiteral("'%1' ist kein gültiger Wert für das Feld '%2'.")
                          .arg(e->text(), posten ? posten->bezeichnung : QString()));
            e->setFocus(Qt::OtherFocusReason);
            e->selectAll();
            return;
        }
        // An item without a quantity has no spin box in the map; value() then gives a null pointer
        // and the quantity is passed as 0.
        const QSpinBox* sp = m_speds.value(it.key());
        eingaben.insert(it.key(), NenngeldEingabe{sp ? sp->value() : 0, *betrag});
    }
    UserAction([&] {
        // An exception from Schreiben skips accept(), so the dialog does not close as if the rows
        // were written.
        Summe = m_aufstellung.Schreiben(eingaben);
        accept();
    });
}

// The undo sits here and not in a button handler because Qt leads Esc and the title bar's close
// button through reject() too.
void TfrmKasse::reject()
{
    m_aufstellung.Verwerfen();
    TfrmBasisDialog::reject();
}
