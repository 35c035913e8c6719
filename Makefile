# The two commands: `make play` and `make test`. Each sets up a fresh Debian machine.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps play game test test-release test-asan test-autoplay test-web build release asan bench bench-web web play-web clean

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

# The autoplayer's full-game runs belong to the release pass, its soak to the sanitizer
# pass; `make test-autoplay` runs just those two.
test-release: release
	ctest --preset release -j $(JOBS) --label-exclude soak

test-asan: asan
	ctest --preset asan -j $(JOBS) --label-exclude autoplay

test-autoplay: release asan
	ctest --preset release -j $(JOBS) -L autoplay
	ctest --preset asan -j $(JOBS) -L soak

# The browser build: build/web, played with `make play-web` (HOST=0.0.0.0 for a phone on
# the same network, PORT to choose the port), tested in headless Chromium.
web: deps
	JOBS=$(JOBS) scripts/web_build.sh

play-web: web
	node scripts/serve_web.mjs

test-web: web
	node --test --test-concurrency=1 tests/web/

test: test-release test-asan test-web

bench: release
	scripts/bench.sh

bench-web: web
	node bench/web/bench.mjs

clean:
	rm -rf build
