#pragma once

#include "forms/TfrmBasisDlg.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// A dialog with the buttons "&OK" (default, closes with OK) and "&Abbruch" (Esc, closes with
// Cancel). The dialog's own controls go into Body().
class TfrmBasisDialog : public TfrmBasisDlg {
    Q_OBJECT
public:
    explicit TfrmBasisDialog(QWidget* parent = nullptr);

    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnAbbruch() const { return m_btnAbbruch; }
    QWidget* Body() const { return m_body; }
    QHBoxLayout* ButtonRow() const { return m_buttonRow; }

protected:
    virtual void btnOKClick() { accept(); }
    virtual void btnAbbruchClick() { reject(); }

private:
    QWidget* m_body;
    QHBoxLayout* m_buttonRow;
    QPushButton* m_btnOK;
    QPushButton* m_btnAbbruch;
};
