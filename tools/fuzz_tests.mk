# The fuzzers of the fuzz preset's suite, each a job of this make, so that a make that shares its
# jobserver (tools/test_steps.mk) runs them side by side as soon as it has the cores: CTest before
# 3.29 runs a suite's tests on a number of jobs fixed as it starts, and the cores come free one by
# one as the builds beside it end.  Each runs alone under CTest, with its properties and limits.
#
#   make -f tools/fuzz_tests.mk [-jN]
FUZZERS := $(shell ctest --preset fuzz --show-only=json-v1 2>/dev/null | \
  python3 -c 'import json, sys; print(" ".join(test["name"] for test in json.load(sys.stdin)["tests"]))')

all: $(FUZZERS)
ifeq ($(FUZZERS),)
	@echo 'the fuzz preset has no fuzzers: build it first (cmake --preset fuzz && cmake --build --preset fuzz)' >&2
	@false
endif

$(FUZZERS):
	@ctest --preset fuzz --tests-regex '^$@$$' --output-on-failure --no-tests=error

.PHONY: all $(FUZZERS)
