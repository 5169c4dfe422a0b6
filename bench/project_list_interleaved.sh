#!/bin/sh
# Runs the project listing and its floor in turns on the same fixture, ROUNDS times, and prints
# each run's microseconds per project, then per program the median and the range.
# Usage: bench/project_list_interleaved.sh BUILD_DIR [ROUNDS] [PROJECTS] [OTHER_LISTING_BENCH]
# OTHER_LISTING_BENCH, when given, is a second project_list_bench (say, of another commit) run
# in the same turns with one reader.
set -eu
build=$1
rounds=${2:-9}
projects=${3:-1000}
other=${4:-}
per_project() {
    "$@" --benchmark_min_time=0.3 2>/dev/null | sed -n 's/.*per_project=\([0-9.]*\)\(.\)s.*/\1 \2/p' |
        awk '{v = $1; if ($2 == "m") v *= 1000; if ($2 == "n") v /= 1000; print v}'
}
for round in $(seq "$rounds"); do
    [ -n "$other" ] && echo "other-1 $(per_project "$other" --benchmark_filter="projects:$projects/readers:1/")"
    echo "floor $(per_project "$build/bench/project_list_floor" --benchmark_filter="projects:$projects/")"
    echo "listing-1 $(per_project "$build/bench/project_list_bench" --benchmark_filter="projects:$projects/readers:1/")"
    echo "listing-8 $(per_project "$build/bench/project_list_bench" --benchmark_filter="projects:$projects/readers:8/")"
done | tee /dev/stderr | sort -k1,1 -k2,2n | awk '
    { v[$1, ++n[$1]] = $2 }
    END { for (k in n) { c = n[k]; m = c % 2 ? v[k, (c + 1) / 2] : (v[k, c / 2] + v[k, c / 2 + 1]) / 2;
          printf "%-10s median %7.2f us  range %7.2f - %7.2f  (%d runs)\n", k, m, v[k, 1], v[k, c], c } }'
