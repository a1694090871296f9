# Each target does its own set-up on a fresh Debian machine.
.PHONY: test run bench fuzz lint deps clean

deps:
	@scripts/install-deps.sh

test: deps
	cmake --preset dev
	cmake --build --preset dev
	ctest --preset dev

# make run ARGS="--lang 1 --size 720x1600" passes options to the app.
run:
	@scripts/run-desktop.sh $(ARGS)

bench: deps
	cmake --preset release
	cmake --build --preset release
	@for b in build/release/bench/*_bench; do echo "== $$b"; $$b; done

fuzz:
	@scripts/install-deps.sh clang libclang-rt-14-dev
	cmake --preset fuzz
	cmake --build --preset fuzz

# clang-tidy over src/ and a clang-format check; not part of test or CI.
lint:
	@scripts/lint.sh

clean:
	rm -rf build
