#!/usr/bin/env perl
# SPDX-License-Identifier: MIT
# Reads the cue points a WAVE file holds, as conformance/README.md defines
# them ("The manifest"), independently of the writer of the cases:
#   held_points.pl FILE
# prints each point the file holds as "id:position", a line each, in file
# order;
#   held_points.pl --check SUITE_DIR MADE_DIR
# compares, for every line of SUITE_DIR/manifest.tsv, the points its file
# holds (below MADE_DIR for a line with a recipe, as conformance/run --make
# writes it, else below SUITE_DIR) with the line's, in order, prints a line
# for each that differs, and exits 1 if one does. Core modules only.
use strict;
use warnings;

# held(BYTES): the list of [id, position] that the file of BYTES holds.
sub held {
    my ($b) = @_;
    my $len = length $b;
    return () if $len < 12 || substr($b, 8, 4) ne "WAVE";
    my $form = substr($b, 0, 4);
    return () if $form ne "RIFF" && $form ne "RF64";
    my $end = 8 + unpack("V", substr($b, 4, 4));
    # RF64: ds64 first, with the 64-bit sizes of the form and of "data",
    # and a table of the sizes of other chunks.
    my ($data_size, %table);
    if ($form eq "RF64") {
        return () if $len < 48 || substr($b, 12, 4) ne "ds64" || unpack("V", substr($b, 16, 4)) < 28;
        my ($riff_lo, $riff_hi, $data_lo, $data_hi, undef, undef, $entries) = unpack("V7", substr($b, 20, 28));
        $end = 8 + $riff_lo + $riff_hi * 4294967296;
        $data_size = $data_lo + $data_hi * 4294967296;
        my $ds64_end = 20 + unpack("V", substr($b, 16, 4));
        for (my $k = 0, my $at = 48; $k < $entries && $at + 12 <= $ds64_end && $at + 12 <= $len; ++$k, $at += 12) {
            my ($id, $lo, $hi) = unpack("a4VV", substr($b, $at, 12));
            $table{$id} //= $lo + $hi * 4294967296;
        }
    }
    $end = $len if $len < $end;
    my @points;
    for (my $at = 12; $at + 8 <= $end;) {
        my ($id, $size) = unpack("a4V", substr($b, $at, 8));
        if ($form eq "RF64" && $size == 0xFFFFFFFF) {
            $size = $id eq "data" ? $data_size : $table{$id} // $size;
        }
        if ($id eq "cue ") {
            my $present = $end - ($at + 8);
            $present = $size if $size < $present;
            if ($present >= 4) {
                my $count = unpack("V", substr($b, $at + 8, 4));
                my $records = int(($present - 4) / 24);
                $records = $count if $count < $records;
                push @points, [unpack("VV", substr($b, $at + 12 + 24 * $_, 8))] for 0 .. $records - 1;
            }
        }
        $at += 8 + $size + $size % 2;
    }
    return @points;
}

# slurp(PATH): the bytes of the file.
sub slurp {
    my ($path) = @_;
    open(my $f, "<:raw", $path) or die "held_points: cannot open $path: $!\n";
    local $/;
    my $b = <$f>;
    close($f);
    return $b // "";
}

# expand(POINTS): the manifest's points as "id:position" strings, a range
# "a:p..b:q" the points a:p, a+1:p+1, up to b:q.
sub expand {
    my ($text) = @_;
    return () if $text eq "-";
    my @out;
    for my $item (split /,/, $text) {
        my ($first, $last) = split /\.\./, $item;
        my ($a, $p) = split /:/, $first;
        my $b = defined $last ? (split /:/, $last)[0] : $a;
        push @out, ($a + $_) . ":" . ($p + $_) for 0 .. $b - $a;
    }
    return @out;
}

if (@ARGV == 1) {
    print "$_->[0]:$_->[1]\n" for held(slurp($ARGV[0]));
    exit 0;
}
die "usage: held_points.pl FILE | held_points.pl --check SUITE_DIR MADE_DIR\n"
    unless @ARGV == 3 && $ARGV[0] eq "--check";
my (undef, $suite, $made) = @ARGV;
my ($lines, $differ) = (0, 0);
open(my $manifest, "<", "$suite/manifest.tsv") or die "held_points: cannot open $suite/manifest.tsv: $!\n";
while (my $line = <$manifest>) {
    next if $line =~ /^#/;
    chomp $line;
    my ($file, undef, $points, $recipe) = split /\t/, $line;
    ++$lines;
    my @want = expand($points);
    my @got = map { "$_->[0]:$_->[1]" } held(slurp(($recipe eq "-" ? $suite : $made) . "/$file"));
    my $k = 0;
    ++$k while $k < @want && $k < @got && $want[$k] eq $got[$k];
    next if $k == @want && $k == @got;
    ++$differ;
    printf "%s: the manifest gives %d points, the file holds %d; point %d is %s in the manifest, %s in the file\n",
        $file, scalar @want, scalar @got, $k + 1, $want[$k] // "absent", $got[$k] // "absent";
}
print "held_points: $lines lines, $differ differ from the points their files hold\n";
exit($differ == 0 ? 0 : 1);
