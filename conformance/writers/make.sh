#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Remakes the fixtures in this folder with independent writers. Neither the
# build nor the tests need these tools; the files they made are committed.
# The writers are libsndfile, npm's wavefile, Audio::Wav, GStreamer's
# wavparse and wavenc, flac, and wavpack with wvunpack: the Debian packages
# of the list fixtures of .ci/packages, which it installs where they are
# missing (as root; otherwise it says what to install), and wavefile as
# pinned in bench/peers/package-lock.json, the version the benchmark
# measures.
# Every input is fixed and none of these writers stores a date or a random
# value in the WAVE files made here, so a rerun makes the same bytes; the
# exception is GStreamer's wavenc given cue ids that collide once renamed,
# for which it draws random ids (see gstreamer below; no fixture does that).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
example="$top/examples/markers.wav"
"$top/.ci/install-packages" --as fixtures --list fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc -std=c11 -O2 -o "$work/make_libsndfile" "$here/make_libsndfile.c" -lsndfile -lm
"$work/make_libsndfile" "$here"

"$top/.ci/npm-install" "$top/bench/peers" "$work/wavefile" >/dev/null
NODE_PATH="$work/wavefile/node_modules" node "$here/make_wavefile.cjs" "$here"

# Audio::Wav tries Inline::C each time it loads; its files go to the
# temporary folder, not to the current one.
mkdir "$work/inline"
PERL_INLINE_DIRECTORY="$work/inline" perl "$here/make_audiowav.pl" "$here"

# wavparse hands the cue points on to wavenc as a table of contents: times,
# and a name per cue point that wavenc reads back as the id. wavenc writes
# the cue chunk and a LIST "adtl" chunk after the data, then an empty LIST
# "INFO" chunk. Positions come back in frames at wavenc's rate.
gst() {
    local in=$1 out=$2
    shift 2
    gst-launch-1.0 -q filesrc location="$in" ! wavparse ! "$@" ! wavenc \
        ! filesink location="$here/$out"
}
gst "$example" gstreamer-markers.wav identity
gst "$example" gstreamer-float.wav audioconvert ! audio/x-raw,format=F32LE
gst "$example" gstreamer-44100.wav audioresample ! audio/x-raw,rate=44100
gst "$here/wavefile-chosen-ids.wav" gstreamer-chosen-ids.wav identity

# flac and wavpack keep the RIFF chunks around the audio and give them back
# on decoding: a cue chunk after the data (the example) and one before it in
# a WAVE_FORMAT_EXTENSIBLE file (libsndfile's).
round_trip() {
    local in=$1 name=$2
    flac -s -f --keep-foreign-metadata -o "$work/$name.flac" "$in"
    flac -s -f -d --keep-foreign-metadata -o "$here/flac-$name.wav" "$work/$name.flac"
    wavpack -q -y -o "$work/$name.wv" "$in"
    wvunpack -q -y -o "$here/wavpack-$name.wav" "$work/$name.wv"
}
round_trip "$example" markers
round_trip "$here/libsndfile-wavex-24.wav" wavex-24
