#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# A lister of cue points through Audio::Wav (Debian: libaudio-wav-perl), a
# peer that bench/peers/run measures beside markpeek: perl audiowav_cues.pl FILE
# get_cues returns a hash keyed by id, so the points come out in id order.
use strict;
use warnings;
use Audio::Wav;

my $read = Audio::Wav->new->read($ARGV[0]);
my $cues = $read->get_cues() || {};
for my $id (sort { $a <=> $b } keys %$cues) {
    print "$id: $cues->{$id}{position}\n";
}
