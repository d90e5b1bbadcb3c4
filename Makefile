# The two commands of README.md. Both install missing Debian packages first.
PRESET ?= $(if $(CI),ci,default)
JOBS ?= $(shell nproc)
ARGS ?=
FUZZ_SECONDS ?= 60

.PHONY: deps configure build run test asan asan-build fuzz bench clean web web-serve web-test

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build build -j $(JOBS)

# Only the game itself: a player's first `make run` should not wait for every test program.
run: configure
	@cmake --build build -j $(JOBS) --target morvane
	@bash tools/run.sh $(ARGS)

test: build
	@cd build && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory asan
	@$(MAKE) --no-print-directory web-test

# Sanitizer build (clang): the unit tests, a few short bot rounds (the twenty-seed sample is too slow
# there) and a short run of each fuzz target. In CI its warnings are errors too.
asan-build: deps
	@cmake --preset asan $(if $(CI),-DMORVANE_WERROR=ON) >/dev/null
	@cmake --build build-asan -j $(JOBS)

asan: asan-build
	@cd build-asan && ctest --output-on-failure -j $(JOBS) -E 'Screenshot|Window|TwentySeeds'

# Each fuzz target for FUZZ_SECONDS, several at once; fails if one crashes.
fuzz: asan-build
	@bash fuzz/run-all.sh build-asan $(FUZZ_SECONDS) $(JOBS)

bench: build
	@for b in build/bench_*; do [ -x "$$b" ] && "$$b"; done

# The browser build (build-web/site), its server on this machine and the network, and its test in
# Debian's chromium (which says so plainly where the machine cannot run it).
web:
	@MORVANE_WEB_JOBS=$(JOBS) bash tools/web-build.sh >/dev/null

web-serve: web
	@node tools/web-serve.mjs --dir build-web/site --lan $(if $(PORT),--port $(PORT))

web-test:
	@MORVANE_WEB_JOBS=$(JOBS) bash tests/browser/run.sh

clean:
	rm -rf build build-asan build-web
