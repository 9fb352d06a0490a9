#pragma once

#include <QByteArray>
#include <QString>

class EchoProbe;

// Where the update server is and what the programs trust of it, from the settings section
// "Update": "Server" (the base URL of the update list, "http://host[:port]"; the installation
// names it, and without it no check reaches out anywhere), "PublicKey" (the
// Ed25519 key, Base64 of its 32 bytes, that signs every archive) and, for the main program's and
// the update program's requests, their paths.
class UpdateServer {
public:
    static constexpr const char* Section = "Update";
    static const QString DefaultUrl;
    static const QString MainProgramListPath;   // "/nuvik7auto.php"
    static const QString UpdateProgramListPath; // "/nuvik8auto.php"

    static QString baseUrl();
    static QString host();
    static QByteArray publicKey();

    // The echo request to the server (1024 bytes, reply within 5 s); where no echo reply comes (no
    // echo socket allowed, echo blocked on the way), a connection to the server's HTTP port stands in for it.
    static bool reachable(const EchoProbe& probe);
};
