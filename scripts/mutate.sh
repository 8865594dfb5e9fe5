#!/usr/bin/env bash
# Mutation runner: puts one small fault at a time into the code, rebuilds,
# runs the fast tests and restores the file, to show which faults the tests
# catch. A tool for developers; ./test.sh does not run it.
#
#   scripts/mutate.sh                      # every list in scripts/mutations/
#   scripts/mutate.sh scripts/mutations/engine.txt
#   scripts/mutate.sh --check [lists...]  # only finds STALE lines, builds nothing
#
# A list holds one mutation a line; a line starting with '#' and an empty
# line are skipped:
#
#   path ||| exact original text ||| replacement text [||| ctest regex]
#
# The path is relative to the repository. The first occurrence of the
# original text in the file is replaced; a line whose text is not found is
# reported STALE. In both texts \n stands for a line break, so that a
# mutation can span lines. The optional fourth field narrows the tests run for that
# mutation (ctest -R); without it every fast test runs.
#
# Environment:
#   FUSEWICK_BUILD_DIR       the configured build folder (default ./build)
#   FUSEWICK_MUTATE_EXCLUDE  ctest -E regex of the tests left out: the slow ones
#                            and those that draw under Xvfb
#   FUSEWICK_MUTATE_JOBS     parallel ctest jobs (default 6)
#
# Every outcome is KILLED (some test failed), SURVIVED (all passed),
# BUILD-FAIL (the mutated code does not build) or STALE; a summary follows.
# The file is restored byte for byte after each mutation, also on Ctrl+C.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${FUSEWICK_BUILD_DIR:-$root/build}"
exclude="${FUSEWICK_MUTATE_EXCLUDE:-EndToEnd|Robust|Screenshot|RealWindow|PlatformDraw|PlatformInput|PlatformWindow|ModelPicture|SameBytesOnEveryRun}"
jobs="${FUSEWICK_MUTATE_JOBS:-6}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

if [ ! -f "$build_dir/build.ninja" ]; then
  echo "No configured build in $build_dir (run scripts/setup.sh first)" >&2
  exit 2
fi

check_only=0
if [ "${1:-}" = "--check" ]; then
  check_only=1
  shift
fi
lists=("$@")
if ((${#lists[@]} == 0)); then
  shopt -s nullglob
  lists=("$root"/scripts/mutations/*.txt)
fi
if ((${#lists[@]} == 0)); then
  echo "No mutation lists" >&2
  exit 2
fi

work="$(mktemp -d)"
backup="$work/original"
current=""  # the file that holds a mutation right now

restore() {
  if [ -n "$current" ]; then
    cat "$backup" >"$current"
    current=""
  fi
}
on_signal() {
  restore
  echo
  echo "Interrupted; the last mutated file is restored." >&2
  rm -rf "$work"
  exit 130
}
trap on_signal INT TERM
trap 'restore; rm -rf "$work"' EXIT

# Replaces the first occurrence of $2 in file $1 by $3; fails if absent.
apply_mutation() {
  ORIGINAL="$2" REPLACEMENT="$3" perl -0777 -i -pe '
    BEGIN { ($o, $r) = map { s/\\n/\n/gr } ($ENV{ORIGINAL}, $ENV{REPLACEMENT}); $found = 0 }
    my $at = index($_, $o);
    if ($at >= 0) { substr($_, $at, length($o)) = $r; $found = 1 }
    END { exit($found ? 0 : 3) }' "$1"
}

trim() {
  local s="$1"
  s="${s#"${s%%[![:space:]]*}"}"
  s="${s%"${s##*[![:space:]]}"}"
  printf '%s' "$s"
}

killed=0 survived=0 build_failed=0 stale=0 number=0
survivors=()
results="$work/results"
: >"$results"

for list in "${lists[@]}"; do
  while IFS= read -r line || [ -n "$line" ]; do
    [[ -z "$(trim "$line")" || "$(trim "$line")" == \#* ]] && continue
    # Split on '|||' into up to four fields.
    rest="$line"
    fields=()
    while [[ "$rest" == *"|||"* ]]; do
      fields+=("$(trim "${rest%%|||*}")")
      rest="${rest#*|||}"
    done
    fields+=("$(trim "$rest")")
    if ((${#fields[@]} < 3)); then
      echo "Malformed line in $list: $line" >&2
      continue
    fi
    path="${fields[0]}" original="${fields[1]}" replacement="${fields[2]}" regex="${fields[3]:-}"
    number=$((number + 1))
    label="#$number $path: '$original' -> '$replacement'"
    file="$root/$path"
    detail=""

    if ((check_only)); then
      # On a copy, so that the build sees no change.
      if [ -f "$file" ] && cp "$file" "$work/probe" && apply_mutation "$work/probe" "$original" "$replacement"; then
        continue
      fi
      outcome=STALE
      stale=$((stale + 1))
    elif [ -f "$file" ] && cp -p "$file" "$backup" && current="$file" &&
      apply_mutation "$file" "$original" "$replacement"; then
      if ! ninja -C "$build_dir" -j 8 >"$work/build.log" 2>&1; then
        outcome=BUILD-FAIL
        build_failed=$((build_failed + 1))
      else
        test_args=(--test-dir "$build_dir" -j "$jobs" --timeout 120 --stop-on-failure -E "$exclude")
        [ -n "$regex" ] && test_args+=(-R "$regex")
        if ctest "${test_args[@]}" >"$work/test.log" 2>&1; then
          outcome=SURVIVED
          survived=$((survived + 1))
          survivors+=("$label")
        else
          outcome=KILLED
          killed=$((killed + 1))
          # The first failing test, for the report.
          detail="$(grep -m1 -E '\*\*\*(Failed|Exception|Timeout)' "$work/test.log" |
            sed -E 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: //; s/ +\.+.*//')"
        fi
      fi
      restore
    else
      restore
      outcome=STALE
      stale=$((stale + 1))
    fi
    printf '%-10s %s%s\n' "$outcome" "$label" "${detail:+  [$detail]}" | tee -a "$results"
  done <"$list"
done

# Leave the build matching the restored sources.
if ((!check_only)); then
  ninja -C "$build_dir" -j 8 >/dev/null 2>&1 || echo "Warning: the final rebuild failed" >&2
fi

echo
echo "Summary: $number mutations: $killed killed, $survived survived, $build_failed did not build, $stale stale"
if ((${#survivors[@]})); then
  echo "Survivors:"
  printf '  %s\n' "${survivors[@]}"
fi
((survived == 0 && stale == 0))
