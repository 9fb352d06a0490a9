#pragma once

#include "windows/administration/TfrmStammdatenDlg.h"

class QCheckBox;
class QLineEdit;

// The lunger list "Liste der Longenführer": a data dialog over LONGENFUEHRER. One instance
// lives from the program's start to its end; the participants window uses it in select mode to
// pick an entry's lunger.
class TfrmLongenfuehrer : public TfrmStammdatenDlg {
    Q_OBJECT
public:
    static const QString SqlLongenfuehrer;

    explicit TfrmLongenfuehrer(QWidget* parent = nullptr, std::unique_ptr<QuerySource> transaction = {});

    QLineEdit* edName() const { return m_edName; }
    QLineEdit* edPersonennr() const { return m_edPersonennr; }
    QLineEdit* edVerein() const { return m_edVerein; }
    QCheckBox* chbErsatz() const { return m_chbErsatz; }

private:
    QLineEdit* m_edName;
    QLineEdit* m_edPersonennr;
    QLineEdit* m_edVerein;
    QCheckBox* m_chbErsatz;
};
