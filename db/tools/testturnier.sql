/* Generator of realistic large tournaments for tests and benchmarks. Not part of the base
   database: run it on a copy, then call
     EXECUTE PROCEDURE TESTTURNIER_ERZEUGEN(300, 3000, 10000, 4711);
   Everything goes through the stored procedures the program uses: ENABLEPRUEFUNG makes the
   entries with their judge rows and fees, STARTFOLGEERSTELLEN the start lists, RANGFOLGEERSTELLEN
   the rankings, MEISTERSCHAFTAKTIVIEREN the championship rows. The same seed gives the same
   tournament. */

SET TERM ^ ;

CREATE PROCEDURE TT_ZUFALL (ISEED BIGINT, IMAX INTEGER)
RETURNS (OSEED BIGINT, OWERT INTEGER)
AS
BEGIN
  /* A linear congruential generator; its state travels with the caller. */
  OSEED = MOD(ISEED * 1103515245 + 12345, 2147483648);
  OWERT = MOD(OSEED / 65536, IMAX);
  SUSPEND;
END^

CREATE PROCEDURE TT_NAME (IINDEX INTEGER)
RETURNS (NAME VARCHAR(40))
AS
BEGIN
  NAME = DECODE(MOD(IINDEX, 24), 0, 'Müller', 1, 'Schmidt', 2, 'Schneider', 3, 'Fischer', 4, 'Weber',
                5, 'Meyer', 6, 'Wagner', 7, 'Becker', 8, 'Schulz', 9, 'Hoffmann', 10, 'Schäfer',
                11, 'Koch', 12, 'Bauer', 13, 'Richter', 14, 'Klein', 15, 'Wolf', 16, 'Schröder',
                17, 'Neumann', 18, 'Schwarz', 19, 'Zimmermann', 20, 'Braun', 21, 'Krüger',
                22, 'Hofmann', 23, 'Hartmann');
  SUSPEND;
END^

CREATE PROCEDURE TT_VORNAME (IINDEX INTEGER)
RETURNS (NAME VARCHAR(40))
AS
BEGIN
  NAME = DECODE(MOD(IINDEX, 16), 0, 'Anna', 1, 'Lena', 2, 'Marie', 3, 'Sophie', 4, 'Jonas', 5, 'Lukas',
                6, 'Paul', 7, 'Jürgen', 8, 'Mia', 9, 'Emma', 10, 'Hannah', 11, 'Lea', 12, 'Ben',
                13, 'Finn', 14, 'Jörg', 15, 'Ole');
  SUSPEND;
END^

CREATE PROCEDURE TESTTURNIER_ERZEUGEN (IPRUEFUNGEN INTEGER, ITEILNEHMER INTEGER, INENNUNGEN INTEGER, ISEED BIGINT)
AS
DECLARE VARIABLE VSEED BIGINT;
DECLARE VARIABLE VR INTEGER;
DECLARE VARIABLE VI INTEGER;
DECLARE VARIABLE VJ INTEGER;
DECLARE VARIABLE VART INTEGER;
DECLARE VARIABLE VBOGEN INTEGER;
DECLARE VARIABLE VANZ INTEGER;
DECLARE VARIABLE VID BIGINT;
DECLARE VARIABLE VPR INTEGER;
DECLARE VARIABLE VNAME VARCHAR(40);
DECLARE VARIABLE VVORNAME VARCHAR(40);
DECLARE VARIABLE VVERSUCHE INTEGER;
DECLARE VARIABLE VENTRIES INTEGER = 0;
DECLARE VARIABLE VDUMMY INTEGER;
DECLARE VARIABLE VKLASSE VARCHAR(8);
BEGIN
  VSEED = ISEED;
  UPDATE CONF SET VERANSTALTER = 'Testturnier', VNR = '999999999', DATUMVON = DATE '2025-07-04',
                  DATUMBIS = DATE '2025-07-06', DATUMTEXT = '04. - 06. Juli 2025', JAHR = '2025';

  /* Horses and lungers. */
  VI = 1;
  WHILE (VI <= 400) DO
  BEGIN
    SELECT NAME FROM TT_NAME(:VI * 7) INTO :VNAME;
    INSERT INTO PFERDE (ID, NAME, VEREIN, ERSATZ, FN_NUMMER, AGE)
      VALUES (:VI, 'Pferd ' || :VNAME || ' ' || :VI, 'RV ' || :VNAME, IIF(MOD(:VI, 20) = 0, '1', '0'),
              'DE ' || LPAD(:VI, 9, '0'), 8 + MOD(:VI, 12));
    VI = VI + 1;
  END
  VI = 1;
  WHILE (VI <= 300) DO
  BEGIN
    SELECT NAME FROM TT_NAME(:VI * 5) INTO :VNAME;
    SELECT NAME FROM TT_VORNAME(:VI) INTO :VVORNAME;
    INSERT INTO LONGENFUEHRER (ID, FN_NUMMER, NAME, VEREIN, ERSATZ)
      VALUES (:VI, 10000000000 + :VI, :VVORNAME || ' ' || :VNAME, 'RV ' || :VNAME, '0');
    VI = VI + 1;
  END

  /* Competitions: a third groups, half individuals, the rest pas de deux, over the three days. */
  VI = 1;
  WHILE (VI <= IPRUEFUNGEN) DO
  BEGIN
    VART = IIF(MOD(VI, 6) IN (0, 1), 1, IIF(MOD(VI, 6) IN (2, 3, 4), 2, 3));
    VBOGEN = DECODE(VART, 1, DECODE(MOD(VI, 4), 0, 1, 1, 352, 2, 252, 3, 3),
                          2, DECODE(MOD(VI, 4), 0, 351, 1, 251, 2, 36, 3, 118),
                          3, DECODE(MOD(VI, 2), 0, 348, 1, 6));
    SELECT IIF(FEI = '1', '2', IIF(LPO = '1', '1', '0')) FROM BEWERTUNGSBOEGEN WHERE ID = :VBOGEN INTO :VKLASSE;
    VANZ = IIF(VBOGEN = 118, 4, 3);
    INSERT INTO PRUEFUNGEN (ID, NUMMER, DURCHGANG, PRUEFUNGSART_ID, BEWERTUNGSBOGEN_ID, VERANSTALTER, TITEL,
                            DATUM, RICHTERANZAHL, ISTLPO, NENNGELD, LKABGABE, LKABGABE_INKL,
                            PFERDERICHTER, PFERDERICHTERA, ARTISTICRICHTER, ARTISTICRICHTERC,
                            RICHTERA, RICHTERB, RICHTERC, RICHTERD, TESTNR)
      VALUES (:VI, (:VI + 1) / 2, 2 - MOD(:VI, 2), :VART, :VBOGEN, 'Testturnier',
              'Prüfung ' || :VI || DECODE(:VART, 1, ' Gruppe', 2, ' Einzel', ' Doppel'),
              DATE '2025-07-04' + MOD(:VI, 3), :VANZ, :VKLASSE, 12 + MOD(:VI, 5) * 2, 2.5, '0',
              IIF(:VBOGEN >= 250, 1, 0), IIF(:VBOGEN >= 250, '1', '0'),
              IIF(:VBOGEN BETWEEN 250 AND 349, 1, 0), IIF(:VBOGEN BETWEEN 250 AND 349, '1', '0'),
              'Richterin A', 'Richter B', 'Richterin C', IIF(:VANZ >= 4, 'Richter D', NULL),
              IIF(:VKLASSE = '2', 1, 0));
    VI = VI + 1;
  END

  /* Participants: a sixth groups, two thirds individuals, the rest pairs. */
  VI = 1;
  WHILE (VI <= ITEILNEHMER) DO
  BEGIN
    VART = IIF(MOD(VI, 6) = 0, 1, IIF(MOD(VI, 6) = 5, 3, 2));
    SELECT NAME FROM TT_NAME(:VI) INTO :VNAME;
    SELECT NAME FROM TT_VORNAME(:VI * 3) INTO :VVORNAME;
    VKLASSE = DECODE(VART, 1, DECODE(MOD(VI, 5), 0, 'A', 1, 'L', 2, 'M*', 3, 'S', 'E'),
                           2, DECODE(MOD(VI, 4), 0, 'M', 1, 'L', 2, 'S', 'NW'), NULL);
    INSERT INTO DATEN (ID, ART_ID, VEREIN, VEREIN2, GRUPPE, NAME, VORNAME, NAME2, VORNAME2, GEBJAHR, GESCHLECHT,
                       STARTNR, LK, GEZAHLT, FN_NUMMER, FN_NUMMER2, ANSPRECHPARTNER, EMAIL, LANDESVERBAND)
      VALUES (:VI, :VART, 'RV ' || :VNAME, IIF(:VART = 3, 'RV ' || :VNAME, NULL),
              IIF(:VART = 1, 'Team ' || :VNAME || ' ' || :VI, NULL),
              IIF(:VART = 1, NULL, :VNAME), IIF(:VART = 1, NULL, :VVORNAME),
              IIF(:VART = 3, :VNAME || 'er', NULL), IIF(:VART = 3, 'Kim', NULL),
              1990 + MOD(:VI, 25), IIF(MOD(:VI, 3) = 0, 'H', 'D'), :VI, :VKLASSE, 0,
              9000000000 + :VI, IIF(:VART = 3, 9500000000 + :VI, NULL),
              'Trainer ' || :VNAME, 'kontakt' || :VI || '@example.org', 'Westfalen');
    VI = VI + 1;
  END

  /* Entries: each participant tries competitions of its own kind until the number is reached. */
  VVERSUCHE = 0;
  WHILE (VENTRIES < INENNUNGEN AND VVERSUCHE < INENNUNGEN * 5) DO
  BEGIN
    VVERSUCHE = VVERSUCHE + 1;
    SELECT OSEED, OWERT FROM TT_ZUFALL(:VSEED, :ITEILNEHMER) INTO :VSEED, :VR;
    VID = VR + 1;
    SELECT ART_ID FROM DATEN WHERE ID = :VID INTO :VART;
    SELECT OSEED, OWERT FROM TT_ZUFALL(:VSEED, :IPRUEFUNGEN) INTO :VSEED, :VR;
    VPR = VR + 1;
    /* The next competition of the participant's kind from the drawn one on. */
    SELECT FIRST 1 ID FROM PRUEFUNGEN WHERE PRUEFUNGSART_ID = :VART AND ID >= :VPR ORDER BY ID INTO :VPR;
    IF (ROW_COUNT = 0) THEN
      SELECT FIRST 1 ID FROM PRUEFUNGEN WHERE PRUEFUNGSART_ID = :VART ORDER BY ID INTO :VPR;
    IF (NOT EXISTS (SELECT 1 FROM NOTEN WHERE DATEN_ID = :VID AND PRUEFUNG_ID = :VPR)) THEN
    BEGIN
      EXECUTE PROCEDURE ENABLEPRUEFUNG(:VID, :VPR, 1);
      VENTRIES = VENTRIES + 1;
      SELECT OSEED, OWERT FROM TT_ZUFALL(:VSEED, 400) INTO :VSEED, :VR;
      UPDATE NOTEN SET PFERDE_ID = COALESCE(PFERDE_ID, :VR + 1), LONGENFUEHRER_ID = COALESCE(LONGENFUEHRER_ID, MOD(:VR, 300) + 1),
                       GEMELDET = '1'
       WHERE DATEN_ID = :VID AND PRUEFUNG_ID = :VPR;
      IF (VART = 1) THEN
      BEGIN
        VJ = 1;
        WHILE (VJ <= 7) DO
        BEGIN
          SELECT NAME FROM TT_NAME(:VID + :VJ) INTO :VNAME;
          SELECT NAME FROM TT_VORNAME(:VID * :VJ) INTO :VVORNAME;
          EXECUTE STATEMENT ('UPDATE NOTEN SET N' || :VJ || ' = ?, V' || :VJ || ' = ?, J' || :VJ || ' = ?, FN_NUMMER'
                             || :VJ || ' = ? WHERE DATEN_ID = ? AND PRUEFUNG_ID = ?')
            (:VNAME, :VVORNAME, 2000 + MOD(:VID + :VJ, 15), 8000000000 + :VID * 10 + :VJ, :VID, :VPR);
          VJ = VJ + 1;
        END
      END
    END
  END

  /* Scores: every judge row gets marks with one decimal between 5.0 and 9.9. */
  FOR SELECT NR.DATEN_ID, NR.PRUEFUNG_ID, NR.RICHTER FROM NOTENRICHTER NR INTO :VID, :VPR, :VJ
  DO BEGIN
    SELECT OSEED, OWERT FROM TT_ZUFALL(:VSEED, 50) INTO :VSEED, :VR;
    UPDATE NOTENRICHTER SET NOTE11 = 5 + :VR / 10e0, NOTE21 = 5.5 + MOD(:VR, 40) / 10e0,
                            NOTE31 = 6 + MOD(:VR * 7, 35) / 10e0, NOTE41 = 5 + MOD(:VR * 3, 45) / 10e0,
                            NOTE51 = 6.5 + MOD(:VR, 30) / 10e0, NOTE61 = 7, NOTE71 = 7.5, NOTE81 = 7,
                            NOTE12 = 6 + MOD(:VR, 30) / 10e0, NOTE22 = 6.5, NOTE32 = 7,
                            SCHW = 5 + MOD(:VR, 40) / 10e0, GEST = 6 + MOD(:VR * 3, 30) / 10e0,
                            AUSF = 4 + MOD(:VR, 20), ZUSATZNOTE = 7, PFERDENOTE = 7.2, ABZUG = 0,
                            ANZAHLS = MOD(:VR, 5), ANZAHLM = MOD(:VR, 4), ANZAHLL = 3, ANZAHLX = 1, FERTIG = '1'
     WHERE DATEN_ID = :VID AND PRUEFUNG_ID = :VPR AND RICHTER = :VJ;
  END

  /* One start list and one final ranking per competition; two championships. */
  FOR SELECT ID, PRUEFUNGSART_ID FROM PRUEFUNGEN ORDER BY ID INTO :VPR, :VART
  DO BEGIN
    SELECT IFOLGENID FROM STARTFOLGEERSTELLEN('A', :VART, TIME '08:00:00', :VPR, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL) INTO :VDUMMY;
    SELECT IFOLGENID FROM RANGFOLGEERSTELLEN(:VART, 1, 3, 1, '1', '1', '0', '0', 'Rangfolge Prüfung ' || :VPR,
        :VPR, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        '', '', '', '', '', '', '', '', '', '', '0', '0', '0') INTO :VDUMMY;
  END
  INSERT INTO MEISTERSCHAFTEN (ID, PRUEFUNGSART_ID, TITEL, ANZ_VORNOTEN, ANZ_UMLAEUFE, UMLAUF1_PR1, UMLAUF2_PR1)
    VALUES (NULL, 2, 'Landesmeisterschaft Einzel', 1, 2, 2, 3);
  INSERT INTO MEISTERSCHAFTEN (ID, PRUEFUNGSART_ID, TITEL, ANZ_VORNOTEN, ANZ_UMLAEUFE, UMLAUF1_PR1, UMLAUF2_PR1)
    VALUES (NULL, 1, 'Landesmeisterschaft Gruppen', 0, 2, 1, 6);
  FOR SELECT ID FROM MEISTERSCHAFTEN INTO :VPR DO EXECUTE PROCEDURE MEISTERSCHAFTAKTIVIEREN(:VPR);
END^

SET TERM ; ^
COMMIT;
