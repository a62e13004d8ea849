# Moravane: the two set-up commands are `make demo` and `make test`.
# Each installs the Debian packages it needs first (scripts/install-deps.sh does nothing when all are present).

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DEMO_MAP := examples/demo.lem
DEMO_OUT := build/demo.png
FUZZ_SECONDS ?= 60

.PHONY: all deps demo test asan-test bench fuzz clean

all: test

deps:
	@bash scripts/install-deps.sh

build/release/build.ninja: | deps
	cmake --preset release

build/dev/build.ninja: | deps
	cmake --preset dev

demo: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target moravane-cli
	./build/release/moravane-cli info $(DEMO_MAP)
	./build/release/moravane-cli render $(DEMO_MAP) -o $(DEMO_OUT) --seed 1
	@echo "The demo picture is $(DEMO_OUT)"

test: deps build/dev/build.ninja
	cmake --build --preset dev -j $(JOBS)
	ctest --preset dev

asan-test: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

bench: deps build/release/build.ninja
	cmake --build --preset release -j $(JOBS)
	@set -e; for b in build/release/*_bench; do echo "== $$b"; $$b; done

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	bash scripts/run-fuzz.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
