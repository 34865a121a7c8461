#!/usr/bin/env bash
# The programs' command lines without a display, as a table: the help
# spellings print the usage on standard output and exit 0; a mistyped option,
# a missing value or a number out of its range exits 1 with the reason (and
# for the GUIs the usage) on standard error; a run's failure names the path
# on standard error. No case may need a display: DISPLAY, WAYLAND_DISPLAY
# and QT_QPA_PLATFORM are unset, so a GUI that started Qt would abort.
#   scripts/command-line-test.sh [build dir]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
work=$(mktemp -d /tmp/vandra-command-lines.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/tree/docs" "$work/empty"
echo text >"$work/tree/docs/a.txt"
T=$work/tree
E=$work/empty
# A report for -show_report.
VANDRA_HOME="$work/home" "$build/bin/vandra" -classify -dir "$T" -save_report "$work/r.qzr" -no_results >/dev/null
R=$work/r.qzr
failures=0

# program | arguments (split on blanks) | exit code | standard output holds | standard error holds
# "" checks nothing; "EMPTY" wants the stream empty.
cases=(
    "vandra|-help|0|Command Line Syntax|EMPTY"
    "vandra|--help|0|Command Line Syntax|EMPTY"
    "vandra|-h|0|Command Line Syntax|EMPTY"
    "vandra|-classify -dir $T|0|File Classification Results|EMPTY"
    "vandra|-clasify|1||Invalid Command Line - -clasify: unknown option"
    "vandra||1|Command Line Syntax|Invalid Command Line"
    "vandra|-classify -dir $T -scanners 99|1||-scanners: '99' is not a whole number from 1 to 16"
    "vandra|-classify -dir $T -streams 0|1||-streams: '0' is not a whole number from 1 to 16"
    "vandra|-classify -dir $T -scanners -3|1||-scanners: '-3' is not a whole number from 1 to 16"
    "vandra|-show_report $R -save_to_database|1||(a classification run saves its reports: -classify -dir ... -save_to_database)"
    "vandra|-show_report $R -save_csv_report $work/x.csv|1||(a classification run saves its reports: -classify -dir ... -save_csv_report PATH)"
    "vandra|-classify -dir $E -save_csv_report $work/e.csv|0||No report saved: the run found no file to classify in its inputs."
    "vandra|-classify -dir $T/missing|1||Cannot access the input directories: $T/missing: No such file or directory"
    "vandra|-validate_report $T/none.qzr|1||The specified report file does not exist - $T/none.qzr"
    "vandra|-server_export_reports -reports_dir $T/missing|1||The specified reports directory does not exist - $T/missing"
    "vandra|-test $T/missing|1||$T/missing - Test directory does not exist."
    "vandras|-help|0|Usage: vandras|EMPTY"
    "vandrac|-help|0|Usage: vandrac|EMPTY"
    "vandrac|--help|0|Usage: vandrac|EMPTY"
    "vandrac|-h|0|Usage: vandrac|EMPTY"
    "vandrac|-bogus|1|EMPTY|vandrac: unknown option -bogus"
    "vandrac|-host|1|EMPTY|vandrac: -host needs a value (HOST)"
    "vandrac|-host h -port 0|1|EMPTY|vandrac: -port: '0' is not a whole number from 1 to 65535"
    "vandrac|stray|1|EMPTY|vandrac: unexpected argument 'stray'"
    "vandrac|-platform offscreen -style=fusion -bogus|1|EMPTY|vandrac: unknown option -bogus"
    "vandrag|-help|0|Usage: vandrag|EMPTY"
    "vandrag|--help|0|Usage: vandrag|EMPTY"
    "vandrag|-shell|1|EMPTY|vandrag: -shell needs a value (FILE)"
    "vandrag|-execute|1|EMPTY|vandrag: -execute needs a value (PROFILE)"
    "vandrag|-excute 2|1|EMPTY|vandrag: unknown option -excute"
    "vandra-classify|-help|0|Usage: vandra-classify|EMPTY"
    "vandra-classify|--help|0|Usage: vandra-classify|EMPTY"
    "vandra-classify||1|EMPTY|vandra-classify: no folder given"
    "vandra-classify|-x $T|1|EMPTY|vandra-classify: unknown option -x"
)

for row in "${cases[@]}"; do
    IFS='|' read -r program args code want_out want_err <<<"$row"
    # shellcheck disable=SC2086 # the table's arguments are split on blanks
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM VANDRA_HOME="$work/home" HOME="$work/home" \
        "$build/bin/$program" $args </dev/null >"$work/out" 2>"$work/err"
    got=$?
    problem=
    [ "$got" = "$code" ] || problem="exit $got, not $code"
    # The usage of a GUI on an error goes to standard error with the reason.
    case $program in vandrac | vandrag | vandra-classify)
        [ "$code" = 1 ] && ! grep -q '^Usage: ' "$work/err" && problem="$problem; no usage on stderr" ;;
    esac
    for stream in out err; do
        want=$([ $stream = out ] && echo "$want_out" || echo "$want_err")
        if [ "$want" = EMPTY ]; then
            [ -s "$work/$stream" ] && problem="$problem; std$stream not empty"
        elif [ -n "$want" ]; then
            grep -qF -- "$want" "$work/$stream" || problem="$problem; std$stream lacks \"$want\""
        fi
    done
    if [ -n "$problem" ]; then
        failures=$((failures + 1))
        echo "FAIL $program $args: ${problem#; }"
        echo "--- stdout:"
        head -20 "$work/out"
        echo "--- stderr:"
        head -20 "$work/err"
    else
        echo "ok   $program $args"
    fi
done
echo "command-line-test: ${#cases[@]} cases, $failures failed"
[ "$failures" = 0 ]
