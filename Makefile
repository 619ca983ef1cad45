# Tallyquill: `make run` starts the program, `make test` runs every test. `make help` lists the rest.
SHELL := /bin/bash
.DEFAULT_GOAL := help

BUILD       ?= build
HOST_BUILD  := $(BUILD)/host
TEST_BUILD  := $(BUILD)/host-test
BENCH_BUILD := $(BUILD)/host-bench
JOBS        ?= $(shell nproc)
WEB_SOURCES := $(shell find web/src web/public web/index.html web/vite.config.ts web/scripts/narrowPseudoReset.ts web/scripts/copy-fonts.mjs web/scripts/interface-arabic-font.py web/package-lock.json -type f 2>/dev/null)

.PHONY: help setup web host run test test-host test-web test-browser test-desktop test-web-desktop test-e2e bench bench-build clean

help: ## list the targets
	@grep -E '^[a-z0-9-]+:.*## ' $(MAKEFILE_LIST) | sed -E 's/:.*## /\t/' | expand -t 16

setup: ## install missing Debian packages and the pinned npm packages
	@scripts/setup.sh

web/dist/index.html: $(WEB_SOURCES) | setup
	@cd web && npm run --silent build

web: setup web/dist/index.html ## build the web UI into web/dist

host: web ## build the desktop program (build/host/tallyquill)
	@cmake -S host -B $(HOST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQ_TESTS=OFF >/dev/null
	@cmake --build $(HOST_BUILD) -j $(JOBS)

run: host ## build everything and start the program
	@$(HOST_BUILD)/tallyquill

# The builds come first, so no compiler competes with a suite for the cores. Then three lanes: the
# browser suite (Chromium busy most of its time); the unit suite and then the desktop suite, which
# mostly waits on the program's start-ups, its windows and the print queue, so it shares the
# browser suite's second half well where running after it made the whole run as long as both; and
# the host suite. Each browser-engine suite waits for what it needs rather than for a fixed time.
test: host ## set up, build, then run every suite (host, web, browser, desktop)
	@$(MAKE) --no-print-directory -j3 --output-sync=target test-host test-browser test-web-desktop
	@echo "make test: all suites passed"

test-web-desktop: host
	@$(MAKE) --no-print-directory test-web
	@$(MAKE) --no-print-directory test-desktop

test-host: web ## host unit tests (GoogleTest, ASan + UBSan)
	@cmake -S host -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQ_SANITIZE=ON -DTQ_TESTS=ON >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS)

test-web: setup ## web unit and component tests (Vitest)
	@cd web && npx tsc --noEmit -p tsconfig.json && npx vitest run

test-browser: web ## the web UI in headless Chromium (Playwright)
	@if ls web/tests/e2e/browser/*.test.ts >/dev/null 2>&1; then \
	  cd web && npx vitest run --config vitest.browser.config.ts; \
	else echo "test-browser: no browser suites yet"; fi

test-desktop: host ## the real program under Xvfb (WebKitWebDriver)
	@if ls web/tests/e2e/desktop/*.test.ts >/dev/null 2>&1; then \
	  cd web && TALLYQUILL_BIN=$(abspath $(HOST_BUILD))/tallyquill xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" npx vitest run --config vitest.desktop.config.ts; \
	else echo "test-desktop: no desktop suites yet"; fi

test-e2e: host ## the browser suites, then the desktop suites
	@$(MAKE) --no-print-directory test-browser
	@$(MAKE) --no-print-directory test-desktop

bench-build: web ## build the benchmarks' optimised host (build/host-bench) without running anything
	@cmake -S host -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTQ_TESTS=OFF -DTQ_BENCH=ON >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)

bench: host bench-build ## benchmarks; figures go to the README's Performance section
	@failed=""; for b in scripts/bench/*.sh; do bash $$b || failed="$$failed $$b"; done; \
	  if [ -n "$$failed" ]; then echo "bench: these scripts failed:$$failed"; exit 1; fi

clean: ## remove build output
	rm -rf $(BUILD) web/dist

# libFuzzer targets (clang); not part of `make test`. Each runs FUZZ_SECONDS after it is built.
FUZZ_BUILD   := $(BUILD)/fuzz
FUZZ_SECONDS ?= 30
FUZZ_FLAGS   := -std=c++2b -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Ihost/src
.PHONY: fuzz
fuzz: ## build the fuzz targets (build/fuzz) and run each for FUZZ_SECONDS
	@mkdir -p $(FUZZ_BUILD)/corpus-sql $(FUZZ_BUILD)/corpus-path
	@clang++ $(FUZZ_FLAGS) host/fuzz/sql_forbidden_word_fuzz.cpp host/src/sql/forbidden_words.cpp -o $(FUZZ_BUILD)/sql_forbidden_word_fuzz
	@clang++ $(FUZZ_FLAGS) host/fuzz/path_normalize_fuzz.cpp host/src/config/file_scope_paths.cpp -o $(FUZZ_BUILD)/path_normalize_fuzz
	@$(FUZZ_BUILD)/sql_forbidden_word_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -dict=host/fuzz/sql.dict $(FUZZ_BUILD)/corpus-sql
	@$(FUZZ_BUILD)/path_normalize_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -dict=host/fuzz/path.dict $(FUZZ_BUILD)/corpus-path
