#!/usr/bin/env python3
"""Writes the built-in judging sheets (ids below 1000) as SQL (db/05_sheets.sql) and as the
tables of db/SHEETS.md and db/README.md from one list, so the data and its documentation cannot drift apart.
Run from the repository root: python3 db/tools/sheets.py"""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[1]

GROUP_NAT = ["Aufsprung", "Grundsitz", "Fahne", "Mühle", "Schere", "Stehen", "Flanke"]
INDIV_NAT = ["Aufsprung", "Grundsitz", "Fahne", "Mühle", "Schere 1. Teil", "Schere 2. Teil",
             "Stehen", "Flanke 1. Teil"]
WALK = ["Grundsitz", "Fahne", "Knien", "Bank", "Stehen", "Abgang"]
SQUAD_FEI = ["Vault-on", "Basic Seat", "Flag", "Mill", "Scissors", "Stand", "Flank"]
INDIV_FEI = ["Vault-on", "Basic Seat", "Flag", "Mill", "Scissors 1st part", "Scissors 2nd part",
             "Stand", "Flank 1st part"]
TECH = ["Kosakenhang", "Rückwärtsstehen", "Schulterstand", "Rad", "Freistehen"]
TECH_FEI = ["Cossack", "Stand backwards", "Shoulder stand", "Cartwheel", "Free stand"]

KIND_TEMPLATES = {1: ("VdgBasis", "BwgBasis"), 2: ("VdeBasis", "BweBasis"), 3: ("VddBasis", "BwdBasis")}
TIMES = {1: ("00:02:00", "00:07:00", None), 2: ("00:01:00", "00:02:00", None),
         3: ("00:01:00", "00:03:00", None)}

SHEETS = []


def sheet(id, kind, name, titel, rule, family, **kw):
    s = dict(ID=id, PRUEFUNGSART_ID=kind, NAME=name, TITEL=titel, rule=rule, family=family)
    s["LPO"] = "1" if rule == "LPO" else "0"
    s["FEI"] = "1" if rule == "FEI" else "0"
    s["DEFAULT_VOLTIS"] = kw.pop("voltis", 7 if kind == 1 else 1)
    s["ANZ_VOLTI_VARIABEL"] = kw.pop("variabel", "0")
    ex = kw.pop("ex", [])
    s["ANZ_UEB_PFLICHT"] = len(ex)
    for i, e in enumerate(ex, 1):
        s[f"PFLICHT{i}"] = e
    s["PFLICHT_FAKTOR"] = kw.pop("pf", 1.0)
    s["BLOCK"] = kw.pop("block", len(ex) if kind == 1 and ex else 8)
    parts = kw.pop("parts", {})
    for p in ("SCHW", "GEST", "AUSF", "EIND", "ZUSATZNOTE", "ZUSATZNOTE2", "PFERDENOTE"):
        f, t = parts.get(p, (0.0, None))
        s[f"{p}_FAKTOR"] = f
        s[f"{p}_TITEL"] = t
    end = kw.pop("end", None)
    if end is None:
        end = len(ex) * s["PFLICHT_FAKTOR"] + sum(parts.get(p, (0.0,))[0] for p in parts)
    s["END_FAKTOR"] = end
    pa = kw.pop("pa", None)
    if pa is None:
        pa = len(ex) * s["PFLICHT_FAKTOR"] + sum(f for f, t in parts.values() if t == "Pferdenote Pflicht")
    s["PFLICHT_ANTEIL"] = pa
    s["MITABZUG"] = kw.pop("abzug", "0")
    s["EXTRAPFERDENOTE"] = "1" if (rule == "FEI" or 250 <= id <= 449) else "0"
    art = kw.pop("art", [])
    for i in range(5):
        s[f"ART{i + 1}_FAKTOR"] = art[i] if i < len(art) else 0.0
    s["GEWICHTUNG"] = 50.0 if 250 <= id <= 449 else 0.0
    s["ZUSATZKUER"] = "1" if 300 <= id <= 319 else "0"
    ka, ke, ks = kw.pop("weights", (0.0, 0.0, 0.0))
    s["KUERAUSF_FAKTOR"], s["KUEREND_FAKTOR"], s["KUERSCHW_FAKTOR"] = ka, ke, ks
    hs, sp, mp, lp, n = kw.pop("dod", (0.0, 0.0, 0.0, 0.0, 0))
    s["SCHWHS"], s["SCHWS"], s["SCHWM"], s["SCHWL"], s["SCHWNOTEN"] = hs, sp, mp, lp, n
    s["KATALOG_ID"] = 1 if kind == 1 else 0
    s["VORDRUCK"], s["BEWE"] = KIND_TEMPLATES[kind]
    t1, t2, t3 = TIMES[kind]
    if kind == 1 and s["ANZ_VOLTI_VARIABEL"] == "1":
        t2, t3 = "00:04:00", "00:00:30"
    if id == 36:
        t1 = None
    s["ST_ZEIT1"], s["ST_ZEIT2"], s["ST_ZEIT3"] = t1, t2, t3
    s["note"] = kw.pop("note")
    assert not kw, kw
    SHEETS.append(s)


NAT_GROUP_PARTS = {"SCHW": (1.5, "Schwierigkeit"), "GEST": (1.5, "Gestaltung"),
                   "AUSF": (3.0, "Ausführung"), "ZUSATZNOTE": (1.0, "Pferdenote Pflicht"),
                   "PFERDENOTE": (1.0, "Pferdenote Kür")}
KUER_PARTS = {"SCHW": (0.4, "Schwierigkeit"), "AUSF": (0.6, "Ausführung")}
ART3 = [50.0, 25.0, 25.0]
W250 = (25.0, 50.0, 25.0)
W350 = (25.0, 75.0, 0.0)
DOD_GROUP = (0.0, 1.0, 0.6, 0.3, 10)
DOD_INDIV = (1.2, 1.0, 0.6, 0.3, 10)
DOD_PDD = (0.0, 1.0, 0.6, 0.3, 10)

# --- general family ---
sheet(1, 1, "Gruppe LPO Pflicht und Kür", "Gruppenvoltigieren", "LPO", "allgemein",
      ex=GROUP_NAT, pf=1.5, voltis=8, parts=NAT_GROUP_PARTS, abzug="1",
      note="Pflicht (7 Übungen x 1,5) und Kür in einem Bogen; Endnote = Summe / 18,5")
sheet(3, 1, "Gruppe Wettbewerb", "Gruppenwettbewerb", "0", "allgemein",
      ex=WALK, voltis=6, variabel="1",
      parts={"SCHW": (1.0, "Schwierigkeit"), "GEST": (1.0, "Gestaltung"), "AUSF": (2.0, "Ausführung")},
      abzug="1", note="6 Pflichtübungen und Kür ohne Pferderichter; Endnote = Summe / 10")
sheet(4, 2, "Einzel Wettbewerb", "Einzelwettbewerb", "0", "allgemein",
      ex=WALK, parts={"SCHW": (1.0, "Schwierigkeit"), "GEST": (1.0, "Gestaltung"), "AUSF": (2.0, "Ausführung")},
      abzug="1", note="6 Pflichtübungen und Kür; Endnote = Summe / 10")
sheet(6, 3, "Doppel Wettbewerb", "Doppelwettbewerb", "0", "allgemein",
      parts={"SCHW": (1.0, "Schwierigkeit"), "GEST": (1.0, "Gestaltung"), "AUSF": (2.0, "Ausführung"),
             "PFERDENOTE": (1.0, "Pferdenote")},
      note="nur Kür; Endnote = Summe / 5")
sheet(36, 2, "Einzel am Holzpferd", "Einzelvoltigieren am Holzpferd", "LPO", "allgemein",
      ex=INDIV_NAT[:7], parts={"SCHW": (1.0, "Schwierigkeit"), "GEST": (1.0, "Gestaltung"),
                               "AUSF": (2.0, "Ausführung")},
      abzug="1", note="7 Pflichtübungen und Kür ohne Pferd; Endnote = Summe / 11")

# --- FEI, rounding family ---
sheet(110, 1, "FEI Squad Compulsory", "Squad Compulsory Test", "FEI", "Pflicht, Rundung",
      ex=SQUAD_FEI, voltis=6, note="Mittel der Übungen; 4 Richter: Pferd A, Pflicht B-D, je 25 %")
sheet(111, 2, "FEI Individual Compulsory", "Individual Compulsory Test", "FEI", "Pflicht, Rundung",
      ex=INDIV_FEI, note="Mittel der 8 Übungen; 4 Richter: Pferd A, Pflicht B-D, je 25 %")
sheet(117, 1, "FEI Squad Freestyle", "Squad Freestyle Test", "FEI", "Kür, Rundung",
      voltis=6, parts=KUER_PARTS, end=1.0, art=[25.0, 25.0, 25.0, 25.0], dod=DOD_GROUP,
      note="Technik 40 % Schwierigkeit + 60 % Ausführung; Artistik 4 x 25 %; Pferd 25 %, Technik 50 %, Artistik 25 %")
sheet(118, 2, "FEI Individual Freestyle", "Individual Freestyle Test", "FEI", "Kür, Rundung",
      parts=KUER_PARTS, end=1.0, art=[25.0, 25.0, 25.0, 25.0], dod=DOD_INDIV,
      note="wie 117 für Einzel; Pferd 25 %, Technik 50 %, Artistik 25 %")
sheet(119, 3, "FEI Pas de Deux Freestyle", "Pas de Deux Freestyle Test", "FEI", "Kür, Rundung",
      parts=KUER_PARTS, end=1.0, art=[25.0, 25.0, 25.0, 25.0], dod=DOD_PDD,
      note="wie 117 für Pas de Deux; Pferd 25 %, Technik 50 %, Artistik 25 %")
sheet(124, 2, "FEI Individual Technical Test", "Individual Technical Test", "FEI", "Technik, Rundung",
      ex=TECH_FEI, art=[20.0, 40.0, 10.0, 30.0], end=6.0,
      note="Technikrichter: (5 Übungen + Ausführung) / 6; Artistik 20/40/10/30 %")
sheet(126, 2, "FEI Individual Technical Test 4", "Individual Technical Test", "FEI", "Technik, Rundung",
      ex=TECH_FEI, art=[20.0, 40.0, 10.0, 30.0], end=4.0,
      note="wie 124, aber 3 der 5 Übungen: (3 Übungen + Ausführung) / 4")

# --- national freestyle, 250..349 ---
def kuer(id, kind, name, titel, dod, art=ART3, note="", **kw):
    sheet(id, kind, name, titel, "LPO", "Kür 250", parts=KUER_PARTS, end=1.0, art=art,
          weights=W250, dod=dod, voltis=kw.pop("voltis", 7 if kind == 1 else 1),
          note=note or "Technik 40 % Schwierigkeit + 60 % Ausführung; Pferd A 25 %, Technik B 50 %, Gestaltung C 25 %",
          **kw)

kuer(250, 2, "Einzel Junior Kür", "Einzel Junioren Kür", DOD_INDIV)
kuer(251, 2, "Einzel Kür", "Einzel Kür", DOD_INDIV)
kuer(252, 1, "Gruppe Kür", "Gruppe Kür", DOD_GROUP)
kuer(253, 1, "Gruppe Kl. M Kür", "Gruppe Klasse M Kür", DOD_GROUP)
kuer(254, 1, "Gruppe Kl. L Kür", "Gruppe Klasse L Kür", DOD_GROUP)
kuer(256, 1, "Gruppe Junior Kür", "Gruppe Junioren Kür", DOD_GROUP)
kuer(257, 2, "Einzel U21 Kür", "Einzel U21 Kür", DOD_INDIV)
kuer(258, 2, "Einzel Kl. L Kür", "Einzel Klasse L Kür", (1.0, 0.8, 0.5, 0.3, 7), art=[1.0] * 5,
     note="höchstens 5 Pflicht-Kürelemente zu 1,0; Gestaltung 5 Kriterien zu je höchstens 2,0")
kuer(260, 1, "Gruppe Kl. A Kür", "Gruppe Klasse A Kür", (1.0, 0.0, 0.0, 0.0, 10), art=[1.0] * 5,
     note="Pflicht-Kürelemente zu 1,0 (höchstens 10); Gestaltung 5 Kriterien zu je höchstens 2,0")
kuer(261, 1, "Gruppe Kl. E Kür", "Gruppe Klasse E Kür", (1.0, 0.0, 0.0, 0.0, 10), art=[1.0] * 5,
     voltis=6, variabel="1",
     note="wie 260, Anzahl der Voltigierer variabel")
kuer(347, 3, "Doppel Junior Kür", "Doppel Junioren Kür", DOD_PDD)
kuer(348, 3, "Doppel Kür", "Doppel Kür", DOD_PDD)

for id, ende, note in ((344, 4.0, "3 der 5 Übungen: (3 Übungen + Ausführung) / 4"),
                       (345, 6.0, "(5 Übungen + Ausführung) / 6"),
                       (346, 4.0, "2. Umlauf, 3 der 5 Übungen: / 4"),
                       (349, 6.0, "2. Umlauf: (5 Übungen + Ausführung) / 6")):
    sheet(id, 2, f"Einzel Technikprüfung {id}", "Einzel Technikprüfung", "LPO", "Technik 250",
          ex=TECH, end=ende, art=ART3, weights=W250, note=note + "; Pferd 25 %, Technik 50 %, Gestaltung 25 %")

sheet(301, 1, "Gruppe Technikprogramm", "Gruppe Technikprogramm", "LPO", "Technikprogramm 250",
      parts={"SCHW": (0.25, "Schwierigkeit"), "GEST": (0.25, "Gestaltung"), "AUSF": (0.5, "Ausführung")},
      end=1.0, dod=(1.0, 0.0, 0.0, 0.0, 10), weights=(25.0, 75.0, 0.0),
      note="Gestaltung 25 %, Schwierigkeit 25 %, Ausführung 50 %; 2 Richter: Pferd A 25 %, Technik B 75 %")
sheet(303, 1, "Gruppe Technikprogramm Kl. A", "Gruppe Technikprogramm Klasse A", "LPO",
      "Technikprogramm 250",
      parts={"SCHW": (0.25, "Schwierigkeit"), "GEST": (0.25, "Gestaltung"), "AUSF": (0.5, "Ausführung")},
      end=1.0, dod=(2.0, 0.0, 0.0, 0.0, 5), art=[1.0] * 5, weights=(25.0, 75.0, 0.0),
      note="wie 301, höchstens 5 Pflicht-Kürelemente zu 2,0; Gestaltung 5 x höchstens 2,0")

# --- national compulsory, 350..449 ---
def pflicht(id, kind, name, titel, note="", **kw):
    sheet(id, kind, name, titel, "LPO", "Pflicht 350", ex=GROUP_NAT if kind == 1 else INDIV_NAT,
          weights=W350, abzug="1",
          note=note or "Mittel der Übungen; Pferd A 25 %, Pflichtrichter 75 %", **kw)

pflicht(350, 2, "Einzel Junior Pflicht", "Einzel Junioren Pflicht")
pflicht(351, 2, "Einzel Pflicht", "Einzel Pflicht")
pflicht(352, 1, "Gruppe Pflicht", "Gruppe Pflicht")
pflicht(353, 1, "Gruppe Kl. M Pflicht", "Gruppe Klasse M Pflicht")
pflicht(354, 1, "Gruppe Kl. L Pflicht", "Gruppe Klasse L Pflicht")
pflicht(356, 1, "Gruppe Junior Pflicht", "Gruppe Junioren Pflicht")
pflicht(357, 2, "Einzel U21 Pflicht", "Einzel U21 Pflicht")
pflicht(358, 2, "Einzel Kl. L Pflicht", "Einzel Klasse L Pflicht")
pflicht(360, 1, "Gruppe Kl. A Pflicht", "Gruppe Klasse A Pflicht")
pflicht(361, 1, "Gruppe Kl. E Pflicht", "Gruppe Klasse E Pflicht", voltis=6, variabel="1")
pflicht(400, 2, "Einzel Technikprogramm Pflicht", "Einzel Technikprogramm Pflicht",
        note="Mittel der Übungen; 2 Richter: Pferd A 25 %, Pflicht B 75 %")


def lit(v):
    if v is None:
        return "NULL"
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, int):
        return str(v)
    return "'" + str(v).replace("'", "''") + "'"


COLUMNS = ["ID", "PRUEFUNGSART_ID", "NAME", "TITEL", "DEFAULT_VOLTIS", "ANZ_VOLTI_VARIABEL",
           "ANZ_UEB_PFLICHT"] + [f"PFLICHT{i}" for i in range(1, 10)] + [
    "PFLICHT_FAKTOR", "BLOCK"] + [f"{p}_FAKTOR" for p in ("SCHW", "GEST", "AUSF", "EIND", "ZUSATZNOTE",
                                                          "ZUSATZNOTE2", "PFERDENOTE")] + [
    f"{p}_TITEL" for p in ("SCHW", "GEST", "AUSF", "EIND", "ZUSATZNOTE", "ZUSATZNOTE2", "PFERDENOTE")] + [
    "END_FAKTOR", "PFLICHT_ANTEIL", "MITABZUG", "EXTRAPFERDENOTE"] + [f"ART{i}_FAKTOR" for i in range(1, 6)] + [
    "GEWICHTUNG", "ZUSATZKUER", "KUERAUSF_FAKTOR", "KUEREND_FAKTOR", "KUERSCHW_FAKTOR", "SCHWHS", "SCHWS",
    "SCHWM", "SCHWL", "SCHWNOTEN", "KATALOG_ID", "VORDRUCK", "BEWE", "LPO", "FEI", "ST_ZEIT1", "ST_ZEIT2",
    "ST_ZEIT3", "GELOESCHT"]


def main():
    out = ["/* Built-in judging sheets (ids below 1000). Written by db/tools/sheets.py; edit there. */", ""]
    for s in SHEETS:
        s["GELOESCHT"] = "0"
        vals = []
        for c in COLUMNS:
            v = s.get(c)
            if c.startswith("ST_ZEIT") and v is not None:
                vals.append(f"TIME '{v}'")
            else:
                vals.append(lit(v))
        out.append(f"INSERT INTO BEWERTUNGSBOEGEN ({', '.join(COLUMNS)})\n  VALUES ({', '.join(vals)});")
    out += ["COMMIT;", ""]
    (ROOT / "05_sheets.sql").write_text("\n".join(out), encoding="utf-8")

    kinds = {1: "Gruppe", 2: "Einzel", 3: "Doppel"}
    md = ["# Built-in judging sheets", "",
          "Written by `db/tools/sheets.py` together with `05_sheets.sql`. Rule: LPO national, FEI",
          "international, 0 other competitions. Factors read as in the score formulas: a national sheet",
          "divides compulsory plus parts by `END_FAKTOR`; freestyle sheets weight difficulty and",
          "execution; judge weights (horse / technique / composition, %) combine the judge table.", "",
          "| ID | Kind | Name | Rule | Family | Exercises | Parts (factor) | END / Pflicht | Artistic % | Judges % | Difficulty HS/S/M/L, count | Contents |",
          "|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for s in SHEETS:
        parts = ", ".join(f"{s[p + '_TITEL']} {s[p + '_FAKTOR']:g}" for p in
                          ("SCHW", "GEST", "AUSF", "EIND", "ZUSATZNOTE", "ZUSATZNOTE2", "PFERDENOTE")
                          if s[p + "_FAKTOR"])
        exs = s["ANZ_UEB_PFLICHT"]
        names = ", ".join(s[f"PFLICHT{i}"] for i in range(1, exs + 1))
        ex = f"{exs} x {s['PFLICHT_FAKTOR']:g}: {names}" if exs else "–"
        art = "/".join(f"{s[f'ART{i}_FAKTOR']:g}" for i in range(1, 6) if s[f"ART{i}_FAKTOR"]) or "–"
        w = (f"{s['KUERAUSF_FAKTOR']:g}/{s['KUEREND_FAKTOR']:g}/{s['KUERSCHW_FAKTOR']:g}"
             if s["KUERAUSF_FAKTOR"] else "–")
        dod = (f"{s['SCHWHS']:g}/{s['SCHWS']:g}/{s['SCHWM']:g}/{s['SCHWL']:g}, {s['SCHWNOTEN']}"
               if s["SCHWNOTEN"] else "–")
        md.append(f"| {s['ID']} | {kinds[s['PRUEFUNGSART_ID']]} | {s['NAME']} | {s['rule']} | {s['family']} | "
                  f"{ex} | {parts or '–'} | {s['END_FAKTOR']:g} / {s['PFLICHT_ANTEIL']:g} | {art} | {w} | {dod} | "
                  f"{s['note']} |")
    md.append("")
    (ROOT / "SHEETS.md").write_text("\n".join(md), encoding="utf-8")

    # The same table in the README, between its two markers.
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    begin, end = "<!-- sheets begin -->", "<!-- sheets end -->"
    if begin in readme and end in readme:
        head, rest = readme.split(begin, 1)
        _, tail = rest.split(end, 1)
        table = "\n".join(md[7:]).rstrip("\n")
        (ROOT / "README.md").write_text(head + begin + "\n" + table + "\n" + end + tail, encoding="utf-8")


if __name__ == "__main__":
    main()
