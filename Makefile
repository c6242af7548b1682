# Front door: `make run` and `make test` do all the set-up on a fresh Debian 12 machine.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all run test build build-tests configure deps test-deps bench clean

all: build

deps:
	@scripts/install-deps.sh run

test-deps:
	@scripts/install-deps.sh test

# Configuring an existing build tree only re-checks the cache, so it is cheap to repeat;
# repeating it lets `make test` pick up test packages installed after a `make run`.
configure:
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target blockfall

run: build
	./$(BUILD_DIR)/blockfall

build-tests: test-deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build-tests
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

bench: build-tests
	./$(BUILD_DIR)/bench/blockfall_bench

clean:
	rm -rf $(BUILD_DIR)

# Installing as a desktop application: the program, its desktop entry, icons and AppStream
# metadata under $(PREFIX) (root is needed for the default).
PREFIX ?= /usr/local

.PHONY: install package

install: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# A Debian package in $(BUILD_DIR)/dist. Its dependencies come from dpkg-shlibdeps (dpkg-dev).
package: deps configure
	@scripts/install-deps.sh package
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cd $(BUILD_DIR) && cpack

# Plays the opening of a game on a private Xvfb display and saves the window as
# docs/screenshot.png.
.PHONY: screenshot
screenshot: test-deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target blockfall_screenshot
	./$(BUILD_DIR)/tests/e2e/blockfall_screenshot docs/screenshot.png
