# Moravane: the two set-up commands are `make demo` and `make test`.
# Each installs the Debian packages it needs first (scripts/install-deps.sh does nothing when all are present).

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DEMO_MAP := examples/demo.lem
DEMO_OUT := build/demo.png
VOLCANO_DEM := examples/volcano.tif
VOLCANO_MAP := build/volcano.lem
VOLCANO_OUT := build/volcano.png
VOLCANO_PLAIN := build/volcano-plain.png
VOLCANO_RELIEF := build/volcano-relief.tif
PLACES_VECTORS := examples/volcano-places.geojson
PLACES_MAP := build/volcano-places.lem
PLACES_OUT := build/volcano-places.png
PLACES_SCRIPT := build/volcano-orbit.srp
PLACES_FILM := build/volcano-orbit
DEMO_SCRIPT := examples/demo.srp
DEMO_FILM := build/demo-film
FUZZ_SECONDS ?= 60
# ThreadSanitizer's runtime cannot lay out its shadow memory under this kernel's address-space
# randomisation: its programs (which the build runs too, to list their tests) run without it.
TSAN_RUN := setarch $(shell uname -m) -R

.PHONY: all deps demo test asan-test tsan-test bench fuzz clean

all: test

# Each job installs only what it uses.
deps:
	@bash scripts/install-deps.sh all

build/release/build.ninja:
	cmake --preset release

build/dev/build.ninja:
	cmake --preset dev

demo:
	@bash scripts/install-deps.sh demo
	$(MAKE) --no-print-directory build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target moravane-cli moravane-import moravane
	./build/release/moravane-cli info $(DEMO_MAP)
	./build/release/moravane-cli render $(DEMO_MAP) -o $(DEMO_OUT) --seed 1
	./build/release/moravane-cli import $(VOLCANO_DEM) -o $(VOLCANO_MAP)
	./build/release/moravane-cli info $(VOLCANO_MAP)
	./build/release/moravane-cli render $(VOLCANO_MAP) -o $(VOLCANO_OUT)
	./build/release/moravane-cli render $(VOLCANO_MAP) -o $(VOLCANO_PLAIN) --no-shadows --no-sky-view --no-colour-ramp
	./build/release/moravane-cli relief $(VOLCANO_MAP) -o $(VOLCANO_RELIEF)
	@echo "The demo pictures are $(DEMO_OUT) and $(VOLCANO_OUT) (a real volcano, from $(VOLCANO_DEM), with the"
	@echo "shadows, sky view and colour ramp of its companion $(VOLCANO_MAP).json; $(VOLCANO_PLAIN) without them);"
	@echo "$(VOLCANO_RELIEF) is its relief as a GeoTIFF in the model's reference system, where the model lies"
	./build/release/moravane-cli import $(VOLCANO_DEM) -o $(PLACES_MAP) --vectors $(PLACES_VECTORS) --label-field name
	./build/release/moravane-cli render $(PLACES_MAP) -o $(PLACES_OUT)
	./build/release/moravane-cli make-path $(PLACES_MAP) -o $(PLACES_SCRIPT) --orbit --frames 97
	./build/release/moravane-cli run-script $(PLACES_MAP) $(PLACES_SCRIPT) --out $(PLACES_FILM) --prefix orbit --size 550x400 \
	    --format png $(if $(shell command -v ffmpeg),--video build/volcano-orbit.gif --fps 12)
	@echo "$(PLACES_OUT) is the volcano with the roads, the pond, the wood and the named places of $(PLACES_VECTORS),"
	@echo "and $(PLACES_FILM)/$(if $(shell command -v ffmpeg), and build/volcano-orbit.gif) a turntable round it whose labels stay on their places"
	./build/release/moravane-cli run-script $(DEMO_MAP) $(DEMO_SCRIPT) --out $(DEMO_FILM) --prefix fly --size 550x400 \
	    --seed 1 $(if $(shell command -v ffmpeg),--video build/demo.mp4)
	@echo "The demo film is $(DEMO_FILM)/$(if $(shell command -v ffmpeg), and build/demo.mp4)"
	@echo "The desktop program on the demo map: ./build/release/moravane $(DEMO_MAP)"

test:
	@bash scripts/install-deps.sh test
	$(MAKE) --no-print-directory build/dev/build.ninja
	cmake --build --preset dev -j $(JOBS)
	ctest --preset dev

asan-test:
	@bash scripts/install-deps.sh asan
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

tsan-test:
	@bash scripts/install-deps.sh tsan
	cmake --preset tsan
	$(TSAN_RUN) cmake --build --preset tsan -j $(JOBS)
	$(TSAN_RUN) ctest --preset tsan

bench:
	@bash scripts/install-deps.sh bench
	$(MAKE) --no-print-directory build/release/build.ninja
	cmake --build --preset release -j $(JOBS)
	@set -e; for b in build/release/*_bench; do echo "== $$b"; $$b; done
	@echo "== bench/whole-process.sh"; bash bench/whole-process.sh build/release/moravane-cli
	@echo "== bench/python_bench.py"; "$$(sed -n 's/^Python3_EXECUTABLE:FILEPATH=//p' build/release/CMakeCache.txt)" \
	    bench/python_bench.py build/release

fuzz:
	@bash scripts/install-deps.sh fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	bash scripts/run-fuzz.sh build/fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build
