#!/usr/bin/env bash
# Prints what a reader of tables should read from qt-table-fixture or listview-fixture.exe with
# N rows (2000 by default): the headers, then the rows, tab-separated.
#   tests/tools/fixture-rows.sh [N]
awk -v rows="${1:-2000}" 'BEGIN {
  print "#\tName\tSize"
  for (i = 1; i <= rows; i++)
    printf "%d\t%s\t%d\n", i, (i % 2 ? "файл-" i ".txt" : "member-" i ".dat"), i * 37
}'
