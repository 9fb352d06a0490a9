#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Reads a judge's scores aloud for checking: from the first input of the panel on, control by
// control in tab order, each score is spoken from its wave file ("Sound/85.wav" says 8,5). Reading
// stops at the first control that is not a score or count input, on Escape, or when the command is
// given a second time.
class NotenVorleser : public QObject {
    Q_OBJECT
public:
    // What the reader needs to know of a control: whether it is a data-bound input (reading goes
    // on past it) and, for a score input, the value it shows.
    struct Eingabe {
        bool lesbar = false;
        std::optional<double> wert;
    };
    using EingabeVon = std::function<Eingabe(QWidget*)>;
    // Plays one file to its end, or until abbrechen() turns true. A missing file plays nothing.
    using Abspielen = std::function<void(const QString& file, const std::function<bool()>& abbrechen)>;

    // soundDir: the program folder's "Sound" folder. Without abspielen, the sound card plays.
    NotenVorleser(QString soundDir, EingabeVon eingabeVon, Abspielen abspielen = {},
                  QObject* parent = nullptr);
    ~NotenVorleser() override;

    // An audio output exists and "0.wav" is in soundDir.
    static bool KannLesen(const QString& soundDir);
    static void AbspielenBisEnde(const QString& file, const std::function<bool()>& abbrechen);

    bool blBinAmLesen() const { return m_lesen; }
    // The command "Noten vorlesen": starts reading at ersteEingabe; while reading runs, asks it to stop.
    void miNotenVorlesenClick(QWidget* ersteEingabe);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static QWidget* naechsteEingabe(QWidget* w);

    QString m_soundDir;
    EingabeVon m_eingabeVon;
    Abspielen m_abspielen;
    bool m_lesen = false;
    bool m_abbruch = false;
};
