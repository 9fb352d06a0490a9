/*
 * Reads a NeOn entry file chosen by the user and stores it in the tournament database.
 * miNEONClick() drives two phases, each ended by a commit: first organiser and competitions, then
 * horses, lungers, participants, entries and fees. CONF.MITNEON carries the state between them,
 * '2' after the first phase and '1' after the second, so an interrupted run can resume. With a
 * tournament already present, the file is taken as late entries, which run the second phase
 * without clearing horses and lungers. Many refused rows are collected in m_failures and reported
 * at the end; an error in the organiser, a competition or a fee item stops the run.
 */
#include "administration/NeonImport.h"

#include "administration/EventDateText.h"

#include "data/FbError.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <utility>

#include <malloc.h>

namespace {
// Gives the free memory of the heap back to the system when it goes out of scope.
struct HeapReturn {
    HeapReturn() = default;
    HeapReturn(const HeapReturn&) = delete;
    HeapReturn& operator=(const HeapReturn&) = delete;
    // The argument 0 tells glibc to leave no spare room at the top of the heap, so as much as
    // possible goes back.
    ~HeapReturn() { ::malloc_trim(0); }
};

// Change jobs of what the import writes: horses, lungers, competitions, participants.
const QList<int> ImportJobs{62, 63, 64, 71};

// The opt() overloads turn a missing number into a null Value, so a field absent from the file
// becomes null in the database instead of 0.
Value opt(const std::optional<std::int64_t>& v)
{
    return v ? Value(*v) : Value();
}
Value opt(const std::optional<int>& v)
{
    return v ? Value(std::int32_t(*v)) : Value();
}
// The second part of Numeric is a power of ten, hence the minus sign: 850 units with 2 decimals
// become Numeric{850, -2}, which is 8.50. The amount stays an integer throughout and is not
// rounded.
Value opt(const std::optional<NeonAmount>& a)
{
    return a ? Value(Numeric{a->units, -a->decimals}) : Value();
}
// Empty text is stored as no value, as the office's own windows do.
Value text(const QString& s)
{
    return s.isEmpty() ? Value() : Value(s);
}

// Gives the text of any exception caught here. For errors other than FbError, what() is read as
// UTF-8, which matches the toStdString() used where ImportStop is thrown, so umlauts survive the
// round trip.
QString errorText(const std::exception& e)
{
    if (const auto* fb = dynamic_cast<const FbError*>(&e))
        return fb->message();
    return QString::fromUtf8(e.what());
}

// The import stops with this error; what() is shown to the user.
class ImportStop : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// readConf() reads these columns by position, so a change of their order has to be made there too.
const QString SqlConf = QStringLiteral("select MITNEON, VERANSTALTER, DATUMTEXT, VNR from CONF");

// Has no where clause: CONF is treated as a table with one row, and readConf() likewise takes just
// the first one.
const QString SqlOrganiser =
    QStringLiteral("update CONF set MITNEON = :MITNEON, ISTSM = '0', VEREINSNUMMER = :VEREINSNUMMER, "
                   "VERANSTALTER = :VERANSTALTER, ANSPRECHPARTNER = :ANSPRECHPARTNER, ADRESSE = :ADRESSE, "
                   "VNR = :VNR, VERANSTORT = :VERANSTORT, DATUMVON = :DATUMVON, DATUMBIS = :DATUMBIS, "
                   "DATUMTEXT = :DATUMTEXT, JAHR = :JAHR");

// Three values are the same for each imported competition: 3 for RICHTERANZAHL and 0 for
// STREICHUNG_ID and PRUEFUNGSTYP_ID. Of the lettered judge columns only PFERDERICHTERA and
// ARTISTICRICHTERC depend on the sheet; the others are stored as '0'.
const QString SqlPruefung = QStringLiteral(
    "insert into PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, VERANSTALTER, "
    "TITEL, "
    "DATUM, RICHTERANZAHL, STREICHUNG_ID, PRUEFUNGSTYP_ID, NENNGELD, ISTLPO, PFERDERICHTER, PFERDERICHTERA, "
    "PFERDERICHTERB, PFERDERICHTERC, PFERDERICHTERD, PFERDERICHTERE, PFERDERICHTERF, ARTISTICRICHTER, "
    "ARTISTICRICHTERA, ARTISTICRICHTERB, ARTISTICRICHTERC, ARTISTICRICHTERD, ARTISTICRICHTERE, "
    "ARTISTICRICHTERF, "
    "LKABGABE, LKABGABE_INKL, NENNGELD_BEI_NENNUNG) "
    "values (:ID, :NUMMER, :DURCHGANG, :PRUEFUNGSART_ID, :BEWERTUNGSBOGEN_ID, :VERANSTALTER, :TITEL, :DATUM, "
    "3, "
    "0, 0, :NENNGELD, :ISTLPO, :PFERDERICHTER, :PFERDERICHTERA, '0', '0', '0', '0', '0', :ARTISTICRICHTER, "
    "'0', "
    "'0', :ARTISTICRICHTERC, '0', '0', '0', :LKABGABE, :LKABGABE_INKL, :NENNGELD_BEI_NENNUNG)");

// Moves a generator to a value the program parsed itself; the value is bound, never written into
// the statement.
const QString SqlGeneratorPruefung = QStringLiteral(
    "select gen_id(GEN_PRUEFUNGID, cast(:WERT as bigint) - gen_id(GEN_PRUEFUNGID, 0)) from RDB$DATABASE");

// Copies the three ST_ZEIT values of the chosen sheet into each competition. It needs
// BEWERTUNGSBOGEN_ID to be filled, so it runs after the inserts; a competition whose sheet is not
// found gets null in all three.
const QString SqlStartZeiten = QStringLiteral(
    "update PRUEFUNGEN p set "
    "ST_ZEIT1 = (select b.ST_ZEIT1 from BEWERTUNGSBOEGEN b where b.ID = p.BEWERTUNGSBOGEN_ID), "
    "ST_ZEIT2 = (select b.ST_ZEIT2 from BEWERTUNGSBOEGEN b where b.ID = p.BEWERTUNGSBOGEN_ID), "
    "ST_ZEIT3 = (select b.ST_ZEIT3 from BEWERTUNGSBOEGEN b where b.ID = p.BEWERTUNGSBOGEN_ID)");

// Overwrites the horse with this ID or adds it. B1 to B6 fill the BETRIEBS columns and H1 to H9
// the HALTER columns in the order listed, so that order must agree with the arrays betrieb and
// halter of NeonHorse. With BEHALTEN = 1 an existing head number wins over :KOPFNUMMER; a horse
// that has none, or is new, takes :KOPFNUMMER.
const QString SqlPferd = QStringLiteral(
    "update or insert into PFERDE (ID, NAME, VEREIN, BESITZER, AGE, GESCHL, FARBE, KOPFNUMMER, FN_NUMMER, "
    "FEI_NR, "
    "CHIP_NR1, CHIP_NR2, LANDESVERBAND, ERSATZ, BETRIEBSNAME, BETRIEBSNR, BETRIEBSSTRASSE, BETRIEBSHAUSNR, "
    "BETRIEBSPLZ, BETRIEBSORT, HALTERNAME, HALTERVORNAME, HALTERSTRASSE, HALTERHAUSNR, HALTERPLZ, HALTERORT, "
    "HALTERTELEFON, HALTERMOBIL, HALTEREMAIL, HALTERPERSONENNR, NENNERPERSONENNR, NENNERNAME, NENNERVORNAME) "
    "values (:ID, :NAME, :VEREIN, :BESITZER, :AGE, :GESCHL, :FARBE, "
    // Late entries keep the head numbers the office has issued.
    "coalesce((select p.KOPFNUMMER from PFERDE p where p.ID = :ID and :BEHALTEN = 1), :KOPFNUMMER), "
    ":FN_NUMMER, :FEI_NR, :CHIP_NR1, :CHIP_NR2, :LANDESVERBAND, coalesce(:ERSATZ, '0'), :B1, :B2, :B3, :B4, "
    ":B5, "
    ":B6, :H1, :H2, :H3, :H4, :H5, :H6, :H7, :H8, :H9, :HALTERPERSONENNR, :NENNERPERSONENNR, :NENNERNAME, "
    ":NENNERVORNAME) matching (ID)");

// :ID is bound to two columns: here a lunger's key and FN_NUMMER are the same number.
const QString SqlLongenfuehrer =
    QStringLiteral("update or insert into LONGENFUEHRER (ID, FN_NUMMER, NAME, VEREIN, ERSATZ) "
                   "values (:ID, :ID, :NAME, :VEREIN, coalesce(:ERSATZ, '0')) matching (ID)");

// ZUZAHLEN starts at 0; SqlZuZahlen replaces it with the sum of the fee rows once these are filled
// in.
const QString SqlDaten = QStringLiteral("insert into DATEN (ID, ART_ID, VEREIN, VEREIN2, GRUPPE, NAME, "
                                        "VORNAME, NAME2, VORNAME2, GEBJAHR, GESCHLECHT, "
                                        "STARTNR, LK, ZUZAHLEN, GEZAHLT, FN_NUMMER, FN_NUMMER2, BEMERKUNG, "
                                        "ANSPRECHPARTNER, HANDY, TELEFON, EMAIL, "
                                        "LANDESVERBAND, FN_NUMMER_AP) "
                                        "values (:ID, :ART_ID, :VEREIN, :VEREIN2, :GRUPPE, :NAME, :VORNAME, "
                                        ":NAME2, :VORNAME2, :GEBJAHR, :GESCHLECHT, "
                                        ":STARTNR, :LK, 0, :GEZAHLT, :FN_NUMMER, :FN_NUMMER2, :BEMERKUNG, "
                                        ":ANSPRECHPARTNER, :HANDY, :TELEFON, :EMAIL, "
                                        ":LANDESVERBAND, :FN_NUMMER_AP)");

const QString SqlGetStartnr = QStringLiteral("select STARTNR from GETSTARTNR(2, '1', null)");
// A pair is found among the pairs only: a group or vaulter may carry the same numbers.
const QString SqlGetDoppelID =
    QStringLiteral("select ID from daten where FN_NUMMER = :PNR1 and FN_NUMMER2 = :PNR2 and ART_ID = 3");
const QString SqlEnablePruefung =
    QStringLiteral("execute procedure ENABLEPRUEFUNG(:IDATENID, :IPRUEFUNGID, :IMITNENNGELD)");
// Tells whether the sheet of a competition lets the number of vaulters vary, and its default
// number. entries() reads the two columns by position.
const QString SqlSheetVoltis = QStringLiteral(
    "SELECT b.anz_volti_variabel, b.default_voltis FROM bewertungsboegen b JOIN pruefungen p ON "
    "b.ID = p.bewertungsbogen_id WHERE p.id = :ID");
// Changes an existing fee row and never adds one. When the row is missing nothing is changed,
// which fees() detects by the count of affected rows.
const QString SqlNenngeld = QStringLiteral("update nenngeld set Anzahl = :ANZAHL, ZuZahlen = :ZUZAHLEN "
                                           "where Daten_ID = :DATEN_ID and Kassen_ID = :KASSEN_ID");
// The where clause leaves out participants without fee rows; for them the sum would be null and
// would replace the 0 stored at insert.
const QString SqlZuZahlen = QStringLiteral(
    "update DATEN d set d.ZUZAHLEN = (select sum(n.ZUZAHLEN) from NENNGELD n where n.DATEN_ID = d.ID) "
    "where exists (select 1 from NENNGELD n where n.DATEN_ID = d.ID)");

// Builds the update of one entry row. Each pass replaces every %1 by the same number, so i = 2
// adds "N2 = :N2, V2 = :V2, J2 = :J2". The caller must bind exactly the parameters that its two
// flags bring in, and entries() tests the same conditions when it binds them.
QString noteUpdateSql(bool group, bool withMemberNumbers)
{
    QString sql = QStringLiteral("update NOTEN set LONGENFUEHRER_ID = :LF, PFERDE_ID = :PFERD");
    if (group) {
        sql += QStringLiteral(", VOLTIS = :VOLTIS");
        for (int i = 1; i <= 12; ++i) {
            sql += QStringLiteral(", N%1 = :N%1, V%1 = :V%1, J%1 = :J%1").arg(i);
            if (withMemberNumbers)
                sql += QStringLiteral(", FN_NUMMER%1 = :F%1").arg(i);
        }
    }
    return sql + QStringLiteral(" where DATEN_ID = :DATEN_ID and PRUEFUNG_ID = :PRUEFUNG_ID");
}

// Indexed by the kind minus one, so the order must follow NeonGruppe, NeonEinzel, NeonDoppel. The
// names appear in the failure list.
const QString KindName[3] = {QStringLiteral("Gruppe"), QStringLiteral("Einzelvoltigierer"),
                             QStringLiteral("Doppel")};

} // namespace

// %1 is the organiser and %2 the date text, both as stored in CONF, so the user sees which
// tournament would receive the late entries.
const QString NeonImport::FrageNachnennungen =
    QStringLiteral("Es sind bereits Daten vorhanden (%1 /||%2), d.h. es werden nur zusätzliche||Daten "
                   "eingelesen.||||Wenn Sie "
                   "eine vollständige NeOn-Schnittstellendatei||einlesen möchten, legen Sie bitte vor dem "
                   "Einlesen||zunächst ein "
                   "neues Turnier an. Wählen Sie in diesem||Fall bitte Nein.||||Möchten Sie fortfahren?");
const QString NeonImport::WarnungNichtNeon = QStringLiteral(
    "Es sind bereits Daten vorhanden, die aber nicht über eine||NeOn-Schnittstellendatei eingelesen wurden. "
    "Nachnennungen||können nur über NeOn eingelesen werden, wenn auch die||ursprünglichen Daten über NeOn "
    "eingelesen wurden.||||Wenn Sie eine vollständige NeOn-Schnittstellendatei||einlesen möchten, legen Sie "
    "bitte "
    "vor dem Einlesen||zunächst ein neues Turnier an.");
// %1 is the path of the file and %2 the limit in whole megabytes.
const QString NeonImport::ZuGross =
    QStringLiteral("Die Datei „%1“ ist zu groß für eine NeOn-Schnittstellendatei (mehr als %2 MB) und "
                   "wurde nicht eingelesen.");
const QString NeonImport::WarnungVersion1 =
    QStringLiteral("Mit dieser NeOn-Datei können leider keine Nachnennungen||erfasst werden. Bitte legen Sie "
                   "zunächst ein neues Turnier||an und laden Sie die Datei anschließend erneut.");
const QString NeonImport::WarnungAnderesTurnier = QStringLiteral(
    "Diese NeOn-Datei gehört zu einem anderen Turnier und||kann daher nicht eingelesen werden. "
    "Bitte legen Sie||zunächst ein neues Turnier an und laden Sie die Datei||anschließend erneut.");
const QString NeonImport::InfoPruefungen = QStringLiteral(
    "---- ACHTUNG - WICHTIG ----||Als nächstes wird das Fenster der Prüfungen geöffnet.||Bitte wählen Sie "
    "für "
    "jede Prüfung den richtigen||Bewertungsbogen aus. Die anderen Angaben können||Sie später noch "
    "überprüfen.||||Es ist wichtig, dass Sie für alle Prüfungen den||richtigen Bewertungsbogen auswählen, da "
    "nur "
    "dann||im nächsten Schritt die Teilnehmer richig einge-||lesen werden können.||||Bitte schließen Sie das "
    "Fenster erst, wenn Sie||alle Prüfungen bearbeitet haben.||Wenn Sie die Bewertungsbögen nicht richig "
    "zuordnen,||wird NUVIK nicht richtig funktionieren!");
const QString NeonImport::InfoNachnennungen =
    QStringLiteral("Die Nachnennungen wurden erfolgreich importiert.");
const QString NeonImport::InfoVollstaendig = QStringLiteral(
    "Die NeOn-Daten wurden erfolgreich importiert.||||Sie sollten jetzt bei den Prüfungen noch die "
    "restlichen||Angaben (z.B. Anzahl und Namen der Richter) vervollständigen,||sofern Sie dies bei der "
    "Auswahl "
    "der Bewertungsbögen nicht||gleich mit durchgeführt haben.");

NeonImport::NeonImport(Transaction& exec, NeonImportHost& host, Options options)
    : m_tr(exec), m_host(host), m_options(std::move(options))
{
}

// Derives the kind of competition and a first guess at its scoring sheet from words in the title.
// The user can correct the sheet in the competitions window before participants are read. The
// first matching word decides, so the order of the tests matters: a title with both "Einzel" and
// "Doppel" counts as a single competition, and "Junior" is tested before the class words.
NeonImport::SheetChoice NeonImport::sheetFor(const QString& titel, bool istLpo)
{
    // The words are converted from UTF-8 because "Kür" is not plain ASCII. The match is
    // case-sensitive, so "einzel" in lower case is not found.
    auto has = [&](const char* word) { return titel.contains(QString::fromUtf8(word), Qt::CaseSensitive); };
    SheetChoice c;
    if (has("Einzel")) {
        c.art = 2;
        // Competitions that are not LPO get one fixed sheet per kind, whatever else the title
        // says. For LPO "Einzel Kl.L" gives 358, and a title with none of the words gives 351.
        c.sheet = !istLpo ? 4 : has("Junior") ? 350 : has("21") ? 357 : has("Kl.L") ? 358 : 351;
    }
    else if (has("Doppel") || has("Deux")) {
        c.art = 3;
        c.sheet = !istLpo ? 6 : has("Junior") ? 347 : 348;
    }
    else {
        // Titles that name neither singles nor pairs are taken as groups.
        c.art = 1;
        c.sheet = !istLpo         ? 3
                  : has("Junior") ? 356
                  : has("Kl.M")   ? 353
                  : has("Kl.L")   ? 354
                  : has("Kl.A")   ? 360
                  : has("Kl.E")   ? 361
                                  : 352;
    }
    // Sheets from 350 on have their "Kür" counterpart 100 lower: 354 becomes 254. The pair sheets
    // 347 and 348 and the small numbers outside LPO lie below the limit and stay as they are.
    if (c.sheet > 349 && has("Kür"))
        c.sheet -= 100;
    // Both flags follow from the final sheet number, so they must be set after the shift. Sheet
    // 354 gets a horse judge alone, 254 and 348 get a horse judge and an artistic judge, and 3, 4
    // and 6 get neither.
    c.pferderichter = c.sheet > 249;
    c.artisticrichter = c.sheet >= 250 && c.sheet <= 349;
    return c;
}

// Translates the class code of the file into the text stored in DATEN.LK. Codes that are not
// numbers, or lie outside the known range, are passed on unchanged instead of being refused.
QString NeonImport::leistungsklasse(int art, int version, const QString& lk)
{
    if (art == NeonGruppe && version >= 2) {
        // The position in the list is the code of the file: "0" gives JUNIOR, "3" gives M** and
        // "7" gives E. The range check below must be kept in step with the length of the list.
        static const char* const codes[] = {"JUNIOR", "S**", "S*", "M**", "M*", "L", "A", "E"};
        bool ok = false;
        const int code = lk.toInt(&ok);
        return ok && code >= 0 && code <= 7 ? QString::fromLatin1(codes[code]) : lk;
    }
    if (art == NeonEinzel) {
        // Tested before the version, so this text is replaced in files of any version.
        if (lk == QLatin1String("SP/VO"))
            return QStringLiteral("NC");
        if (version >= 2) {
            bool ok = false;
            const int code = lk.toInt(&ok);
            if (ok && code >= 1 && code <= 3)
                return QString::fromLatin1(code == 1 ? "S" : code == 2 ? "M" : "L");
        }
        return lk;
    }
    // Pairs have no class; the empty result is stored as null by text().
    if (art == NeonDoppel)
        return {};
    return lk;
}

// Returns the stored state of the tournament. Without a row in CONF all texts stay empty, and an
// empty mitNeon counts neither as '2' nor as '0' in miNEONClick().
NeonImport::Conf NeonImport::readConf()
{
    Statement q(m_tr, SqlConf);
    q.execute();
    Conf c;
    if (q.next()) {
        c.mitNeon = q.field(0).toString();
        c.veranstalter = q.field(1).toString();
        c.datumText = q.field(2).toString();
        c.vnr = q.field(3).toString();
    }
    q.close();
    return c;
}

// Notes a row that was not taken over, or was cut, and lets the import go on. The list feeds both
// failureReport() and writeLog().
void NeonImport::fail(int line, const QString& what, const QString& text)
{
    m_failures << Failure{line, what, text};
}

// Builds the part of the closing message that lists the failed rows, or nothing when there are
// none. At most 15 rows are shown so the box stays readable; writeLog() lists them all.
QString NeonImport::failureReport() const
{
    if (m_failures.isEmpty())
        return {};
    constexpr int shown = 15;
    QString s =
        QStringLiteral("||||%1 Zeile(n) der Datei konnten nicht übernommen werden:").arg(m_failures.size());
    for (int i = 0; i < std::min<int>(shown, m_failures.size()); ++i) {
        const Failure& f = m_failures.at(i);
        // The two texts go into one arg() call so that a "%3" inside the first is not taken as a
        // placeholder for the second. Of a database message with several lines, just the first is
        // shown.
        s += QStringLiteral("||Zeile %1 (%2): %3")
                 .arg(f.line)
                 .arg(f.what, f.text.section(QLatin1Char('\n'), 0, 0));
    }
    if (m_failures.size() > shown)
        s += QStringLiteral("||...");
    if (!m_options.logFolder.isEmpty())
        s += QStringLiteral("||||Die vollständige Liste steht in „%1“.")
                 .arg(m_options.logFolder + LogFileName);
    return s;
}

const QString NeonImport::LogFileName = QStringLiteral("NeOn-Import.txt");

// Writes the outcome and the full failure list, after a successful run and after an aborted one.
// Without a log folder it does nothing.
void NeonImport::writeLog(const QString& path, bool ok, const QString& error) const
{
    if (m_options.logFolder.isEmpty())
        return;
    // The folder and the file name are joined as they are, so logFolder must end with a separator.
    // QSaveFile replaces the previous log at commit(), so a write that fails halfway leaves the
    // old one in place.
    QSaveFile f(m_options.logFolder + LogFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return; // the message box still lists the rows; the log is a copy for the office
    QString s = QStringLiteral("NeOn-Import %1\nDatei: %2\nErgebnis: %3\n")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")), path,
                         ok ? QStringLiteral("eingelesen") : QStringLiteral("abgebrochen: ") + error);
    s += QStringLiteral("Nicht übernommene Zeilen: %1\n").arg(m_failures.size());
    // Line breaks inside a database message become blanks, so each failed row takes one line of
    // the log.
    for (const Failure& r : m_failures)
        s += QStringLiteral("Zeile %1 (%2): %3\n")
                 .arg(r.line)
                 .arg(r.what, QString(r.text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    f.write(s.toUtf8());
    f.commit();
}

// Runs the whole import, from the choice of the mode to the closing message. Up to the start of
// the writing each problem simply returns with a message; from there on errors arrive in the one
// catch block, which rolls back. busy(true) has to be matched by busy(false) on every way out, and
// before each message box.
void NeonImport::miNEONClick()
{
    // The object can run more than one import, so failures of an earlier file must not show up
    // again.
    m_failures.clear();
    // 1. Mode.
    Mode mode = Mode::Full;
    const Conf conf = readConf();
    // The import has only read from CONF so far; ending the transaction here keeps it from staying
    // open while the dialogs wait for the user.
    m_tr.rollback();
    // '2' means that organiser and competitions are committed but participants are not. This has
    // to be tested first: data exist in that state too, and the resumed import would otherwise be
    // taken for late entries.
    if (conf.mitNeon == QLatin1String("2")) {
        mode = Mode::SecondPhase;
    }
    else if (!m_host.DatenSindNeu() || !m_host.AktuelleDatei().isEmpty()) {
        // With data present, '0' marks a tournament that was not filled from NeOn and is refused.
        // Other values lead to the question, and a yes makes the file a late entry file.
        if (conf.mitNeon != QLatin1String("0")) {
            if (!m_host.warningQuestion(FrageNachnennungen.arg(conf.veranstalter, conf.datumText)))
                return;
            mode = Mode::LateEntries;
        }
        else {
            m_host.warning(WarnungNichtNeon);
            return;
        }
    }

    // 2. The file, read and checked whole before anything is written.
    const QString path = m_host.chooseFile();
    if (path.isEmpty())
        return;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        m_host.error(
            QStringLiteral("Die Datei „%1“ kann nicht gelesen werden:||%2").arg(path, in.errorString()));
        return;
    }
    // An entry file of even a large event is well under a megabyte; far more is no entry file, and
    // reading it whole could take the memory of the whole computer. A device or pipe tells no
    // size, so what is read is bounded as well.
    QByteArray bytes;
    // One byte more than the limit is asked for: a file of exactly MaxFileBytes passes, while a
    // longer one shows itself by that extra byte. If the size is already known to be too large,
    // nothing is read and the first half of the next test reports it.
    if (in.size() <= NeonReader::MaxFileBytes)
        bytes = in.read(NeonReader::MaxFileBytes + 1);
    if (in.size() > NeonReader::MaxFileBytes || bytes.size() > NeonReader::MaxFileBytes) {
        m_host.error(ZuGross.arg(path).arg(NeonReader::MaxFileBytes / (1024 * 1024)));
        return;
    }
    in.close();
    // The records of a large file are many small pieces of memory; they go back to the system
    // when the import ends (declared first, so it runs after the file's records are freed).
    const HeapReturn heapReturn;
    NeonFile file;
    m_host.busy(true);
    try {
        // exchange() leaves bytes empty, so the raw text is not kept next to the parsed records
        // during the long database work.
        file = NeonReader::read(std::exchange(bytes, {}));
    }
    catch (const NeonFormatError& e) {
        m_host.busy(false);
        m_host.error(QStringLiteral("Die Datei ist keine gültige NeOn-Schnittstellendatei und wurde nicht "
                                    "eingelesen.||||") +
                     e.message());
        return;
    }
    // Lines cut at the maximum length are still imported with what was read; they are put on the
    // failure list so that the user can check them.
    for (const NeonCutLine& c : file.cutLines)
        fail(c.line, QStringLiteral("Zeile zu lang"),
             QStringLiteral("%1 Zeichen, nur die ersten %2 wurden gelesen")
                 .arg(c.length)
                 .arg(NeonReader::MaxLineLength));

    // 4. Organiser: late entries must come from the same event.
    if (mode != Mode::Full) {
        // A version 1 file cannot bring late entries, but it may still complete a first phase that
        // was made from a version 1 file.
        if (file.version < 2 && mode == Mode::LateEntries) {
            m_host.busy(false);
            m_host.warning(WarnungVersion1);
            return;
        }
        // Applies to a resumed second phase as well: its participants and entries refer to the
        // competitions already stored, so the event number must be the same.
        if (file.organiser.vnr != conf.vnr) {
            m_host.busy(false);
            m_host.warning(WarnungAnderesTurnier);
            return;
        }
    }

    // Decides what the error message says. When the second phase is resumed, organiser and
    // competitions were already committed by an earlier run, so it starts as true.
    bool firstPhaseDone = mode != Mode::Full;
    try {
        if (mode == Mode::Full) {
            m_host.newTournament();
            writeOrganiser(file);
            writeCompetitions(file, mode);
            // Ends the first phase. The competitions become visible to other transactions before
            // the user edits them, and a later failure rolls back the participants alone, leaving
            // MITNEON at '2' for another attempt.
            m_tr.commit();
            firstPhaseDone = true;
            m_host.setDatenSindNeu(false);
            m_host.busy(false);
            m_host.information(InfoPruefungen);
            // The second phase starts as soon as this returns, so the sheets have to be chosen and
            // saved by then. entries() reads from the sheet whether the number of vaulters in a
            // group is fixed.
            m_host.editCompetitions();
            m_host.busy(true);
        }
        // Everything from horses to fees lies in one transaction: after an error that ends the
        // phase, none of its rows remain.
        secondPhase(file, mode);
        m_tr.commit();
    }
    catch (const std::exception& e) {
        const QString text = errorText(e);
        try {
            m_tr.rollback();
        }
        catch (const std::exception&) {
            // the connection is gone; the server has dropped the transaction with it
        }
        m_host.busy(false);
        writeLog(path, false, text);
        QString message = text;
        // Late entries also start with firstPhaseDone set, but they have stored nothing when they
        // fail, hence the second condition.
        if (firstPhaseDone && mode != Mode::LateEntries)
            message += QStringLiteral("||||Veranstalter und Prüfungen sind gespeichert. Lesen Sie die Datei "
                                      "erneut ein,||um die Teilnehmer und Nennungen zu übernehmen.");
        else
            message += QStringLiteral("||||Es wurde nichts eingelesen.");
        m_host.error(message);
        return;
    }
    m_host.afterImport(ImportJobs);
    m_host.setDatenSindNeu(false);
    m_host.busy(false);
    writeLog(path, true, {});
    const QString done = mode == Mode::LateEntries ? InfoNachnennungen : InfoVollstaendig;
    // Failed rows do not undo the import. The good rows are committed by now, and the warning
    // lists the rows that were left out or cut.
    if (m_failures.isEmpty())
        m_host.information(done);
    else
        m_host.warning(done + failureReport());
}

// Fills the one row of CONF from the file and sets MITNEON to '2'. This becomes valid together
// with the competitions, because miNEONClick() commits after both.
void NeonImport::writeOrganiser(const NeonFile& file)
{
    const NeonOrganiser& o = file.organiser;
    Statement u(m_tr, SqlOrganiser);
    u.param(QStringLiteral("MITNEON")) = QStringLiteral("2");
    u.param(QStringLiteral("VEREINSNUMMER")) = text(o.vereinsnummer);
    u.param(QStringLiteral("VERANSTALTER")) = text(o.veranstalter);
    u.param(QStringLiteral("ANSPRECHPARTNER")) = text(o.ansprechpartner);
    u.param(QStringLiteral("ADRESSE")) = text(o.adresse);
    u.param(QStringLiteral("VNR")) = text(o.vnr);
    u.param(QStringLiteral("VERANSTORT")) = text(o.veranstort);
    u.param(QStringLiteral("DATUMVON")) = Value(o.datumVon);
    u.param(QStringLiteral("DATUMBIS")) = Value(o.datumBis);
    // As the organiser dialog builds it, with the day written without a leading zero.
    const QString datumText = EventDateText(o.datumVon, o.datumBis, DayDigits::Plain);
    // The date text and the year depend on each other: when no date text can be built both are
    // stored as null, and otherwise the year is that of the first day.
    u.param(QStringLiteral("DATUMTEXT")) = text(datumText);
    u.param(QStringLiteral("JAHR")) =
        datumText.isEmpty() ? Value() : Value(QString::number(o.datumVon.year()));
    try {
        u.execute();
    }
    catch (const FbError& e) {
        // Without the organiser the rest has no meaning, so the error is not collected but ends
        // the import, with the line of the file added to the text.
        throw ImportStop(
            QStringLiteral("Zeile %1 (Veranstalter): %2").arg(o.line).arg(e.message()).toStdString());
    }
    m_host.showEvent(o.veranstalter, datumText);
}

// Inserts the competitions with the keys the file gives them, since entries refer to these keys.
// The sheet proposed by sheetFor() goes in with them. One refused competition stops the import, as
// its entries would have nothing to refer to.
void NeonImport::writeCompetitions(const NeonFile& file, Mode)
{
    Statement ins(m_tr, SqlPruefung);
    int highestKey = 0;
    for (const NeonCompetition& c : file.competitions) {
        const SheetChoice s = sheetFor(c.titel, c.istLpo());
        ins.param(QStringLiteral("ID")) = std::int32_t(c.id);
        ins.param(QStringLiteral("NUMMER")) = opt(c.nummer);
        ins.param(QStringLiteral("DURCHGANG")) = opt(c.durchgang);
        ins.param(QStringLiteral("PRUEFUNGSART_ID")) = std::int32_t(s.art);
        ins.param(QStringLiteral("BEWERTUNGSBOGEN_ID")) = std::int32_t(s.sheet);
        ins.param(QStringLiteral("VERANSTALTER")) = text(file.organiser.veranstalter);
        ins.param(QStringLiteral("TITEL")) = text(c.titel);
        ins.param(QStringLiteral("DATUM")) = Value(c.datum);
        ins.param(QStringLiteral("NENNGELD")) = opt(c.nenngeld);
        ins.param(QStringLiteral("ISTLPO")) = c.istLpo() ? QStringLiteral("1") : QStringLiteral("0");
        ins.param(QStringLiteral("PFERDERICHTER")) = std::int32_t(s.pferderichter ? 1 : 0);
        ins.param(QStringLiteral("PFERDERICHTERA")) =
            s.pferderichter ? QStringLiteral("1") : QStringLiteral("0");
        ins.param(QStringLiteral("ARTISTICRICHTER")) = std::int32_t(s.artisticrichter ? 1 : 0);
        ins.param(QStringLiteral("ARTISTICRICHTERC")) =
            s.artisticrichter ? QStringLiteral("1") : QStringLiteral("0");
        ins.param(QStringLiteral("LKABGABE")) = opt(c.lkabgabe);
        ins.param(QStringLiteral("LKABGABE_INKL")) = text(c.lkabgabeInkl);
        ins.param(QStringLiteral("NENNGELD_BEI_NENNUNG")) = text(c.nenngeldBeiNennung);
        try {
            ins.execute();
        }
        catch (const FbError& e) {
            throw ImportStop(QStringLiteral("Zeile %1 (Prüfung %2): %3")
                                 .arg(c.line)
                                 .arg(c.id)
                                 .arg(e.message())
                                 .toStdString());
        }
        // The keys come from the file and not from the generator, so the highest one is remembered
        // for moving the generator afterwards.
        highestKey = std::max(highestKey, c.id);
    }
    // The statement steps the generator by the difference between the wanted and the current
    // value: at 5, with 12 as the highest key, the step is 12 - 5 = 7.
    Statement gen(m_tr, SqlGeneratorPruefung);
    gen.param(QStringLiteral("WERT")) = std::int64_t(highestKey);
    gen.execute();
    gen.close();
    m_tr.executeImmediate(SqlStartZeiten);
}

// Imports everything below the competitions, in an order the steps depend on: horses, lungers and
// fee items before the entries and fees that refer to them, head numbers last. The caller commits.
void NeonImport::secondPhase(const NeonFile& file, Mode mode)
{
    // Also true when the second phase is resumed, so a full import and its continuation clear and
    // fill the same tables.
    const bool full = mode != Mode::LateEntries;
    m_total = 0;
    // The progress counts participants, entries and fees of the three kinds. Horses, lungers and
    // fee items are not part of the total.
    for (int i = 0; i < 3; ++i)
        m_total += int(file.participants[i].size() + file.entries[i].size() + file.fees[i].size());
    m_done = 0;
    m_host.progress(0, m_total);
    if (full) {
        // Horses and lungers are rebuilt from the file, so old rows go first and both generators
        // start again from 0. Late entries must keep these rows, because existing entries refer to
        // them.
        m_tr.executeImmediate(QStringLiteral("delete from pferde"));
        m_tr.executeImmediate(QStringLiteral("delete from longenfuehrer"));
        m_tr.executeImmediate(QStringLiteral("SET GENERATOR GEN_PFERDEID TO 0"));
        m_tr.executeImmediate(QStringLiteral("SET GENERATOR GEN_LONGENFUEHRERID TO 0"));
    }
    // Version 1 has no such lists to import; there entries() creates horses and lungers from the
    // names in each entry. Late entries skip the fee items and use those the full import has
    // stored.
    if (file.version >= 2) {
        horsesAndLungers(file, mode);
        if (full)
            feeItems(file);
    }
    participants(file, mode);
    // Has to follow participants(), which for version 1 is where the horses are created.
    headNumbers(mode);
    // Belongs to the same transaction as the participants: either both become valid or MITNEON
    // stays at '2' and the phase can be repeated.
    if (full)
        m_tr.executeImmediate(QStringLiteral("update CONF set MITNEON = '1'"));
}

// Stores the horse and lunger lists of the file under the keys given there; version 2 entries name
// them by these keys. A refused row is noted, and the next one is tried.
void NeonImport::horsesAndLungers(const NeonFile& file, Mode mode)
{
    Statement p(m_tr, SqlPferd);
    // Bound once for all horses; the loop relies on the value staying set from one execute to the
    // next.
    p.param(QStringLiteral("BEHALTEN")) = std::int32_t(mode == Mode::LateEntries ? 1 : 0);
    for (const NeonHorse& h : file.horses) {
        p.param(QStringLiteral("ID")) = std::int32_t(h.id);
        p.param(QStringLiteral("NAME")) = text(h.name);
        p.param(QStringLiteral("VEREIN")) = text(h.verein);
        p.param(QStringLiteral("BESITZER")) = text(h.besitzer);
        p.param(QStringLiteral("AGE")) = opt(h.age);
        p.param(QStringLiteral("GESCHL")) = text(h.geschl);
        p.param(QStringLiteral("FARBE")) = text(h.farbe);
        // A new horse of late entries gets its number after the office's horses.
        p.param(QStringLiteral("KOPFNUMMER")) = mode == Mode::LateEntries ? Value() : opt(h.kopfnummer);
        p.param(QStringLiteral("FN_NUMMER")) = text(h.fnNummer);
        p.param(QStringLiteral("FEI_NR")) = text(h.feiNr);
        p.param(QStringLiteral("CHIP_NR1")) = text(h.chipNr1);
        p.param(QStringLiteral("CHIP_NR2")) = text(h.chipNr2);
        p.param(QStringLiteral("LANDESVERBAND")) = text(h.landesverband);
        p.param(QStringLiteral("ERSATZ")) = text(h.ersatz);
        // Array position i goes to parameter i + 1: betrieb[0] is B1, the BETRIEBSNAME, and
        // halter[8] is H9, the HALTEREMAIL.
        for (int i = 0; i < 6; ++i)
            p.param(QStringLiteral("B%1").arg(i + 1)) = text(h.betrieb[i]);
        for (int i = 0; i < 9; ++i)
            p.param(QStringLiteral("H%1").arg(i + 1)) = text(h.halter[i]);
        p.param(QStringLiteral("HALTERPERSONENNR")) = opt(h.halterPersonenNr);
        p.param(QStringLiteral("NENNERPERSONENNR")) = opt(h.nennerPersonenNr);
        p.param(QStringLiteral("NENNERNAME")) = text(h.nennerName);
        p.param(QStringLiteral("NENNERVORNAME")) = text(h.nennerVorname);
        try {
            p.execute();
        }
        catch (const FbError& e) {
            fail(h.line, QStringLiteral("Pferd %1").arg(h.name), e.message());
        }
    }
    Statement l(m_tr, SqlLongenfuehrer);
    for (const NeonLunger& g : file.lungers) {
        l.param(QStringLiteral("ID")) = g.id;
        l.param(QStringLiteral("NAME")) = text(g.name);
        l.param(QStringLiteral("VEREIN")) = text(g.verein);
        l.param(QStringLiteral("ERSATZ")) = text(g.ersatz);
        try {
            l.execute();
        }
        catch (const FbError& e) {
            fail(g.line, QStringLiteral("Longenführer %1").arg(g.name), e.message());
        }
    }
}

// Rebuilds the price list in KASSE for a full import. fees() finds its items by the FNID stored
// here, so this must run before participants().
void NeonImport::feeItems(const NeonFile& file)
{
    NeonAmount highest{0, 0};
    // Takes the highest levy of the competitions, or 0 when none has one. The values are compared
    // as numbers since the decimals may differ: 25 units with 1 decimal (2.5) are more than 225
    // units with 2 (2.25).
    for (const NeonCompetition& c : file.competitions)
        if (c.lkabgabe && c.lkabgabe->toDouble() > highest.toDouble())
            highest = *c.lkabgabe;
    // Rows up to ID 2 stay, among them row 0, which receives the levy just below. The generator is
    // set to 2 so that numbering goes on after them.
    m_tr.executeImmediate(QStringLiteral("delete from kasse where id > 2"));
    m_tr.executeImmediate(QStringLiteral("SET GENERATOR GEN_KASSEID TO 2"));
    Statement levy(m_tr, QStringLiteral("update kasse set Betrag = :Betrag where id = 0"));
    levy.param(QStringLiteral("Betrag")) = Numeric{highest.units, -highest.decimals};
    levy.execute();
    Statement ins(m_tr, QStringLiteral("insert into KASSE (FNID, BEZEICHNUNG, BETRAG, SORTIERUNG) "
                                       "values (:FNID, :BEZEICHNUNG, :BETRAG, :SORTIERUNG)"));
    struct Fixed {
        const char* fnid;
        const char* text;
        std::int64_t cents;
        int sort;
    };
    // Fee items that are added whatever the file contains. The amounts are in cents and are stored
    // with the scale -2, so 52 becomes 0.52.
    static const Fixed fixed[] = {{"2", "NeOn - Turniersport-Förderbeitrag", 52, 3},
                                  {"3", "NeOn - Gebühr", 85, 3},
                                  {"4", "NeOn - Nachtragsgebühr (Teilnehmer)", 800, 4},
                                  {"5", "NeOn - Nachtragsgebühr (Pferd)", 800, 4},
                                  {"6", "NeOn - Nachtragsgebühr (Startplatz)", 800, 4}};
    for (const Fixed& f : fixed) {
        ins.param(QStringLiteral("FNID")) = QString::fromUtf8(f.fnid);
        ins.param(QStringLiteral("BEZEICHNUNG")) = QString::fromUtf8(f.text);
        ins.param(QStringLiteral("BETRAG")) = Numeric{f.cents, -2};
        ins.param(QStringLiteral("SORTIERUNG")) = std::int32_t(f.sort);
        ins.execute();
    }
    for (const NeonFeeItem& k : file.feeItems) {
        ins.param(QStringLiteral("FNID")) = text(k.fnid);
        ins.param(QStringLiteral("BEZEICHNUNG")) = text(k.bezeichnung);
        ins.param(QStringLiteral("BETRAG")) = opt(k.betrag);
        // Items of the file get a higher SORTIERUNG than the fixed ones, which have 3 or 4.
        ins.param(QStringLiteral("SORTIERUNG")) = std::int32_t(5);
        try {
            ins.execute();
        }
        catch (const FbError& e) {
            // Stops the import instead of noting the row: without this item, fees() would have to
            // refuse each fee that carries its code.
            throw ImportStop(QStringLiteral("Zeile %1 (Gebühr %2): %3")
                                 .arg(k.line)
                                 .arg(k.fnid, e.message())
                                 .toStdString());
        }
    }
}

// Works through groups, single vaulters and pairs in turn, finishing the participants of a kind
// before their entries and fees. The set placed links the steps: entries() and fees() accept a
// group or vaulter only when its key is in there, so a participant that failed takes no entries
// with it into the tournament.
void NeonImport::participants(const NeonFile& file, Mode mode)
{
    const bool v2 = file.version >= 2;
    Statement ins(m_tr, SqlDaten);
    Statement startnr(m_tr, SqlGetStartnr);
    // The participants already in the tournament: their kind by key, and the pairs by numbers.
    // From version 2 on a group or vaulter of the file is one of them only when its key is taken
    // by a participant of its own kind that carries that key as its federation number; a key
    // taken by anybody else is no place for the row.
    QHash<std::int64_t, int> kindOfKey;
    std::array<QSet<std::int64_t>, 3> placed; // per kind: the keys whose entries and fees may go in
    QSet<QPair<std::int64_t, std::int64_t>> pairs;
    {
        Statement q(m_tr, QStringLiteral("select ID, ART_ID, FN_NUMMER, FN_NUMMER2 from DATEN"));
        q.execute();
        while (q.next()) {
            const std::int64_t id = q.field(0).toInt64();
            const int art = q.field(1).toInt();
            kindOfKey.insert(id, art);
            // Version 2 uses the federation number as key. A row with ID 1234 and FN_NUMMER 1234
            // is recognised; one with ID 5 and FN_NUMMER 1234 is not, and a row of the file with
            // key 5 is then refused.
            const bool ownNumber = !q.field(2).isNull() && q.field(2).toInt64() == id;
            // The range check also protects the index into placed. Pairs are left out because
            // version 2 finds them by their two numbers.
            if (art >= NeonGruppe && art < NeonDoppel && (!v2 || ownNumber))
                placed[art - 1].insert(id);
            // Both numbers are needed, and their order counts: the pair 10, 20 is not the pair 20,
            // 10.
            if (art == NeonDoppel && !q.field(2).isNull() && !q.field(3).isNull())
                pairs.insert({q.field(2).toInt64(), q.field(3).toInt64()});
        }
    }
    for (int art = NeonGruppe; art <= NeonDoppel; ++art) {
        for (const NeonParticipant& p : file.participants[art - 1]) {
            m_host.progress(++m_done, m_total);
            const QString who = art == NeonGruppe ? p.gruppe : p.name + QStringLiteral(", ") + p.vorname;
            // kindOfKey grows with each inserted row, so a key that occurs twice in the file is
            // caught here as well and not just one already in the tournament.
            if (art != NeonDoppel && p.id && kindOfKey.contains(*p.id)) {
                // Late entries skip the participants already in the tournament; a key that
                // belongs to somebody else cannot take this row.
                if (mode == Mode::LateEntries && v2 && placed[art - 1].contains(*p.id))
                    continue;
                fail(
                    p.line, QStringLiteral("%1 %2").arg(KindName[art - 1], who),
                    QStringLiteral("Die Nummer %1 ist im Turnier schon an einen anderen Teilnehmer vergeben.")
                        .arg(*p.id));
                continue;
            }
            // A known pair is skipped without a message. Its entries are still taken over, since
            // entries() looks the pair up in the database.
            if (mode == Mode::LateEntries && v2 && art == NeonDoppel && p.fnNummer && p.fnNummer2 &&
                pairs.contains({*p.fnNummer, *p.fnNummer2}))
                continue;
            try {
                ins.param(QStringLiteral("ID")) = opt(p.id);
                ins.param(QStringLiteral("ART_ID")) = std::int32_t(art);
                ins.param(QStringLiteral("VEREIN")) = text(p.verein);
                ins.param(QStringLiteral("VEREIN2")) = text(p.verein2);
                ins.param(QStringLiteral("GRUPPE")) = text(p.gruppe);
                ins.param(QStringLiteral("NAME")) = text(p.name);
                ins.param(QStringLiteral("VORNAME")) = text(p.vorname);
                ins.param(QStringLiteral("NAME2")) = text(p.name2);
                ins.param(QStringLiteral("VORNAME2")) = text(p.vorname2);
                ins.param(QStringLiteral("GEBJAHR")) = text(p.gebjahr);
                QString sex = p.geschlecht;
                // Single vaulters are stored with H for the M of the file and D for its W. Other
                // values, and those of groups and pairs, are kept as they come.
                if (art == NeonEinzel)
                    sex = sex == QLatin1String("M")   ? QStringLiteral("H")
                          : sex == QLatin1String("W") ? QStringLiteral("D")
                                                      : sex;
                ins.param(QStringLiteral("GESCHLECHT")) = text(sex);
                ins.param(QStringLiteral("LK")) = text(leistungsklasse(art, file.version, p.lk));
                // For version 1 nothing counts as paid, so 0 is stored instead of null.
                ins.param(QStringLiteral("GEZAHLT")) = v2 ? opt(p.gezahlt) : Value(Numeric{0, 0});
                ins.param(QStringLiteral("FN_NUMMER")) = opt(p.fnNummer);
                ins.param(QStringLiteral("FN_NUMMER2")) = opt(p.fnNummer2);
                ins.param(QStringLiteral("BEMERKUNG")) =
                    p.bemerkung.isEmpty() ? Value() : Value::textBlob(p.bemerkung);
                ins.param(QStringLiteral("ANSPRECHPARTNER")) = text(p.ansprechpartner);
                ins.param(QStringLiteral("HANDY")) = text(p.handy);
                ins.param(QStringLiteral("TELEFON")) = text(p.telefon);
                ins.param(QStringLiteral("EMAIL")) = text(p.email);
                ins.param(QStringLiteral("LANDESVERBAND")) = text(p.landesverband);
                ins.param(QStringLiteral("FN_NUMMER_AP")) = opt(p.fnNummerAp);
                // Stays null for groups, and for everybody when the option for numbers per
                // participant is off.
                Value nr;
                if (art != NeonGruppe && m_options.startnummerProTeilnehmer) {
                    startnr.execute();
                    if (startnr.next())
                        nr = startnr.field(0);
                    // The statement is executed again for the next participant, so its result has
                    // to be closed first.
                    startnr.close();
                }
                ins.param(QStringLiteral("STARTNR")) = nr;
                ins.execute();
                // Reached only when the insert has worked. A refused participant is therefore
                // missing from placed, and its entries are reported instead of being attached to a
                // key that does not exist.
                if (p.id) {
                    kindOfKey.insert(*p.id, art);
                    placed[art - 1].insert(*p.id);
                }
            }
            catch (const FbError& e) {
                fail(p.line, QStringLiteral("%1 %2").arg(KindName[art - 1], who), e.message());
            }
        }
        entries(file, art, placed[art - 1]);
        if (v2)
            fees(file, art, placed[art - 1]);
    }
    // Runs once after the last kind, when the fee rows of groups, singles and pairs are all up to
    // date.
    Statement sum(m_tr, SqlZuZahlen);
    if (v2)
        sum.execute();
}

// Takes over the entries of one kind. For each row it finds the participant, calls ENABLEPRUEFUNG
// for the competition, settles lunger and horse and then updates the row in NOTEN. That order
// matters, because the last step only updates NOTEN and never inserts there. A failed row is
// reported and the next one follows.
void NeonImport::entries(const NeonFile& file, int art, const QSet<std::int64_t>& placed)
{
    const bool v2 = file.version >= 2;
    Statement enable(m_tr, SqlEnablePruefung);
    enable.param(QStringLiteral("IMITNENNGELD")) = std::int32_t(v2 ? 2 : 1);
    Statement update(m_tr, noteUpdateSql(art == NeonGruppe, v2));
    Statement doppel(m_tr, SqlGetDoppelID);
    Statement sheet(m_tr, SqlSheetVoltis);
    // An empty value is a valid cached answer and means that the number is not fixed; whether a
    // sheet was already asked is therefore told by contains().
    QHash<int, std::optional<int>> fixedVoltis; // per competition: the sheet's number when it is fixed

    // Version 1 names lungers and horses in every entry; they are matched against the lists.
    Statement lfByNr(
        m_tr, QStringLiteral("select first 1 ID from LONGENFUEHRER where FN_NUMMER = :NR order by ID"));
    Statement lfByName(
        m_tr,
        QStringLiteral(
            "select first 1 ID from LONGENFUEHRER where FN_NUMMER is null and NAME = :NAME order by ID"));
    Statement lfInsert(
        m_tr, QStringLiteral("insert into LONGENFUEHRER (NAME, FN_NUMMER, ERSATZ) values (:NAME, :NR, "
                             ":ERSATZ) returning ID"));
    Statement lfRegular(m_tr, QStringLiteral("update LONGENFUEHRER set ERSATZ = '0' where ID = :ID"));
    Statement pfByNr(
        m_tr,
        QStringLiteral("select first 1 ID from PFERDE where upper(FN_NUMMER) = upper(:NR) order by ID"));
    Statement pfByName(m_tr,
                       QStringLiteral("select first 1 ID from PFERDE where (FN_NUMMER is null or "
                                      "trim(upper(FN_NUMMER)) in ('', 'DE')) and NAME = :NAME order by ID"));
    Statement pfInsert(
        m_tr, QStringLiteral("insert into PFERDE (NAME, FN_NUMMER, ERSATZ) values (:NAME, :NR, :ERSATZ) "
                             "returning ID"));
    Statement pfRegular(m_tr, QStringLiteral("update PFERDE set ERSATZ = '0' where ID = :ID"));

    // The row that find gives, made by insert when there is none. A regular (not substitute)
    // lunger or horse named in an entry is no substitute any more.
    auto findOrInsert = [](Statement& find, Statement& regular, Statement& insert, bool substitute) {
        // The callers bind name and number before the call, so find and insert describe the same
        // lunger or horse here.
        find.execute();
        Value id = find.next() ? find.field(0) : Value();
        find.close();
        if (!id.isNull()) {
            if (!substitute) {
                regular.param(QStringLiteral("ID")) = id;
                regular.execute();
            }
            return id;
        }
        insert.param(QStringLiteral("ERSATZ")) = substitute ? QStringLiteral("1") : QStringLiteral("0");
        insert.execute();
        // "returning ID" delivers the new key as a result row, which has to be fetched before the
        // statement is closed.
        insert.next();
        id = insert.field(0);
        insert.close();
        return id;
    };
    // A lunger without a person number is the same lunger as the earlier one of that name
    // without a number.
    auto lunger = [&](const QString& nrText, const QString& name, bool substitute) {
        // Stays null when the entry has no number, which selects the search by name below. A new
        // lunger is then stored without a number, so the next entry with the same name finds it
        // again.
        Value nr;
        if (!nrText.isEmpty()) {
            bool ok = false;
            const qlonglong n = nrText.toLongLong(&ok);
            // Thrown inside the row loop, whose catch block turns it into a failure of this entry;
            // the import goes on.
            if (!ok)
                throw ImportStop(QStringLiteral("Personennummer „%1“ des Longenführers ist keine Zahl")
                                     .arg(nrText)
                                     .toStdString());
            nr = std::int64_t(n);
        }
        lfByNr.param(QStringLiteral("NR")) = nr;
        lfByName.param(QStringLiteral("NAME")) = name;
        lfInsert.param(QStringLiteral("NAME")) = name;
        lfInsert.param(QStringLiteral("NR")) = nr;
        return findOrInsert(nr.isNull() ? lfByName : lfByNr, lfRegular, lfInsert, substitute);
    };
    // Horses by registration number; "DE" alone is none.
    auto horse = [&](const QString& fn, const QString& name, bool substitute) {
        const QString nr = fn.trimmed();
        // Blanks and case do not matter for this test, so " de " also counts as no number. Such a
        // horse is inserted with "DE", one of the values pfByName accepts, so a later entry with
        // the same name finds it instead of adding a second horse.
        const bool noNumber = nr.isEmpty() || nr.compare(QLatin1String("DE"), Qt::CaseInsensitive) == 0;
        pfByNr.param(QStringLiteral("NR")) = fn;
        pfByName.param(QStringLiteral("NAME")) = name;
        pfInsert.param(QStringLiteral("NAME")) = name;
        pfInsert.param(QStringLiteral("NR")) = noNumber ? QStringLiteral("DE") : fn;
        return findOrInsert(noNumber ? pfByName : pfByNr, pfRegular, pfInsert, substitute);
    };

    for (const NeonEntry& e : file.entries[art - 1]) {
        m_host.progress(++m_done, m_total);
        try {
            // Version 1 entries, and those of groups and vaulters, carry the participant's key.
            // Version 2 pairs have to be looked up by their two numbers.
            std::optional<std::int64_t> datenId = e.datenId;
            if (v2 && art == NeonDoppel) {
                doppel.param(QStringLiteral("PNR1")) = opt(e.fnNummer1);
                doppel.param(QStringLiteral("PNR2")) = opt(e.fnNummer2);
                doppel.execute();
                if (doppel.next())
                    datenId = doppel.field(0).toInt64();
                doppel.close();
            }
            if (!datenId)
                throw ImportStop("Es gibt kein Doppel mit diesen beiden FN-Nummern");
            // Pairs are found among the pairs; a group or vaulter must be one the file placed.
            if (!(v2 && art == NeonDoppel) && !placed.contains(*datenId))
                throw ImportStop(
                    QStringLiteral("Der Teilnehmer %1 ist nicht im Turnier").arg(*datenId).toStdString());
            const std::int64_t daten = datenId.value_or(0);
            enable.param(QStringLiteral("IDATENID")) = daten;
            enable.param(QStringLiteral("IPRUEFUNGID")) = std::int32_t(e.pruefungId);
            enable.execute();
            enable.close();

            update.param(QStringLiteral("DATEN_ID")) = daten;
            update.param(QStringLiteral("PRUEFUNG_ID")) = std::int32_t(e.pruefungId);
            Value lf;
            Value pferd;
            // Version 2 gives the keys of lunger and horse directly. They are written even when
            // missing, which clears the columns of the entry.
            if (v2) {
                lf = opt(e.longenfuehrerId);
                pferd = opt(e.pferdId);
            }
            else {
                // Without a name the entry keeps what it took over from the participant's other entries.
                Statement cur(m_tr,
                              QStringLiteral("select LONGENFUEHRER_ID, PFERDE_ID from NOTEN where DATEN_ID = "
                                             ":D and PRUEFUNG_ID = :P"));
                cur.param(QStringLiteral("D")) = daten;
                cur.param(QStringLiteral("P")) = std::int32_t(e.pruefungId);
                cur.execute();
                if (cur.next()) {
                    lf = cur.field(0);
                    pferd = cur.field(1);
                }
                cur.close();
                // Regular lunger and horse go into the entry. For the substitutes the result is
                // dropped: the call just makes sure that they exist in the lists.
                if (!e.lfName.isEmpty())
                    lf = lunger(e.lfNummer, e.lfName, false);
                if (!e.ersatzLfName.isEmpty())
                    lunger(e.ersatzLfNummer, e.ersatzLfName, true);
                if (!e.pferdName.isEmpty())
                    pferd = horse(e.pferdFn, e.pferdName, false);
                if (!e.ersatzPferdName.isEmpty())
                    horse(e.ersatzPferdFn, e.ersatzPferdName, true);
            }
            update.param(QStringLiteral("LF")) = lf;
            update.param(QStringLiteral("PFERD")) = pferd;
            if (art == NeonGruppe) {
                // The sheet is asked once per competition. "0" in the first column means the
                // number of vaulters is fixed to the default in the second.
                if (!fixedVoltis.contains(e.pruefungId)) {
                    sheet.param(QStringLiteral("ID")) = std::int32_t(e.pruefungId);
                    sheet.execute();
                    std::optional<int> fixed;
                    if (sheet.next() && sheet.field(0).toString() == QLatin1String("0"))
                        fixed = sheet.field(1).isNull() ? std::optional<int>() : sheet.field(1).toInt();
                    sheet.close();
                    fixedVoltis.insert(e.pruefungId, fixed);
                }
                const std::optional<int> fixed = fixedVoltis.value(e.pruefungId);
                // With a fixed number of 8, a group entered with 6 is stored with 8. When the
                // number may vary, or the sheet has no default, the value of the file is used.
                update.param(QStringLiteral("VOLTIS")) = fixed ? Value(std::int32_t(*fixed)) : opt(e.voltis);
                // Writes all twelve member places, so places without a name are set to null. The
                // count must match the loop in noteUpdateSql().
                for (int i = 0; i < 12; ++i) {
                    const NeonMember& m = e.members[i];
                    update.param(QStringLiteral("N%1").arg(i + 1)) = text(m.name);
                    update.param(QStringLiteral("V%1").arg(i + 1)) = text(m.vorname);
                    update.param(QStringLiteral("J%1").arg(i + 1)) = text(m.jahrgang);
                    // The F parameters exist in the statement only from version 2 on, so they are
                    // bound under the same condition.
                    if (v2)
                        update.param(QStringLiteral("F%1").arg(i + 1)) = opt(m.fnNummer);
                }
            }
            update.execute();
        }
        catch (const std::exception& ex) {
            // After a lost connection the remaining rows would fail as well. The error is passed
            // on to miNEONClick(), which ends the import; other errors concern this row alone.
            if (const auto* fb = dynamic_cast<const FbError*>(&ex); fb && fb->isConnectionLost())
                throw;
            fail(e.line, QStringLiteral("Nennung in Prüfung %1").arg(e.pruefungId), errorText(ex));
        }
    }
}

// Enters quantity and amount of the fees of one kind into the existing NENNGELD rows. Because it
// does not create rows, it must run after entries() for the same kind. An unknown fee code, an
// unknown participant or a missing row is reported, and the next fee follows.
void NeonImport::fees(const NeonFile& file, int art, const QSet<std::int64_t>& placed)
{
    QHash<QString, int> kasse;
    {
        Statement q(m_tr, QStringLiteral("select ID, FNID from KASSE where FNID is not null order by ID"));
        q.execute();
        while (q.next()) {
            const QString code = q.field(1).toString().toUpper();
            // Rows come in order of ID, so when a code occurs twice the item with the lowest ID is
            // used. Codes are compared in upper case here and in the search below.
            if (!kasse.contains(code))
                kasse.insert(code, q.field(0).toInt());
        }
    }
    Statement update(m_tr, SqlNenngeld);
    Statement doppel(m_tr, SqlGetDoppelID);
    for (const NeonFee& g : file.fees[art - 1]) {
        m_host.progress(++m_done, m_total);
        const auto item = kasse.constFind(g.fnid.toUpper());
        if (item == kasse.constEnd()) {
            fail(g.line, QStringLiteral("Nenngeld"),
                 QStringLiteral("Die Gebühr „%1“ gibt es nicht").arg(g.fnid));
            continue;
        }
        try {
            Value datenId = opt(g.datenId);
            // Same rule as in entries(): a group or vaulter must have been placed before.
            if (art != NeonDoppel && (!g.datenId || !placed.contains(*g.datenId))) {
                fail(g.line, QStringLiteral("Nenngeld"),
                     QStringLiteral("Der Teilnehmer ist nicht im Turnier"));
                continue;
            }
            if (art == NeonDoppel) {
                doppel.param(QStringLiteral("PNR1")) = opt(g.fnNummer1);
                doppel.param(QStringLiteral("PNR2")) = opt(g.fnNummer2);
                doppel.execute();
                // A pair that is not found leaves a null key. The update then matches no row and
                // is reported through affectedRows() below.
                datenId = doppel.next() ? doppel.field(0) : Value();
                doppel.close();
            }
            const int anzahl = g.anzahl.value_or(0);
            const NeonAmount preis = g.preis.value_or(NeonAmount{});
            update.param(QStringLiteral("ANZAHL")) = std::int32_t(anzahl);
            // The amount is computed in whole units and keeps the decimals of the price: 850 units
            // with 2 decimals taken 3 times give 2550, which is 25.50. A missing quantity counts
            // as 0.
            update.param(QStringLiteral("ZUZAHLEN")) = Numeric{preis.units * anzahl, -preis.decimals};
            update.param(QStringLiteral("DATEN_ID")) = datenId;
            update.param(QStringLiteral("KASSEN_ID")) = std::int32_t(item.value());
            update.execute();
            if (update.affectedRows() == 0)
                fail(g.line, QStringLiteral("Nenngeld"),
                     QStringLiteral("Der Teilnehmer ist nicht im Turnier"));
        }
        catch (const FbError& e) {
            if (e.isConnectionLost())
                throw;
            fail(g.line, QStringLiteral("Nenngeld"), e.message());
        }
    }
}

// Gives head numbers to the horses at the end of the import. A full import leaves this to the
// database procedure, while late entries number only the horses that have none.
void NeonImport::headNumbers(Mode mode)
{
    if (mode != Mode::LateEntries) {
        m_tr.executeImmediate(QStringLiteral("execute procedure KOPFNUMMERNVERGEBEN('A', '1')"));
        return;
    }
    // Late entries: the numbers the office has issued stay; new horses follow in name order, each
    // with a number no other station has drawn.
    QList<std::int32_t> ids;
    // The keys are collected before anything is updated, because the updates change KOPFNUMMER, by
    // which this query selects. Sorting by ERSATZ first puts regular horses ('0') before
    // substitutes ('1'), and the ID settles equal names.
    Statement q(m_tr,
                QStringLiteral("select ID from PFERDE where KOPFNUMMER is null order by ERSATZ, NAME, ID"));
    q.execute();
    while (q.next())
        ids << q.field(0).toInt();
    Statement nr(m_tr, QStringLiteral("select OKOPFNUMMER from NEUEKOPFNUMMER"));
    Statement u(m_tr, QStringLiteral("update PFERDE set KOPFNUMMER = :NR where ID = :ID"));
    for (std::int32_t id : ids) {
        // Executed anew for each horse, so each one draws its own number. The value is bound to
        // the update before the result is closed.
        nr.execute();
        nr.next();
        u.param(QStringLiteral("NR")) = nr.field(0);
        nr.close();
        u.param(QStringLiteral("ID")) = id;
        u.execute();
    }
}
