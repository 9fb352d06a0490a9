#!/bin/sh
# Speaks every score 0,0 .. 10,0 with espeak-ng's German voice into "<folder>/<value x 10>.wav"
# ("85.wav" says "acht Komma fünf"); reading aloud in score entry plays them.
set -eu
espeak="$1"
folder="$2"
mkdir -p "$folder"
i=0
while [ "$i" -le 100 ]; do
  "$espeak" -v de -s 150 -w "$folder/$i.wav.tmp" "$((i / 10)),$((i % 10))"
  mv "$folder/$i.wav.tmp" "$folder/$i.wav"
  i=$((i + 1))
done
