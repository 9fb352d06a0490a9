#!/usr/bin/env bash
# Signs update archives for the update program, and makes the key pair once.
#
#   sign-update-archive.sh keygen <private-key.pem>
#       makes a new Ed25519 key (readable by its owner only) and prints the public key as the
#       programs' settings take it ("Update"/"PublicKey", Base64 of its 32 bytes).
#   sign-update-archive.sh sign <private-key.pem> <archive.zip> <version> [<name>]
#       writes "<archive.zip>.sig" beside the archive: the Base64 Ed25519 signature of
#       "<name>\n<version>\n<sha256 of the archive>\n". <name> is the archive's name on the update
#       server (default: the file's name); <version> is the program version of line 5 of the
#       update list for a program archive, n for "dbupdate<n>.zip" and "templates<n>.zip".
#   sign-update-archive.sh pubkey <private-key.pem>
#       prints the public key again.
set -euo pipefail

die() { echo "$*" >&2; exit 2; }

pubkey() {
  # The last 32 bytes of the DER public key are the raw Ed25519 key.
  openssl pkey -in "$1" -pubout -outform DER | tail -c 32 | base64 -w0
  echo
}

case "${1:-}" in
  keygen)
    [ $# -eq 2 ] || die "usage: $0 keygen <private-key.pem>"
    [ -e "$2" ] && die "$2 exists; a key is never overwritten"
    (umask 077 && openssl genpkey -algorithm ed25519 -out "$2")
    pubkey "$2"
    ;;
  pubkey)
    [ $# -eq 2 ] || die "usage: $0 pubkey <private-key.pem>"
    pubkey "$2"
    ;;
  sign)
    [ $# -ge 4 ] && [ $# -le 5 ] || die "usage: $0 sign <private-key.pem> <archive.zip> <version> [<name>]"
    key=$2 archive=$3 version=$4 name=${5:-$(basename "$3")}
    case "$name$version" in *$'\n'*) die "name and version are one line each";; esac
    digest=$(sha256sum "$archive" | cut -d' ' -f1)
    message=$(mktemp)
    trap 'rm -f "$message"' EXIT
    printf '%s\n%s\n%s\n' "$name" "$version" "$digest" > "$message"
    openssl pkeyutl -sign -inkey "$key" -rawin -in "$message" | base64 -w0 > "$archive.sig"
    echo >> "$archive.sig"
    ;;
  *)
    die "usage: $0 keygen|pubkey|sign ..."
    ;;
esac
