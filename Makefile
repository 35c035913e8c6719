# The two commands: `make play` and `make test`. Each sets up a fresh Debian machine.
JOBS ?= $(shell nproc)
ARGS ?=

FUZZ_SECONDS ?= 60
# A few seconds per fuzz target in every test run.
FUZZ_SMOKE_SECONDS ?= 3
# Suites run again under clang's UBSan (with its float-cast check) in the fuzz build.
CLANG_UBSAN_SUITES = test_platform test_economy test_skins test_runner
TSAN_SUITES = test_services

.PHONY: deps play game test test-release test-asan test-fuzz test-tsan test-autoplay test-web build release asan fuzz-build fuzz \
        crash-long bench bench-web web play-web clean

deps:
	@scripts/deps.sh

build release: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)

asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

# Playing needs the game program and what it is built from, not the tests or benchmarks.
game: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target duskrover

play: game
	scripts/play.sh $(ARGS)

# The autoplayer's full-game runs (levels 1-3 and the golden traces: "autoplay"; the ten
# levels: "campaign") belong to the release pass, its soak to the sanitizer pass;
# `make test-autoplay` runs just those.
test-release: release
	ctest --preset release -j $(JOBS) --label-exclude soak

test-asan: asan
	ctest --preset asan -j $(JOBS) --label-exclude 'autoplay|campaign'

test-autoplay: release asan
	ctest --preset release -j $(JOBS) -L 'autoplay|campaign'
	ctest --preset asan -j $(JOBS) -L soak

# The browser build: build/web, played with `make play-web` (HOST=0.0.0.0 for a phone on
# the same network, PORT to choose the port), tested in headless Chromium after a check of
# its routines against a miscompile of its clang (scripts/check_web_routines.py).
web: deps
	JOBS=$(JOBS) scripts/web_build.sh

play-web: web
	node scripts/serve_web.mjs

test-web: web
	JOBS=$(JOBS) python3 scripts/check_web_routines.py build/web-cmake
	node --test --test-concurrency=1 tests/web/

# The fuzz build: clang with ASan, UBSan and the float-cast check, and libFuzzer's coverage.
fuzz-build: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target fuzz_all $(CLANG_UBSAN_SUITES)

# Each fuzz target briefly on the shipped seeds, and the store's and loaders' suites under
# clang's sanitizers.
test-fuzz: fuzz-build
	scripts/clang_ubsan_suites.sh $(CLANG_UBSAN_SUITES)
	scripts/fuzz.sh $(FUZZ_SMOKE_SECONDS)

# `make fuzz FUZZ_SECONDS=600`: every target for that long.
fuzz: fuzz-build
	scripts/fuzz.sh $(FUZZ_SECONDS)

# The services' thread tests under ThreadSanitizer.
test-tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS) --target $(TSAN_SUITES)
	cd $(CURDIR) && for suite in $(TSAN_SUITES); do \
	  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	    $$(find build/tsan/tests -name $$suite -type f -perm -u+x | head -n 1) --gtest_brief=1 || exit 1; done

# The crash harness with 10,000 kills (1,250 per shard).
crash-long: release
	DR_CRASH_KILLS=1250 ctest --preset release -j $(JOBS) -R 'Shards/CrashHarness' --output-on-failure

test: test-release test-asan test-fuzz test-tsan test-web

bench: release
	scripts/bench.sh

bench-web: web
	node bench/web/bench.mjs

clean:
	rm -rf build
