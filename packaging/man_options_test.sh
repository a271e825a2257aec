#!/usr/bin/env bash
# Each manual page names the long options its program's --help lists, and
# no other: a page and a --help that drift apart fail here.
#   bash packaging/man_options_test.sh PAGE.scd PROGRAM [PAGE.scd PROGRAM]...
set -uo pipefail
status=0
while (($# >= 2)); do
  page=$1 program=$2
  shift 2
  # A build that makes only some programs (the sanitizer build) has no page to check against.
  [[ -x $program ]] || { echo "$(basename "$program") is not built here"; exit 77; }
  # The options a page documents are the bold terms of its OPTIONS section.
  in_page=$(awk '/^# OPTIONS/ { on = 1; next } /^# / { on = 0 } on' "$page" | grep -o '\*--[a-z0-9-]*\*' | tr -d '*' | sort -u)
  in_help=$(QT_QPA_PLATFORM=offscreen "$program" --help | grep -o -- '--[a-z0-9][a-z0-9-]*' | sort -u)
  if [[ -z $in_page || -z $in_help ]]; then
    echo "$(basename "$page"): no options found (page: ${in_page:-none}; help: ${in_help:-none})"
    status=1
  elif [[ $in_page != "$in_help" ]]; then
    echo "$(basename "$page") and $(basename "$program") --help name different options:"
    diff <(echo "$in_page") <(echo "$in_help") | sed -n 's/^</  only on the page:/p; s/^>/  only in --help:/p'
    status=1
  fi
done
((status == 0)) && echo "manual pages and --help agree"
exit $status
