#pragma once

#include <QString>
#include <QVariantMap>

class Transaction;

// The look-ups when a federation number field of the participants window is left: the check
// for a second participant of the kind with the same number, and the federation's base data
// of vaulters (GRUNDDATEN_EGV), groups (GRUNDDATEN_G) and contact persons (GRUNDDATEN_AP, whose
// texts are stored enciphered). Only fields that are still empty are filled; filled fields are
// never overwritten.
//
//     GrunddatenSuche suche(exec);
//     const auto r = suche.FnNummerVerlassen(GrunddatenSuche::Feld::Einzel, record);
//     if (!r.Warnung.isEmpty()) ShowWarning(r.Warnung);
//     for (auto it = r.Werte.begin(); ...) qry->setValue(it.key(), it.value());
class GrunddatenSuche {
public:
    // The number field that was left.
    enum class Feld {
        Gruppe,    // "FN-Nr." of a group
        Einzel,    // "FN-Nr." of an individual vaulter
        Doppel1,   // "FN-Nr." of the first vaulter of a pair
        Doppel2,   // "FN-Nr. (2. Voltigierer)"
        Ansprechp, // "FN-Nr. AP" of any kind
    };

    struct Ergebnis {
        // The duplicate warning, empty when there was none; the number is then to be emptied.
        QString Warnung;
        // Field -> value for every field the look-up filled (the number itself: NULL after a
        // duplicate warning).
        QVariantMap Werte;
    };

    static const QString SqlDoppelt;
    static const QString SqlEgv;
    static const QString SqlGruppe;
    static const QString SqlAnsprechpartner;
    static const QString WarnungVoltigierer;
    static const QString WarnungGruppe;

    // exec: the transaction of short operations; started when it is not active and committed
    // when the look-up ends.
    explicit GrunddatenSuche(Transaction& exec) : m_exec(exec) {}

    // record: the participant's current values (at least ID and the fields a look-up may
    // fill). A text that is no whole number, a missing base row and any database error give an
    // empty result without a message.
    Ergebnis FnNummerVerlassen(Feld feld, const QVariantMap& record);

    // A field counts as empty while it is NULL or holds empty text.
    static bool Leer(const QVariant& value);

private:
    void fuelle(Ergebnis& r, const QVariantMap& record, const QVariantMap& base,
                const QList<QPair<QString, QString>>& mapping) const;
    bool doppelt(qint64 nr, const QVariant& id, int art);
    QVariantMap lies(const QString& sql, qint64 nr);
    void ansprechpartner(Ergebnis& r, const QVariantMap& record, qint64 nr);

    Transaction& m_exec;
};
