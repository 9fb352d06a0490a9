/* Entries, judge rows, fees, participants and start numbers. */
SET TERM ^ ;

/* Every participant has one fee row per fee item from the start; a new item reaches everyone. */
EXECUTE BLOCK AS
BEGIN
  EXECUTE PROCEDURE GLEICH((SELECT COUNT(*) FROM NENNGELD WHERE DATEN_ID = 10), 3, 'fee rows of a new participant');
  INSERT INTO KASSE (ID, BEZEICHNUNG, BETRAG, SORTIERUNG) VALUES (NULL, 'Boxengeld', 30, 5);
  EXECUTE PROCEDURE GLEICH((SELECT COUNT(*) FROM NENNGELD WHERE DATEN_ID = 10), 4, 'fee rows after a new item');
  EXECUTE PROCEDURE GLEICH((SELECT MAX(ID) FROM KASSE), 3, 'a new fee item follows the seeded ones');
  INSERT INTO BEWERTUNGSBOEGEN (PRUEFUNGSART_ID, NAME, TITEL) VALUES (1, 'Eigener Bogen', 'Eigener Bogen');
  EXECUTE PROCEDURE GLEICH((SELECT MAX(ID) FROM BEWERTUNGSBOEGEN), 1000, 'the first user sheet gets 1000');
END^

/* Entry with fee: row with defaults, one judge row per judge, entry fee and levy booked. */
EXECUTE BLOCK AS
BEGIN
  EXECUTE PROCEDURE ENABLEPRUEFUNG(10, 1, 1);
  EXECUTE PROCEDURE GLEICH((SELECT STATUS_ID || GEMELDET || GEDRUCKT || VOLTIS FROM NOTEN
                            WHERE DATEN_ID = 10 AND PRUEFUNG_ID = 1), '0008', 'entry defaults, VOLTIS from the sheet');
  EXECUTE PROCEDURE GLEICH((SELECT LIST(RICHTER) FROM (SELECT RICHTER FROM NOTENRICHTER
                            WHERE DATEN_ID = 10 AND PRUEFUNG_ID = 1 ORDER BY RICHTER)), '1,2,3', 'judge rows');
  EXECUTE PROCEDURE GLEICH((SELECT ZUZAHLEN FROM NENNGELD WHERE DATEN_ID = 10 AND KASSEN_ID = 1), '20.00', 'entry fee');
  EXECUTE PROCEDURE GLEICH((SELECT ANZAHL || '/' || ZUZAHLEN FROM NENNGELD WHERE DATEN_ID = 10 AND KASSEN_ID = 0),
                           '1/2.50', 'levy');
  EXECUTE PROCEDURE GLEICH((SELECT ZUZAHLEN FROM DATEN WHERE ID = 10), '22.50', 'amount due is the sum');
  /* Entering again books nothing more. */
  EXECUTE PROCEDURE ENABLEPRUEFUNG(10, 1, 1);
  EXECUTE PROCEDURE GLEICH((SELECT ZUZAHLEN FROM DATEN WHERE ID = 10), '22.50', 'second activation books nothing');
END^

/* A levy included in the fee is not booked; fee 2 only ensures the rows. */
EXECUTE BLOCK AS
BEGIN
  EXECUTE PROCEDURE ENABLEPRUEFUNG(20, 2, 1);
  EXECUTE PROCEDURE GLEICH((SELECT ZUZAHLEN FROM DATEN WHERE ID = 20), '15.00', 'included levy');
  EXECUTE PROCEDURE ENABLEPRUEFUNG(21, 2, 2);
  EXECUTE PROCEDURE GLEICH((SELECT ZUZAHLEN FROM DATEN WHERE ID = 21), '0.00', 'NeOn activation books no fee');
  EXECUTE PROCEDURE GLEICH((SELECT COUNT(*) FROM NENNGELD WHERE DATEN_ID = 21), 4, 'NeOn activation has the fee rows');
END^

/* A second entry takes horse, lunger and line-up from the participant's latest entry. */
EXECUTE BLOCK AS
BEGIN
  UPDATE NOTEN SET PFERDE_ID = 3, LONGENFUEHRER_ID = 1, N1 = 'Huber', V1 = 'Ida', FN_NUMMER1 = 9876543210123
   WHERE DATEN_ID = 20 AND PRUEFUNG_ID = 2;
  EXECUTE PROCEDURE ENABLEPRUEFUNG(20, 3, 0);
  EXECUTE PROCEDURE GLEICH((SELECT PFERDE_ID || '/' || LONGENFUEHRER_ID || '/' || N1 || '/' || FN_NUMMER1
                            FROM NOTEN WHERE DATEN_ID = 20 AND PRUEFUNG_ID = 3),
                           '3/1/Huber/9876543210123', 'copied from the other entry, 64-bit number kept');
END^

/* NULL and unknown ids fail and leave nothing behind. */
EXECUTE BLOCK AS
DECLARE VARIABLE VFALL INTEGER;
DECLARE VARIABLE VD BIGINT;
DECLARE VARIABLE VP INTEGER;
DECLARE VARIABLE VFEHLER INTEGER;
BEGIN
  VFALL = 1;
  WHILE (VFALL <= 4) DO
  BEGIN
    VD = DECODE(VFALL, 1, NULL, 2, 10, 3, 999, 4, 10);
    VP = DECODE(VFALL, 1, 1, 2, NULL, 3, 1, 4, 999);
    VFEHLER = 0;
    BEGIN
      EXECUTE PROCEDURE ENABLEPRUEFUNG(:VD, :VP, 1);
      WHEN ANY DO VFEHLER = 1;
    END
    EXECUTE PROCEDURE GLEICH(VFEHLER, 1, 'ENABLEPRUEFUNG case ' || VFALL || ' must fail');
    VFALL = VFALL + 1;
  END
  EXECUTE PROCEDURE GLEICH((SELECT COUNT(*) FROM NOTEN WHERE PRUEFUNG_ID = 999 OR DATEN_ID = 999), 0, 'nothing half made');
END^

/* More judges later: every entry gets the rows of the new positions. */
EXECUTE BLOCK AS
BEGIN
  UPDATE PRUEFUNGEN SET RICHTERANZAHL = 4 WHERE ID = 1;
  EXECUTE PROCEDURE GLEICH((SELECT COUNT(*) FROM NOTENRICHTER WHERE DATEN_ID = 10 AND PRUEFUNG_ID = 1), 4,
                           'judge row of the added position');
END^

/* Deactivation: entry and judge rows go, the fee is taken back. */
EXECUTE BLOCK AS
BEGIN
  EXECUTE PROCEDURE DISABLEPRUEFUNG(10, 1, 1);
  EXECUTE PROCEDURE GLEICH((SELECT COUNT(*) FROM NOTEN WHERE DATEN_ID = 10), 0, 'entry removed');
  EXECUTE PROCEDURE GLEICH((SELECT COUNT(*) FROM NOTENRICHTER WHERE DATEN_ID = 10), 0, 'judge rows removed');
  EXECUTE PROCEDURE GLEICH((SELECT ZUZAHLEN FROM DATEN WHERE ID = 10), '0.00', 'fee taken back');
  EXECUTE PROCEDURE GLEICH((SELECT ANZAHL FROM NENNGELD WHERE DATEN_ID = 10 AND KASSEN_ID = 0), 0, 'levy count back');
END^

/* Deactivation without fee keeps the amount due. */
EXECUTE BLOCK AS
BEGIN
  EXECUTE PROCEDURE DISABLEPRUEFUNG(20, 2, 0);
  EXECUTE PROCEDURE GLEICH((SELECT ZUZAHLEN FROM DATEN WHERE ID = 20), '15.00', 'fee kept with 0');
END^

/* A horse used by an entry cannot be deleted: the reference error of the foreign key. */
EXECUTE BLOCK AS
DECLARE VARIABLE VCODE INTEGER = 0;
BEGIN
  BEGIN
    DELETE FROM PFERDE WHERE ID = 3;
    WHEN ANY DO VCODE = GDSCODE;
  END
  EXECUTE PROCEDURE GLEICH(VCODE, 335544466, 'foreign key error on deleting a used horse');
END^

/* Start numbers: individuals and pairs share one range, groups have their own, per entry by competition. */
EXECUTE BLOCK AS
DECLARE VARIABLE VNR INTEGER;
BEGIN
  SELECT STARTNR FROM GETSTARTNR(2, '1', NULL) INTO :VNR;
  EXECUTE PROCEDURE GLEICH(VNR, 5, 'next individual start number');
  INSERT INTO DATEN (ID, ART_ID, NAME, VEREIN, STARTNR, STARTNR2) VALUES (30, 3, 'Paar', 'RV', 7, 8);
  SELECT STARTNR FROM GETSTARTNR(3, '1', NULL) INTO :VNR;
  EXECUTE PROCEDURE GLEICH(VNR, 9, 'pairs count the second number too');
  SELECT STARTNR FROM GETSTARTNR(1, '1', NULL) INTO :VNR;
  EXECUTE PROCEDURE GLEICH(VNR, 1, 'first group start number');
  UPDATE NOTEN SET STARTNR = 12 WHERE DATEN_ID = 21 AND PRUEFUNG_ID = 2;
  SELECT STARTNR FROM GETSTARTNR(2, '0', 2) INTO :VNR;
  EXECUTE PROCEDURE GLEICH(VNR, 13, 'next start number of a competition');
END^

/* Deleting a competition deletes its entries and their judge rows; a used sheet cannot go. */
EXECUTE BLOCK AS
DECLARE VARIABLE VCODE INTEGER = 0;
BEGIN
  EXECUTE PROCEDURE ENABLEPRUEFUNG(22, 3, 0);
  DELETE FROM PRUEFUNGEN WHERE ID = 3;
  EXECUTE PROCEDURE GLEICH((SELECT COUNT(*) FROM NOTEN WHERE PRUEFUNG_ID = 3)
                           + (SELECT COUNT(*) FROM NOTENRICHTER WHERE PRUEFUNG_ID = 3), 0, 'entries of a deleted competition');
  BEGIN
    DELETE FROM BEWERTUNGSBOEGEN WHERE ID = 351;
    WHEN ANY DO VCODE = GDSCODE;
  END
  EXECUTE PROCEDURE GLEICH(VCODE, 335544466, 'a used judging sheet cannot be deleted');
END^

/* Deleting a participant removes it with every dependent row. */
EXECUTE BLOCK AS
BEGIN
  EXECUTE PROCEDURE TEILNEHMERLOESCHEN(20);
  EXECUTE PROCEDURE GLEICH((SELECT COUNT(*) FROM DATEN WHERE ID = 20)
                           + (SELECT COUNT(*) FROM NOTEN WHERE DATEN_ID = 20)
                           + (SELECT COUNT(*) FROM NOTENRICHTER WHERE DATEN_ID = 20)
                           + (SELECT COUNT(*) FROM NENNGELD WHERE DATEN_ID = 20), 0, 'participant gone');
END^

/* Head numbers: alphabetical from the letter on (umlauts beside their letter), reserve horses last. */
EXECUTE BLOCK AS
BEGIN
  EXECUTE PROCEDURE KOPFNUMMERNVERGEBEN('M', '1');
  EXECUTE PROCEDURE GLEICH((SELECT LIST(NAME, ',') FROM (SELECT NAME FROM PFERDE ORDER BY KOPFNUMMER)),
                           'Merlin,Özil,Zorro,Ärmel,Bolero', 'head numbers from M, reserve last');
  EXECUTE PROCEDURE KOPFNUMMERNVERGEBEN('A', '0');
  EXECUTE PROCEDURE GLEICH((SELECT LIST(NAME, ',') FROM (SELECT NAME FROM PFERDE ORDER BY KOPFNUMMER)),
                           'Ärmel,Bolero,Merlin,Özil,Zorro', 'head numbers from A with reserve horses in place');
END^

/* Names sort the German way. */
EXECUTE BLOCK AS
BEGIN
  EXECUTE PROCEDURE GLEICH((SELECT LIST(NAME, ',') FROM (SELECT NAME FROM DATEN WHERE ART_ID = 2 ORDER BY NAME)),
                           'Adler,Bauer,Ötzi', 'German name order');
END^

/* A new tournament keeps the horses when asked and empties everything else. */
EXECUTE BLOCK AS
BEGIN
  EXECUTE PROCEDURE NEUEDATEN('1', '0');
  EXECUTE PROCEDURE GLEICH((SELECT COUNT(*) FROM PFERDE), 5, 'horses kept');
  EXECUTE PROCEDURE GLEICH((SELECT COUNT(*) FROM LONGENFUEHRER) + (SELECT COUNT(*) FROM DATEN)
                           + (SELECT COUNT(*) FROM PRUEFUNGEN) + (SELECT COUNT(*) FROM NENNGELD), 0, 'emptied');
  EXECUTE PROCEDURE GLEICH((SELECT COALESCE(VNR, '-') || MITNEON || DB_VERSION FROM CONF), '-0165',
                           'event data cleared, version kept');
  EXECUTE PROCEDURE GLEICH(GEN_ID(GEN_DATENID, 0), 0, 'participant keys start again');
  EXECUTE PROCEDURE GLEICH((SELECT COUNT(*) FROM BEWERTUNGSBOEGEN WHERE ID < 1000), 41, 'built-in sheets kept');
END^

SET TERM ; ^
COMMIT;
