# Sourced by the package tests.  expect_same_runs SCRATCH REFERENCE CANDIDATE [EMULATOR...] runs
# both programs (under the emulator, if one is given) on a few inputs and fails, naming the input,
# where their standard output, standard error or exit code differ.  SCRATCH holds their output.

# One run as one text: the exit code, then standard output and standard error.
recorded_run() {
  local scratch=$1 input=$2
  shift 2
  local status=0
  printf '%b' "$input" | "$@" >"$scratch/out" 2>"$scratch/err" || status=$?
  printf 'exit %s\n' "$status"
  od -An -c "$scratch/out" "$scratch/err"
}

expect_same_runs() {
  local scratch=$1 reference=$2 candidate=$3
  shift 3
  local input
  for input in '3 4\n\n' '1 -1.26e50\n\n' '0 0\n' '3,4\n5\n'; do
    if [ "$(recorded_run "$scratch" "$input" "$@" "$candidate")" != \
      "$(recorded_run "$scratch" "$input" "$@" "$reference")" ]; then
      echo "$candidate differs from $reference on input $input" >&2
      exit 1
    fi
  done
}
