#!/usr/bin/env bash
# make lint: clang-tidy (the bugprone checks of .clang-tidy) over every .cpp
# under src/, then a clang-format check of the C++ sources in src/, tests/,
# bench/ and fuzz/. Changes nothing; exits non-zero when either finds
# something. LINT_JOBS sets how many clang-tidy processes run at once
# (default 4).
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh clang-tidy clang-format || exit 1

# clang-tidy reads the flags of each file from the dev build's compile
# database; configuring is enough, nothing needs to be built.
cmake --preset dev >/dev/null || exit 1

jobs="${LINT_JOBS:-4}"
status=0

echo "== clang-tidy (src/, $jobs at a time)"
# Every finding counts as an error, so that the exit status says whether
# there was any.
# Only the files this host builds: another host's file (the phone's log
# output) has no compile flags here and its platform headers are missing.
log="$(mktemp)"
find src -name '*.cpp' | sort |
    while read -r file; do
        if grep -qF "\"$PWD/$file\"" build/dev/compile_commands.json; then
            printf '%s\0' "$file"
        fi
    done |
    xargs -0 -r -n 4 -P "$jobs" clang-tidy -p build/dev --quiet --warnings-as-errors='*' \
        >"$log" 2>&1
tidy_status=$?
# Keep the findings, drop clang-tidy's counts of what it left out.
grep -v -e '^[0-9]* warnings\( and [0-9]* errors\?\)\? generated\.$' \
        -e '^Suppressed [0-9]* warnings' -e '^Use -header-filter=' "$log"
rm -f "$log"
if [ "$tidy_status" -ne 0 ]; then
    status=1
    echo "clang-tidy: findings above"
else
    echo "clang-tidy: clean"
fi

echo "== clang-format"
if ! git ls-files -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
        'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' |
    xargs -0 -r clang-format --dry-run --Werror; then
    status=1
    echo "clang-format: files above differ (clang-format -i FILE reformats one)"
else
    echo "clang-format: clean"
fi

exit "$status"
