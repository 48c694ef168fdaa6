#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# A lister of cue points through Audio::Wav (Debian: libaudio-wav-perl), a
# peer that bench/peers/run measures beside markpeek: perl audiowav_cues.pl FILE
# get_cues returns a hash keyed by id, so the points come out in id order.
# Audio::Wav's documentation (set_error_handler) has two kinds of report:
# an error, for which it dies, and a non-critical warning, for which it
# warns and goes on. The lister fails (the error on stderr, status 1) on
# an error and lists what it read after a warning, which it leaves on
# stderr.
use strict;
use warnings;
use Audio::Wav;

my $cues = eval {
    my $read = Audio::Wav->new->read($ARGV[0]);
    $read->get_cues() || {};
};
if (!defined $cues) {
    my $error = $@ || "unknown error";
    $error =~ s/\s+\z//;
    print STDERR "audiowav_cues: $error\n";
    exit 1;
}
for my $id (sort { $a <=> $b } keys %$cues) {
    print "$id: $cues->{$id}{position}\n";
}
