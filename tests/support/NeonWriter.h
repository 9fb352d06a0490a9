#pragma once

#include "administration/NeonReader.h"

#include <QByteArray>

// Writes NeOn interface files, the way the federation's entry system lays them out, for tests
// and benchmarks: NeonWriter turns plain values into a file that NeonReader reads back to the
// same values; NeonGenerator makes a whole event of any size from a seed.
//
//     NeonGenerator::Sizes sizes{300, 3000, 10000};
//     QByteArray file = NeonWriter::write(NeonGenerator::generate(sizes, 4711));
class NeonWriter {
public:
    // decimalComma: amounts with "," (else ".").
    static QByteArray write(const NeonFile& file, bool decimalComma = true);
    static QString amount(const NeonAmount& a, bool decimalComma = true);
};

class NeonGenerator {
public:
    struct Sizes {
        int competitions = 30;
        int participants = 300;
        int entries = 1000;
    };
    // A version-2 event (or version 1 with version = 1): every kind of participant, horses and
    // lungers referenced by the entries, fee items and entry fees, federation numbers above 2^31
    // for some persons, umlauts in names. The same seed gives the same file.
    static NeonFile generate(const Sizes& sizes, quint32 seed, int version = 2);
};
