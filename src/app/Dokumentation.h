#pragma once

#include <QString>

#include <optional>

// The user guide "Dokumentation.pdf" of the program folder and how it reaches the user: the
// desktop's PDF viewer shows it; where the desktop has none, the user is told where the guide is.
class Dokumentation {
public:
    static const QString Hinweis;

    static QString Datei();
    // Whether the desktop names a program for PDF files (xdg-mime); nothing when it cannot be
    // asked.
    static std::optional<bool> BetrachterEingerichtet();
    // What the user is told when no viewer shows the guide.
    static QString HinweisFuer(const QString& datei);
};
