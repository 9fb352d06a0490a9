#pragma once

#include <QtGlobal>

class Connection;

// Fills a copy of the base database with a realistic tournament through the stored procedures the
// program calls, over a client connection: horses and lungers, competitions of all three kinds on
// built-in sheets, participants, entries by ENABLEPRUEFUNG (with fees), horse, lunger and line-up
// of every entry, marks in every judge row, one start list (STARTFOLGEERSTELLEN) and one ranking
// (RANGFOLGEERSTELLEN) per competition, two championships (MEISTERSCHAFTAKTIVIEREN). The same
// seed gives the same tournament. For tests and benchmarks.
//
//     TournamentGenerator::Sizes sizes{300, 3000, 10000};
//     TournamentGenerator(connection).generate(sizes, 4711);
class TournamentGenerator {
public:
    struct Sizes {
        int competitions = 300;
        int participants = 3000;
        int entries = 10000;
    };

    explicit TournamentGenerator(Connection& connection) : m_connection(connection) {}

    // Throws the data layer's error when the database refuses a step.
    void generate(const Sizes& sizes, quint32 seed);

private:
    Connection& m_connection;
};
