#!/usr/bin/python3
"""Known-answer vectors for the settings encryption, made with an independent implementation
(pycryptodome's Blowfish and hashlib's SHA-256), printed as C++ table rows for the test."""
import base64
import hashlib

from Cryptodome.Cipher import Blowfish

IV = b"Nv8#qZ2p"
SEED = b"lunge circle horse vaulter 1952 barrel arena mat"
PASS = b"kreisvoltigierer"


def kdf1(secret, seed, size=56):
    out, counter = b"", 0
    while len(out) < size:
        out += hashlib.sha256(secret + counter.to_bytes(4, "big") + seed).digest()
        counter += 1
    return out[:size]


def encrypt(plain: str, password=PASS) -> str:
    data = plain.encode("utf-8")
    if not data:
        return ""
    cipher = Blowfish.new(kdf1(password, SEED), Blowfish.MODE_CFB, iv=IV, segment_size=8)
    return base64.b64encode(cipher.encrypt(data)).decode("ascii")


CASES = ["", "a", "smtp.example.org", "Passwort123!", "Grüße aus Köln – Öl & Ähre",
         "Eine etwas längere Einstellung mit vielen Zeichen, damit mehr als ein Schlüsselblock läuft."]

if __name__ == "__main__":
    print("key:", kdf1(PASS, SEED).hex())
    for c in CASES:
        print('{"%s", "%s"},' % (c, encrypt(c)))
    print('other pass phrase:', encrypt("a", b"abcdefghijklmnop"))
