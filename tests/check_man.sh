#!/bin/sh
# SPDX-License-Identifier: MIT
# The manual page must render with groff's man macros and no warning at all.
# Usage: check_man.sh PAGE
out=$(groff -man -ww -z "$1" 2>&1) || { printf '%s\n' "$out"; exit 1; }
[ -z "$out" ] || { printf '%s\n' "$out"; exit 1; }
