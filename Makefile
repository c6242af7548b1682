# blockfall. On a fresh Debian 12 machine these two commands do all the set-up themselves:
#
#   make run     installs what is missing, builds, starts the game
#   make test    installs what is missing, builds, runs every test
#
# `make help` lists every target with one line. A `build-<x>` target builds, a `test-<x>` target
# runs tests. docs/testing.md and docs/performance.md say what the tests and benchmarks do.

# ---- Settings (each may be given on the command line) ---------------------------------------
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
# The build trees, each configured by a preset of CMakePresets.json (named after each setting)
# in the folder the setting names; `cmake --preset <name>` makes the same tree in its default
# folder. The release tree (release, release-tests: the program, its tests and benchmarks, with
# the Debian package's flags), the sanitizers' tree (sanitizers), the Windows tree (windows,
# windows-tests: cross-built), the emscripten tree (web, web-tests: the browser's program and
# its unit tests) with the static site it assembles, the fuzzer's tree (fuzz: clang) and the
# Debian package's (package).
BUILD_DIR ?= build
SAN_DIR ?= build-asan
WIN_DIR ?= build-windows
WEB_DIR ?= build-emscripten
WEB_SITE_DIR ?= build-web
FUZZ_DIR ?= build-fuzz
PACKAGE_DIR ?= build-package
PREFIX ?= /usr/local
WEB_PORT ?= 8000
FUZZ_SECONDS ?= 60

# The sanitizers' run-time options, for the sanitizers' and the fuzzer's programs: every finding
# fatal (their flags are in cmake/BuildFlags.cmake).
SAN_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/sanitizers/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The browser tests in the release tree and the emscripten tree's site share one folder.
WEB_SITE = -DBLOCKFALL_WEB_SITE_DIR=$(abspath $(WEB_SITE_DIR))

# A tree configured from its preset (the preset, the folder, further CMake arguments), quietly;
# configuring again only re-checks the cache. The release tree's preset gives it the flags of
# the Debian package, so that the package test packages this very build. `cmake --build` is run
# without the lines of targets that are up to date.
CONFIGURE = cmake --preset $(1) -B $(2) $(3) >/dev/null
CMAKE_BUILD = scripts/cmake-build.sh
PHASE = scripts/test-phase.sh
PHASES = scripts/test-phases.sh
SUBMAKE = $(MAKE) --no-print-directory

.DEFAULT_GOAL := build

# ---- The two commands ------------------------------------------------------------------------
.PHONY: run test

run: build ## build the game and start it
	./$(BUILD_DIR)/blockfall

# In phases, one line each with its time as it ends; a phase's output goes to
# build-logs/<phase>.log, printed when it fails. Each tree's tests run beside the build of the
# next tree (scripts/test-phases.sh), never two phases on one tree: the browser's phases use
# the release tree only once its own tests have ended, and the Windows tests (which use the
# release tree's Wine tests) run last, alone.
test: test-deps ## build everything and run every test, in phases
	@echo "make test: each phase logs to build-logs/<phase>.log and prints its line as it ends"
	@start=$$(date +%s); \
	$(PHASE) release-build -- $(SUBMAKE) build-tests && \
	$(PHASES) release-tests -- $(SUBMAKE) test-release :: \
		sanitizers-build -- $(SUBMAKE) build-sanitized && \
	$(PHASES) sanitizers-tests -- $(SUBMAKE) test-sanitized :: \
		browser-build -- $(SUBMAKE) build-web build-web-tests && \
	$(PHASES) browser-tests -- $(SUBMAKE) test-web-unit test-web :: \
		windows-build -- $(SUBMAKE) build-windows-tests && \
	$(PHASE) windows-tests -- $(SUBMAKE) test-windows && \
	s=$$(($$(date +%s) - start)) && echo "make test: every phase passed in $$((s / 60))m$$((s % 60))s"

# ---- Help ------------------------------------------------------------------------------------
.PHONY: help
help: ## list the targets
	@awk -F':.*## ' '/^[a-z][a-z0-9-]*:.*## / { printf "  %-22s %s\n", $$1, $$2 }' $(MAKEFILE_LIST)

# ---- The program -----------------------------------------------------------------------------
.PHONY: deps test-deps configure configure-tests build install package icons

deps: ## install the packages the build needs (apt-get)
	@scripts/install-deps.sh run

test-deps: ## install the packages the tests need too
	@scripts/install-deps.sh test

configure: ## configure the release tree without the tests
	@$(call CONFIGURE,release,$(BUILD_DIR),$(CMAKE_FLAGS))

configure-tests: ## configure the release tree with the tests and benchmarks
	@$(call CONFIGURE,release-tests,$(BUILD_DIR),$(WEB_SITE) $(CMAKE_FLAGS))

build: deps configure ## build the program in build/
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS) --target blockfall

install: deps ## build only what is installed, and install it under PREFIX (/usr/local)
	@$(call CONFIGURE,release,$(BUILD_DIR),-DBUILD_TESTING=OFF $(CMAKE_FLAGS))
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

package: deps ## build the Debian package in build-package/dist
	@scripts/install-deps.sh package
	scripts/build-package.sh $(PACKAGE_DIR) $(JOBS)

icons: deps configure ## render the icon into data/icons, for builds that cannot render it
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS) --target blockfall_store_icons

# ---- The release tree's tests ----------------------------------------------------------------
.PHONY: build-tests test-release build-sanitized test-sanitized soak fuzz leak-check screenshot

build-tests: test-deps configure-tests ## build the program, its tests and benchmarks
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS)

# The Wine tests run in the Windows phase, the browser's in the browser phase.
test-release: build-tests ## run the release tree's tests (unit, stress, X11, Wayland, packaging)
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS) -LE 'soak-full|wine|web'

# Tests under Xvfb, Wine and of packaging run in the release tree only and are not built here.
build-sanitized: test-deps ## build the tests with AddressSanitizer and UBSan in build-asan/
	@$(call CONFIGURE,sanitizers,$(SAN_DIR))
	@$(CMAKE_BUILD) $(SAN_DIR) -j $(JOBS)

test-sanitized: build-sanitized ## run the tests under the sanitizers
	cd $(SAN_DIR) && $(SAN_ENV) ctest --output-on-failure --no-tests=error -j $(JOBS) -LE 'soak-full'

soak: build-tests ## the soak over 24 hours of virtual time at 1 ms gravity
	cd $(BUILD_DIR) && ctest --output-on-failure -L soak-full -V

# New inputs go to $(FUZZ_DIR)/corpus, crashes to $(FUZZ_DIR)/; `make test` replays the
# committed corpus in both of its trees.
fuzz: ## libFuzzer on the game for FUZZ_SECONDS, from the committed corpus
	@scripts/install-deps.sh fuzz
	@$(call CONFIGURE,fuzz,$(FUZZ_DIR))
	@$(CMAKE_BUILD) $(FUZZ_DIR) -j $(JOBS) --target blockfall_fuzz
	mkdir -p $(FUZZ_DIR)/corpus
	$(SAN_ENV) ./$(FUZZ_DIR)/tests/fuzz/blockfall_fuzz -max_total_time=$(FUZZ_SECONDS) \
		-max_len=2048 -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/ \
		$(FUZZ_DIR)/corpus tests/fuzz/corpus

leak-check: build-tests ## the real program under Xvfb and valgrind through a scripted session
	@scripts/install-deps.sh leakcheck
	scripts/leak-check.sh $(BUILD_DIR)

screenshot: test-deps configure-tests ## play the opening of a game and save docs/screenshot.png
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS) --target blockfall_screenshot
	./$(BUILD_DIR)/tools/session/blockfall_screenshot docs/screenshot.png

# ---- The browser -----------------------------------------------------------------------------
.PHONY: build-web serve-web build-web-tests test-web-unit test-web

# The icons come from the native make_icons. One emscripten tree builds the site and the unit
# tests, which compiles the framework and the game once for both.
build-web: deps configure ## build the browser's static site into build-web/
	@scripts/install-deps.sh web
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS) --target make_icons
	@./$(BUILD_DIR)/tools/make_icons $(WEB_DIR)/icons 192 512
	@./$(BUILD_DIR)/tools/make_icons --maskable $(WEB_DIR)/icons 512
	@$(call CONFIGURE,web,$(WEB_DIR),$(WEB_SITE) \
		-DBLOCKFALL_WEB_ICON_DIR=$(abspath $(WEB_DIR))/icons)
	@$(CMAKE_BUILD) $(WEB_DIR) -j $(JOBS) --target web_site
	@cd $(WEB_SITE_DIR) && ls -l

serve-web: build-web ## serve the site on 127.0.0.1 (WEB_PORT, 8000)
	@echo "Serving $(WEB_SITE_DIR) at http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends)"
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_SITE_DIR) $(WEB_PORT)

# docs/phone-portrait.png and docs/phone-landscape.png, for the README, and docs/desktop-wide.png,
# taken from the site by the browser tests' tooling; the first and the last are the install card's
# screenshots too (the site's manifest names them with their sizes).
.PHONY: phone-shots
phone-shots: build-web ## save pictures of the page on a phone and on a desktop, in docs/
	PYTHONPATH=tools python3 platforms/web/tests/e2e/phone_shots.py --site $(WEB_SITE_DIR) --out docs

build-web-tests: test-deps ## build the platform-free tests for the browser, to run under node
	@scripts/install-deps.sh web
	@$(call CONFIGURE,web-tests,$(WEB_DIR),$(WEB_SITE))
	@$(CMAKE_BUILD) $(WEB_DIR) -j $(JOBS)

test-web-unit: build-web-tests ## run the browser build's unit, stress, corpus and soak tests under node
	cd $(WEB_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS) -LE 'soak-full'

# Without a built site or without an engine's browser each of its tests reports itself skipped.
# The groups wait on the browsers far more than they compute, so more of them run at once than
# there are cores.
WEB_E2E_JOBS ?= 3
test-web: build-tests build-web ## play the site in Chromium, Firefox and WebKit (end-to-end)
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(WEB_E2E_JOBS) -L web

# ---- Windows ---------------------------------------------------------------------------------
.PHONY: configure-windows build-windows build-windows-tests test-windows

configure-windows: ## configure the Windows tree (installs MinGW-w64 where missing)
	@scripts/install-deps.sh windows
	@$(call CONFIGURE,windows,$(WIN_DIR))

build-windows: configure-windows ## cross-build blockfall.exe and its zip into build-windows/
	@$(CMAKE_BUILD) $(WIN_DIR) -j $(JOBS) --target blockfall windows_zip
	@ls -l $(WIN_DIR)/blockfall.exe $(WIN_DIR)/blockfall-*-win64.zip

build-windows-tests: test-deps ## cross-build the Windows program and its tests
	@scripts/install-deps.sh windows
	@$(call CONFIGURE,windows-tests,$(WIN_DIR))
	@$(CMAKE_BUILD) $(WIN_DIR) -j $(JOBS)

# One fresh Wine prefix: the cross-built tests, then blockfall.exe played on a private Xvfb
# (the wine tests of $(BUILD_DIR)).
test-windows: build-tests build-windows-tests ## run the Windows tests under Wine
	scripts/wine-tests.sh $(WIN_DIR) $(BUILD_DIR) $(JOBS)

# ---- Under load ------------------------------------------------------------------------------
# The tests that wait (X11, Wayland, Wine, each browser engine) RUNS times each under a load the
# machine can reproduce: two busy loops, a parallel build and a browser playing the site
# (scripts/test-under-load.sh). Run it before landing a change that touches a test that waits.
# LOAD_GROUPS names some of the groups (x11 wayland pad wine chromium firefox webkit); STOP_AT
# (seconds since the epoch) starts no round after it; LOAD_CPUS (the first two by default, or
# "all") are the CPUs it keeps to.
RUNS ?= 20
LOAD_GROUPS ?=
STOP_AT ?=
LOAD_CPUS ?=
.PHONY: test-under-load
test-under-load: build-tests build-web build-windows-tests ## the waiting tests RUNS times each under load
	RUNS=$(RUNS) STOP_AT=$(STOP_AT) LOAD_CPUS=$(LOAD_CPUS) BUILD_DIR=$(BUILD_DIR) \
		WIN_DIR=$(WIN_DIR) WEB_SITE_DIR=$(WEB_SITE_DIR) scripts/test-under-load.sh $(LOAD_GROUPS)

# ---- Benchmarks ------------------------------------------------------------------------------
.PHONY: bench bench-web build-web-bench bench-startup

# The bench copy of the site: its program can set 1 ms gravity.
build-web-bench: build-web ## build the browser benchmark's copy of the site
	@$(CMAKE_BUILD) $(WEB_DIR) -j $(JOBS) --target web_bench_site

bench-startup: test-deps configure-tests ## start-up under X11 and Wayland, each beside its floor program
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS) --target blockfall_loop_bench
	LOOP_BENCH_STARTUP_ONLY=1 scripts/loop-bench.sh $(BUILD_DIR)

bench-web: build-web-bench ## the browser's figures (docs/performance.md)
	PYTHONPATH=tools python3 bench/browser_bench.py $(WEB_SITE_DIR) $(WEB_DIR)/bench-site

bench: build-tests build-windows-tests build-web-bench ## every benchmark: repaints, loops, browser, Wine
	./$(BUILD_DIR)/bench/blockfall_bench
	PYTHONPATH=tools python3 bench/browser_bench.py $(WEB_SITE_DIR) $(WEB_DIR)/bench-site \
		| tee $(BUILD_DIR)/browser-bench.txt
	scripts/loop-bench.sh $(BUILD_DIR) $(BUILD_DIR)/browser-bench.txt
	scripts/wine-bench.sh $(WIN_DIR) $(BUILD_DIR)

# ---- Cleaning --------------------------------------------------------------------------------
.PHONY: clean
clean: ## remove every build tree
	rm -rf $(BUILD_DIR) $(SAN_DIR) $(FUZZ_DIR) $(PACKAGE_DIR) $(WIN_DIR) $(WEB_DIR) \
		$(WEB_SITE_DIR) build-logs
