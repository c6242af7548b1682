# Front door: `make run` and `make test` do all the set-up on a fresh Debian 12 machine.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all run test test-release build build-tests configure configure-tests deps test-deps bench clean
.PHONY: test-web-e2e

all: build

deps:
	@scripts/install-deps.sh run

test-deps:
	@scripts/install-deps.sh test

# `cmake --build` without the lines of targets that are up to date.
CMAKE_BUILD = scripts/cmake-build.sh

# Configuring an existing build tree only re-checks the cache, so it is cheap to repeat;
# repeating it lets `make test` pick up test packages installed after a `make run`. The program
# is built with the flags of its Debian package (scripts/debian-build-flags.sh: optimised, with
# all of Debian's hardening), so the package test packages this very build; without
# dpkg-buildflags the build type is Release. The tests and benchmarks are built only where asked
# for.
CONFIGURE = scripts/configure-build.sh

configure:
	@$(CONFIGURE) $(BUILD_DIR) $(CMAKE_FLAGS)

configure-tests:
	@$(CONFIGURE) $(BUILD_DIR) -DBUILD_TESTING=ON $(CMAKE_FLAGS)

build: deps configure
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS) --target blockfall

run: build
	./$(BUILD_DIR)/blockfall

build-tests: test-deps configure-tests
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS)

# `make test` runs in phases, one line each with its time as it ends; a phase's output goes to
# build-logs/<phase>.log, printed when the phase fails (scripts/test-phase.sh). Each tree's tests
# run beside the build of the next tree (scripts/test-phases.sh), never two phases on one tree:
# the browser's phases use the release tree only once its own tests have ended, and the Windows
# tests (which use the release tree's wine tests) run last, alone.
PHASE = scripts/test-phase.sh
PHASES = scripts/test-phases.sh
SUBMAKE = $(MAKE) --no-print-directory
TEST_START := $(shell date +%s)

test: test-deps
	@echo "make test: each phase logs to build-logs/<phase>.log and prints its line as it ends"
	@$(PHASE) release-build -- $(SUBMAKE) build-tests
	@$(PHASES) release-tests -- $(SUBMAKE) test-release :: \
		sanitizers-build -- $(SUBMAKE) build-sanitized
	@$(PHASES) sanitizers-tests -- $(SUBMAKE) test-sanitized :: \
		browser-build -- $(SUBMAKE) web web-tests
	@$(PHASES) browser-tests -- $(SUBMAKE) test-web test-web-e2e :: \
		windows-build -- $(SUBMAKE) windows-tests
	@$(PHASE) windows-tests -- $(SUBMAKE) test-windows
	@s=$$(($$(date +%s) - $(TEST_START))); echo "make test: every phase passed in $$((s / 60))m$$((s % 60))s"

# The release tree's tests (the wine tests run in the Windows phase, the web ones in the
# browser phase).
test-release: build-tests
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS) -LE 'soak-full|wine|web'

# The browser's end-to-end tests: the site in build-web/ played in headless Chromium
# (tests/web). Without a built site or without chromium each test reports itself skipped.
test-web-e2e: build-tests web
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) -L web

# The browser's loop figures, in headless Chromium on the site in build-web/ (built by
# `make web`): transfer size, load to first frame, idle CPU, key to frame; and on the
# benchmark's copy of the site (its program can set 1 ms gravity): ticks/s, CPU and frames/s
# at 1 ms gravity in a visible and in a hidden tab.
.PHONY: bench-web web-bench-site
web-bench-site: web
	@$(WEB_ENV) $(CMAKE_BUILD) $(WEB_DIR) -j $(JOBS) --target web_bench_site

bench-web: web-bench-site
	python3 bench/browser_bench.py $(WEB_SITE_DIR) $(WEB_DIR)/bench-site

# The browser's figures go into the loop table's Browser column.
bench: build-tests windows-tests web-bench-site
	./$(BUILD_DIR)/bench/blockfall_bench
	python3 bench/browser_bench.py $(WEB_SITE_DIR) $(WEB_DIR)/bench-site \
		| tee $(BUILD_DIR)/browser-bench.txt
	scripts/loop-bench.sh $(BUILD_DIR) $(BUILD_DIR)/browser-bench.txt
	scripts/wine-bench.sh $(WIN_DIR)

# Every build tree: the program's and tests', the sanitizers', the fuzzer's, the package's, the
# Windows and the browser ones.
clean:
	rm -rf $(BUILD_DIR) $(SAN_DIR) $(FUZZ_DIR) $(PACKAGE_DIR) $(WIN_DIR) $(WEB_DIR) \
		$(WEB_SITE_DIR) $(WEB_TEST_DIR) build-logs

# The Windows program, cross-built with MinGW-w64 into $(WIN_DIR): blockfall.exe and
# blockfall-<version>-win64.zip (the program, README.md and LICENSE).
WIN_DIR ?= build-windows
.PHONY: windows windows-configure windows-tests test-windows

windows-configure:
	@scripts/install-deps.sh windows
	@cmake -S . -B $(WIN_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake >/dev/null

windows: windows-configure
	@$(CMAKE_BUILD) $(WIN_DIR) -j $(JOBS) --target blockfall windows_zip
	@ls -l $(WIN_DIR)/blockfall.exe $(WIN_DIR)/blockfall-*-win64.zip

# Everything of the Windows tree: the program and its tests.
windows-tests: test-deps windows-configure
	@cmake -S . -B $(WIN_DIR) -DBUILD_TESTING=ON >/dev/null
	@$(CMAKE_BUILD) $(WIN_DIR) -j $(JOBS)

# The Windows tests under Wine, in one fresh Wine prefix: the cross-built unit, stress, corpus
# and soak tests, then blockfall.exe played on a private Xvfb (the wine tests of $(BUILD_DIR)).
test-windows: build-tests windows-tests
	scripts/wine-tests.sh $(WIN_DIR) $(BUILD_DIR) $(JOBS)

# Installing as a desktop application: the program, its desktop entry, icons and AppStream
# metadata under $(PREFIX) (root is needed for the default).
PREFIX ?= /usr/local

.PHONY: install package icons

# Builds only what is installed, not the tests.
install: deps
	@$(CONFIGURE) $(BUILD_DIR) -DBUILD_TESTING=OFF $(CMAKE_FLAGS)
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# A Debian package in $(PACKAGE_DIR)/dist, built in a tree of its own with Debian's layout and
# flags. Its dependencies come from dpkg-shlibdeps (dpkg-dev). (The package test of `make test`
# packages the program of $(BUILD_DIR), built with the same flags.)
PACKAGE_DIR ?= build-package
package: deps
	@scripts/install-deps.sh package
	scripts/build-package.sh $(PACKAGE_DIR) $(JOBS)

# Refreshes the icon renderings in data/icons, which builds that cannot run make_icons install.
icons: deps configure
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS) --target blockfall_store_icons

# Plays the opening of a game on a private Xvfb display and saves the window as
# docs/screenshot.png.
.PHONY: screenshot
screenshot: test-deps configure-tests
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS) --target blockfall_screenshot
	./$(BUILD_DIR)/tools/session/blockfall_screenshot docs/screenshot.png

# The test suite again in a second tree built with AddressSanitizer and UndefinedBehaviorSanitizer,
# every finding fatal. Tests under Xvfb (e2e), Wine and of packaging run in the release tree only,
# and are not built here. Line tables (-g1) are all the reports need to name files and lines.
SAN_DIR ?= build-asan
SAN_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer
SAN_ENV = ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/sanitizers/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

.PHONY: build-sanitized test-sanitized soak fuzz leak-check

build-sanitized: test-deps
	@cmake -S . -B $(SAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
		-DCMAKE_CXX_FLAGS="$(SAN_FLAGS)" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
		-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DBUILD_TESTING=ON \
		-DBLOCKFALL_PROGRAM_TESTS=OFF >/dev/null
	@$(CMAKE_BUILD) $(SAN_DIR) -j $(JOBS)

test-sanitized: build-sanitized
	cd $(SAN_DIR) && $(SAN_ENV) ctest --output-on-failure --no-tests=error -j $(JOBS) \
		-LE 'soak-full'

# The soak over 24 hours of virtual time at 1 ms gravity (`make test` runs a shorter one).
soak: build-tests
	cd $(BUILD_DIR) && ctest --output-on-failure -L soak-full -V

# libFuzzer on the game (clang, address and undefined-behaviour sanitizers) for FUZZ_SECONDS,
# starting from the committed corpus; new inputs go to $(FUZZ_DIR)/corpus, crashes to
# $(FUZZ_DIR)/. `make test` replays the committed corpus in both of its trees.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps.sh fuzz
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
		-DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DBLOCKFALL_LIBFUZZER=ON \
		-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DBUILD_TESTING=ON >/dev/null
	@$(CMAKE_BUILD) $(FUZZ_DIR) -j $(JOBS) --target blockfall_fuzz
	mkdir -p $(FUZZ_DIR)/corpus
	$(SAN_ENV) ./$(FUZZ_DIR)/tests/fuzz/blockfall_fuzz -max_total_time=$(FUZZ_SECONDS) \
		-max_len=2048 -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/ \
		$(FUZZ_DIR)/corpus tests/fuzz/corpus

# The real program under Xvfb and valgrind memcheck through a scripted session.
leak-check: build-tests
	@scripts/install-deps.sh leakcheck
	scripts/leak-check.sh $(BUILD_DIR)

# The browser: Debian's emscripten builds the program into $(WEB_DIR), which assembles the static
# site in $(WEB_SITE_DIR) (the page, blockfall.js and .wasm, icons, manifest, service worker,
# font); the icons come from the native make_icons. `make serve-web` serves the site on the
# loopback address. The unit tests built for the browser run under node from the same tree, which
# compiles the framework and the game once for both.
WEB_DIR ?= build-emscripten
WEB_SITE_DIR ?= build-web
WEB_TEST_DIR ?= $(WEB_DIR)
WEB_PORT ?= 8000
# Debian's emscripten runs its JavaScript tools with node; they find their modules there only.
WEB_ENV = NODE_PATH=/usr/share/nodejs
WEB_CMAKE_FLAGS = -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
	"-DCMAKE_CROSSCOMPILING_EMULATOR=node;--no-experimental-fetch"
.PHONY: web serve-web web-tests test-web

web: deps configure
	@scripts/install-deps.sh web
	@$(CMAKE_BUILD) $(BUILD_DIR) -j $(JOBS) --target make_icons
	@./$(BUILD_DIR)/tools/make_icons $(WEB_DIR)/icons 192 512
	@$(WEB_ENV) cmake -S . -B $(WEB_DIR) $(WEB_CMAKE_FLAGS) \
		-DBLOCKFALL_WEB_SITE_DIR=$(CURDIR)/$(WEB_SITE_DIR) \
		-DBLOCKFALL_WEB_ICON_DIR=$(CURDIR)/$(WEB_DIR)/icons >/dev/null
	@$(WEB_ENV) $(CMAKE_BUILD) $(WEB_DIR) -j $(JOBS) --target web_site
	@cd $(WEB_SITE_DIR) && ls -l

serve-web: web
	@echo "Serving $(WEB_SITE_DIR) at http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C ends)"
	python3 -m http.server --bind 127.0.0.1 --directory $(WEB_SITE_DIR) $(WEB_PORT)

web-tests: test-deps
	@scripts/install-deps.sh web
	@$(WEB_ENV) cmake -S . -B $(WEB_TEST_DIR) $(WEB_CMAKE_FLAGS) -DBUILD_TESTING=ON >/dev/null
	@$(WEB_ENV) $(CMAKE_BUILD) $(WEB_TEST_DIR) -j $(JOBS)

# The tests that are not about a platform, built for the browser and run under node.
test-web: web-tests
	cd $(WEB_TEST_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS) -LE 'soak-full'

# The timing-sensitive test groups (X11, Wayland, Wine, the browser's) RUNS times each under a
# load the machine can reproduce: two busy loops, a parallel build and a browser playing the site
# (scripts/test-under-load.sh). Run it before landing a change that touches a test that waits.
# LOAD_GROUPS names some of the groups (x11 wayland wine chromium); the default is all of them.
RUNS ?= 20
LOAD_GROUPS ?=
.PHONY: test-under-load
test-under-load: build-tests web windows-tests
	RUNS=$(RUNS) BUILD_DIR=$(BUILD_DIR) WIN_DIR=$(WIN_DIR) WEB_SITE_DIR=$(WEB_SITE_DIR) \
		scripts/test-under-load.sh $(LOAD_GROUPS)
