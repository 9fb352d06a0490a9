/*
 * Asks for the first letter and the place of the reserve horses before head numbers are given
 * anew. The constructor presets both from the settings store and done() writes them back. The
 * caller reads the two choices from the dialog after exec(), while the object still exists.
 */
#include "windows/administration/TfrmPferdeSortOptionen.h"

#include "common/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// These names are the keys in the settings store; renaming one would lose the choice saved under
// it.
const QString valBuchstabe = QStringLiteral("Anfangsbuchstabe");
const QString valErsatz = QStringLiteral("Ersatzpferde");
} // namespace

TfrmPferdeSortOptionen::TfrmPferdeSortOptionen(QWidget* parent)
    : QDialog(parent), m_cbAnfangsbuchstabe(new QComboBox),
      m_chbErsatzpferde(new QCheckBox(QStringLiteral("Ersatzpferde hinten anstellen"))),
      m_btnOK(new QPushButton(QStringLiteral("&OK"))),
      m_btnAbbruch(new QPushButton(QStringLiteral("&Abbruch")))
{
    setObjectName(QStringLiteral("frmPferdeSortOptionen"));
    setWindowTitle(QStringLiteral("Optionen für die Sortierung"));
    m_cbAnfangsbuchstabe->setObjectName(QStringLiteral("cbAnfangsbuchstabe"));
    m_chbErsatzpferde->setObjectName(QStringLiteral("chbErsatzpferde"));
    for (char c = 'A'; c <= 'Z'; ++c)
        m_cbAnfangsbuchstabe->addItem(QString(QLatin1Char(c)));
    m_cbAnfangsbuchstabe->setEditable(false);

    const QString key = QString::fromLatin1(SettingsKey);
    const int at = m_cbAnfangsbuchstabe->findText(
        SettingsStore::readString(key, valBuchstabe, QStringLiteral("A")).toUpper());
    // A stored "m" is raised to "M" and found at index 12. Text that is no single letter from A to
    // Z gives -1 and falls back to A.
    m_cbAnfangsbuchstabe->setCurrentIndex(at < 0 ? 0 : at);
    m_chbErsatzpferde->setChecked(SettingsStore::value(key, valErsatz, true).toBool());

    auto* lbl = new QLabel(QStringLiteral("Anfangsbuchstabe"));
    lbl->setBuddy(m_cbAnfangsbuchstabe);
    auto* form = new QFormLayout;
    form->addRow(lbl, m_cbAnfangsbuchstabe);
    form->addRow(QString(), m_chbErsatzpferde);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnAbbruch);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    m_btnOK->setDefault(true);
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnAbbruch, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmPferdeSortOptionen::Anfangsbuchstabe() const
{
    return m_cbAnfangsbuchstabe->currentText();
}

bool TfrmPferdeSortOptionen::ErsatzpferdeHinten() const
{
    return m_chbErsatzpferde->isChecked();
}

// accept() and reject() both end here, so the choices are kept after Abbruch too. They are saved
// before the base class closes the dialog.
void TfrmPferdeSortOptionen::done(int result)
{
    const QString key = QString::fromLatin1(SettingsKey);
    SettingsStore::writeString(key, valBuchstabe, Anfangsbuchstabe());
    SettingsStore::setValue(key, valErsatz, ErsatzpferdeHinten());
    QDialog::done(result);
}
