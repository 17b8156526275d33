# The steps of the test command (tools/test-all), as targets that GNU make runs side by side on the
# cores it is given: each preset's build and its suite, the fuzzers, the benchmarks' build, the
# release built twice and compared, the Debian package, and the screen reader's sessions.
#
# make's jobserver shares the cores among them: a step holds one of make's job slots while it runs,
# and what it runs beside that draws from the same pool, so that steps side by side never run more
# at once than there are cores.  Every build's own make draws from it (a recipe marked '+'), as do
# the release check's builds; the fuzzers are the jobs of a make of their own (tools/fuzz_tests.mk),
# one a fuzzer, which run side by side as soon as the pool gives them cores; a suite takes from the
# pool as many cores as are free when it starts, and runs that many tests at once (CTest 3.29 and
# later takes them itself, a test at a time: tools/test_steps.py says how).  The suite whose tests
# mostly wait (browsers loading pages, each wait with a limit) and the screen reader's sessions lend
# their slot to the pool while they run, and run at the normal priority; everything else runs at a
# lower one, so that those have the processor when they need it.  Within a suite CTest orders the tests, longest
# first, by the times it recorded at its last run (and their COST before there was one).
#
# The presets' builds run in lanes, a quarter as many as there are cores: each waits for the one a
# lane before it, so that each build's make has cores to use and the first builds, which head the
# longest chains of work, are done soonest: the WebAssembly build (its suite, then the screen
# reader), the fuzzers', Windows'.  The release check and the distributions' packages, the longest
# steps, which mostly run one thing at a time, start at once beside them.  The screen reader's sessions
# start once every other step has ended (doc/testing.md says why).
#
# Each recipe runs its step through tools/test_steps.py's step runner, which keeps its output in a
# log, notes how it ended, and runs nothing for a step whose needs did not pass; a step never fails
# the make, so that every other step still runs, and the summary says how each went.
#
#   make -f tools/test_steps.mk -jN -Otarget CORES=N LOGS=DIR [FUZZ_SECONDS=S] [STEP-TARGET...]
#
# With no target every step runs; `make -f tools/test_steps.mk -s steps` lists them, a step's name
# and its target a line, and `-s lanes CORES=N` the lanes of N cores.

CORES ?= $(shell nproc)
LOGS ?= build-logs
FUZZ_SECONDS ?= 60
STEP := python3 tools/test_steps.py step --logs $(LOGS)
# How many of the suite's tests that mostly wait run at once: tests that wait on a browser, a few
# more than the cores they leave free.
WAITING := $(shell n=$$(( $(CORES) / 2 )); [ $$n -lt 2 ] && n=2; [ $$n -gt 5 ] && n=5; echo $$n)

# The presets, each built and tested, the heads of the longest chains of work first.
PRESETS := wasm32-wasi fuzz windows-x64 sanitize default i686-linux aarch64-linux armhf-linux \
  ppc64el-linux s390x-linux armel-linux mipsel-linux mips64el-linux riscv64-linux soft-extended
# The builds of the presets, in the order the lanes take them.
BUILDS := $(foreach preset,$(PRESETS),build-$(preset)) build-bench
TESTS := $(foreach preset,$(PRESETS),test-$(preset))
STEPS := $(BUILDS) $(TESTS) release-check debian-package rpm-package arch-package test-screen-reader

# make takes the goals in this order, each with what it needs: a suite, once its build is done,
# before the builds after it.  The release check and the distributions' packages, each built its own
# way and mostly one thing at a time, and the longest steps but the screen reader's, start at once
# beside the lanes.
all: $(TESTS) release-check debian-package rpm-package arch-package build-bench test-screen-reader

# Every build of the whole command waits for the one LANES places before it.  A command that runs
# only some steps (their targets named) runs them as make gives them cores.
ifeq ($(filter-out all lanes,$(MAKECMDGOALS)),)
LANES := $(shell n=$$(( ($(CORES) + 2) / 4 )); [ $$n -lt 1 ] && n=1; echo $$n)
$(foreach i,$(shell seq $$(( $(LANES) + 1 )) $(words $(BUILDS))),\
  $(eval after_$(word $(i),$(BUILDS)) := $(word $(shell echo $$(( $(i) - $(LANES) ))),$(BUILDS))))
$(foreach build,$(BUILDS),$(if $(after_$(build)),$(eval $(build): | $(after_$(build)))))
endif

# name_of TARGET: the step's name, its target's first dash a space ("build fuzz"), or its own.
name_of = $(or $(name_$(1)),$(firstword $(subst -, ,$(1))) $(patsubst $(firstword $(subst -, ,$(1)))-%,%,$(1)))
name_test-screen-reader := test screen reader

# build_step PRESET, CONFIGURE-OPTIONS: the preset configured and built, its make on the jobserver.
define build_step
build-$(1):
	+@$(STEP) 'build $(1)' --nice 10 --jobserver -- \
	  sh -c 'cmake --preset $(1) $(2) >/dev/null && cmake --build --preset $(1)'
endef

define preset_steps
$(call build_step,$(1),$(2))
test-$(1): build-$(1)
	+@$(STEP) 'test $(1)' --needs 'build $(1)' $(3)
endef

# A suite of tests that compute: as many at once as the pool has cores free.
suite = --nice 10 --cores -- ctest --preset $(1) --output-on-failure --parallel '{jobs}'
$(foreach preset,$(filter-out wasm32-wasi fuzz,$(PRESETS)),$(eval $(call preset_steps,$(preset),,$(call suite,$(preset)))))
# The fuzzers: each a job of a make of its own, side by side on the cores the pool gives them.
$(eval $(call preset_steps,fuzz,-DROVNICE_FUZZ_SECONDS=$(FUZZ_SECONDS),--nice 10 --jobserver -- \
  $$(MAKE) -f tools/fuzz_tests.mk -Otarget --no-print-directory))
# The WebAssembly suite's tests mostly wait on a browser; its screen reader tests are a step of
# their own.
$(eval $(call preset_steps,wasm32-wasi,,--waits $(WAITING) -- ctest --preset wasm32-wasi \
  --label-exclude screen-reader --output-on-failure --parallel $(WAITING)))

# What a screen reader hears of the page, once every other step has ended: its sessions side by
# side where each can have an Orca of its own (the tests tell CTest whether they can).
test-screen-reader: build-wasm32-wasi | $(filter-out test-screen-reader,$(or $(MAKECMDGOALS),$(STEPS)))
	+@$(STEP) 'test screen reader' --needs 'build wasm32-wasi' --waits 2 -- \
	  ctest --preset wasm32-wasi --label-regex screen-reader --output-on-failure --parallel 2

# The benchmarks are built, not run (bench/run runs them): a change that breaks them shows here.
$(eval $(call build_step,bench,))

# The release built twice, side by side, and compared; skipped where there is no git commit to make
# it from (the source tarball).
release-check:
	+@$(STEP) 'release check' --nice 10 --jobserver -- \
	  tools/release --check --targets x86_64-linux,x86_64-windows,wasm32-wasi --out build/release-check

# Each distribution's build runs make with a -j of its own, and then mostly one thing at a time: a
# few cores are as many as it uses.
debian-package:
	+@$(STEP) 'debian package' --nice 10 --cores 4 --env 'ROVNICE_DEBIAN_JOBS={jobs}' -- \
	  tools/check-debian-package
rpm-package:
	+@$(STEP) 'rpm package' --nice 10 --cores 4 --env 'ROVNICE_RPM_JOBS={jobs}' -- \
	  tools/check-rpm-package
arch-package:
	+@$(STEP) 'arch package' --nice 10 --cores 4 --env 'ROVNICE_ARCH_JOBS={jobs}' -- \
	  tools/check-arch-package

# Each step's name and its target, a line; and the lanes, each build and the one it waits for.
steps:
	@$(foreach step,$(STEPS),echo '$(call name_of,$(step))	$(step)';)
lanes:
	@$(foreach build,$(BUILDS),echo '$(build) after $(or $(after_$(build)),nothing)';)

.PHONY: all steps lanes $(STEPS)
