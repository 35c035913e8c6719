# The two commands: `make play` and `make test`. Each sets up a fresh Debian machine.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps play game test test-release test-asan test-autoplay build release asan bench clean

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

test: test-release test-asan

bench: release
	scripts/bench.sh

clean:
	rm -rf build
