#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Writes WAVE files with cue points through the Perl module Audio::Wav, as
# fixtures that an independent writer made: perl make_audiowav.pl DIR
# Audio::Wav writes the data first, then the cue chunk, then a LIST "adtl"
# chunk with the labels ("labl") and notes ("note"). It numbers the cue
# points 1, 2, 3 in the order they were added and keeps each position as
# given; it embeds no dates. It would write INFO fields in Perl's hash
# order, which changes from run to run; these files have none.
use strict;
use warnings;
use Audio::Wav;
use POSIX qw(floor);

my $dir = shift or die "usage: make_audiowav.pl DIR\n";
my $rate = 8000;
my $details = { bits_sample => 16, sample_rate => $rate, channels => 1 };

# frames of a quiet 440 Hz tone as packed 16-bit little-endian samples.
sub tone {
    my ($frames) = @_;
    return pack 'v*', map {
        floor(3277 * sin(2 * 3.14159265358979323846 * 440 * $_ / $rate) + 0.5) & 0xFFFF
    } 0 .. $frames - 1;
}

# Added out of time order, one without a note and one without either: the
# ids follow the order of adding, the adtl chunk carries only what was given.
my $wav = Audio::Wav->new;
my $labelled = $wav->write("$dir/audiowav-labelled.wav", $details);
$labelled->write_raw(tone($rate / 2));
$labelled->add_cue(3000, 'outro', 'fade from here');
$labelled->add_cue(0, 'intro', 'count-in');
$labelled->add_cue(1500, 'verse');
$labelled->add_cue(3999);
$labelled->finish;

# 10,000 cue points, one per frame of a 10,000-frame tone.
my $many = $wav->write("$dir/audiowav-10000.wav", $details);
$many->write_raw(tone(10000));
$many->add_cue($_) for 0 .. 9999;
$many->finish;
