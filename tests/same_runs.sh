# Sourced by the package tests.  expect_same_runs SCRATCH REFERENCE CANDIDATE [EMULATOR...] runs
# both programs (under the emulator, if one is given) on a few inputs and fails, naming the input
# and showing both runs byte by byte, where their standard output, standard error or exit code
# differ.  SCRATCH holds their output.  A run that has not ended in RUN_LIMIT seconds is stopped,
# and fails the comparison even where the other run was stopped too.

RUN_LIMIT=${RUN_LIMIT:-20}

# One run as one text: the exit code (or that it was stopped), then standard output and standard
# error, each as a hex dump with the characters beside it.
recorded_run() {
  local scratch=$1 input=$2
  shift 2
  local status=0
  printf '%b' "$input" | timeout --kill-after=5 "$RUN_LIMIT" "$@" >"$scratch/out" 2>"$scratch/err" ||
    status=$?
  case $status in
    124 | 137) printf 'stopped: no end within %s s\n' "$RUN_LIMIT" ;;
    *) printf 'exit %s\n' "$status" ;;
  esac
  printf 'standard output:\n'
  od -A x -t x1z -v "$scratch/out"
  printf 'standard error:\n'
  od -A x -t x1z -v "$scratch/err"
}

expect_same_runs() {
  local scratch=$1 reference=$2 candidate=$3
  shift 3
  local input expected got
  for input in '3 4\n\n' '1 -1.26e50\n\n' '0 0\n' '3,4\n5\n'; do
    got=$(recorded_run "$scratch" "$input" "$@" "$candidate")
    expected=$(recorded_run "$scratch" "$input" "$@" "$reference")
    if [[ $got == stopped* || $expected == stopped* ]]; then
      {
        echo "on input $input, a run did not end within $RUN_LIMIT s and was stopped:"
        echo "the reference's run ($reference):"
        echo "$expected"
        echo "the candidate's run ($candidate):"
        echo "$got"
      } >&2
      exit 1
    fi
    if [ "$got" != "$expected" ]; then
      {
        echo "$candidate differs from $reference on input $input:"
        # diff exits 1 when the runs differ, which they do here: under set -e that would end the
        # script before both runs are shown.
        diff <(echo "$expected") <(echo "$got") | sed 's/^</  reference:/; s/^>/  candidate:/' || true
        echo "the reference's run:"
        echo "$expected"
        echo "the candidate's run:"
        echo "$got"
      } >&2
      exit 1
    fi
  done
}
