#pragma once

#include <QDialog>

class QButtonGroup;
class QPushButton;
class QRadioButton;

// "Art der Meisterschaft": which entry kind a new championship is for. A small fixed dialog
// without system buttons, centred on the screen.
class TfrmMeisterschaftVorauswahl : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMeisterschaftVorauswahl(QWidget* parent = nullptr);

    // The chosen kind: 1 group, 2 individual vaulter, 3 pas de deux.
    int Art() const;

    QRadioButton* rbArt(int art) const;
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnAbbruch() const { return m_btnAbbruch; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QButtonGroup* m_rgArt;
    QPushButton* m_btnOK;
    QPushButton* m_btnAbbruch;
};
