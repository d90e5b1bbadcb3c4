# The two commands of README.md. Both install missing Debian packages first.
PRESET ?= $(if $(CI),ci,default)
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps configure build run test asan bench clean

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build build -j $(JOBS)

run: build
	@bash tools/run.sh $(ARGS)

test: build
	@cd build && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory asan

# Sanitizer build: the unit tests and a few short bot rounds (the twenty-seed sample is too slow there).
asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS) -L '' -E 'Screenshot|Window|TwentySeeds'

bench: build
	@for b in build/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf build build-asan
