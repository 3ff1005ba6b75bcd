# Quick start: `make run` builds and starts the game, `make test` builds and runs the tests.
# Both install whatever Debian packages are missing first.
BUILD ?= build
RELEASE ?= build-release
JOBS ?= $(shell nproc)

.PHONY: run test deps build release bench format clean

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLINT_WERROR=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

release: deps
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DGLINT_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)

run: release
	scripts/run-game $(RELEASE)/src/glintfall $(ARGS)

bench: release
	cmake --build $(RELEASE) -j $(JOBS) --target benchmarks

format:
	find src tests bench -name '*.h' -o -name '*.cpp' -o -name '*.inl' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(RELEASE) build-asan build-fuzz
