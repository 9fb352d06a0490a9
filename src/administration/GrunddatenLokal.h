#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class Transaction;

// The office's own base data of groups without a federation number (play groups and the
// like), table GRUNDDATEN_LOKAL keyed by the group's name: stored when a group's entry is
// saved, recalled when the name of a new group is typed in a later tournament.
class GrunddatenLokal {
public:
    static const QString SqlLesen;
    // The columns after GRUPPE in their order: what recall and store copy.
    static const QStringList Spalten;

    explicit GrunddatenLokal(Transaction& tr) : m_tr(tr) {}

    // The stored row of exactly this name (case-sensitive), none when there is none.
    std::optional<QVariantMap> Lesen(const QString& gruppe);

    // Whether a group is stored at all: the option is on, the competition is not under the
    // national rules, the group has no federation number and a name.
    static bool SollSpeichern(bool optionVerwenden, bool pruefungLpo, const QVariant& fnNummer,
                              const QString& gruppe);

    // Writes the row of gruppe: each column takes the value of the same name from werte
    // (participant row first, then the entry's line-up). Updates the stored row, or inserts one
    // when there is none. Returns whether a row existed before.
    bool Speichern(const QString& gruppe, const QVariantMap& werte);
    bool Vorhanden(const QString& gruppe);

    static const QString Frage;

private:
    Transaction& m_tr;
};
