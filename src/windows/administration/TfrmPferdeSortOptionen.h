#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

// "Optionen für die Sortierung": the letter the head numbers begin with and whether the reserve
// horses come last. Both are kept under "frmPferdeSortOptionen" from one use to the next.
class TfrmPferdeSortOptionen : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* SettingsKey = "frmPferdeSortOptionen";

    explicit TfrmPferdeSortOptionen(QWidget* parent = nullptr);

    QComboBox* cbAnfangsbuchstabe() const { return m_cbAnfangsbuchstabe; }
    QCheckBox* chbErsatzpferde() const { return m_chbErsatzpferde; }
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnAbbruch() const { return m_btnAbbruch; }

    QString Anfangsbuchstabe() const;
    bool ErsatzpferdeHinten() const;

protected:
    void done(int result) override;

private:
    QComboBox* m_cbAnfangsbuchstabe;
    QCheckBox* m_chbErsatzpferde;
    QPushButton* m_btnOK;
    QPushButton* m_btnAbbruch;
};
