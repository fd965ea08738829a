# make demo: set up, build, run the example converter flow.
# make test: set up, build, run every C++ and Python test (and the C++ tests once more under
#            AddressSanitizer and UndefinedBehaviorSanitizer).
# ccache (when present) keys objects by paths relative to the checkout, so a fresh clone in
# another folder reuses what an earlier build compiled.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1

BUILD_DIR ?= build
ASAN_DIR ?= build-asan
JOBS ?= $(shell nproc)
VENV := .venv
PY := $(VENV)/bin/python
CMAKE := $(VENV)/bin/cmake
CMAKE_ARGS = -G Ninja -DCMAKE_MAKE_PROGRAM=$(abspath $(VENV)/bin/ninja) \
	-DPython3_EXECUTABLE=$(abspath $(PY)) -Dpybind11_DIR=$$($(PY) -m pybind11 --cmakedir)

.PHONY: setup configure build asan test test-cpp test-python test-asan demo bench clean

setup:
	./scripts/setup.sh

configure: setup
	$(CMAKE) -S . -B $(BUILD_DIR) $(CMAKE_ARGS) -DCMAKE_BUILD_TYPE=Release

build: configure
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS)

asan: setup
	$(CMAKE) -S . -B $(ASAN_DIR) $(CMAKE_ARGS) -DCMAKE_BUILD_TYPE=Debug -DZIL_SANITIZE=ON \
		-DZIL_BUILD_PYTHON=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1"
	$(CMAKE) --build $(ASAN_DIR) -j $(JOBS)

test-cpp: build
	cd $(BUILD_DIR) && $(abspath $(VENV))/bin/ctest --output-on-failure --no-tests=error -j $(JOBS)

test-python: build
	ZIL_BUILD_DIR=$(abspath $(BUILD_DIR)) $(PY) -m pytest -q tests/python

test-asan: asan
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		$(abspath $(VENV))/bin/ctest --output-on-failure --no-tests=error -j $(JOBS)

test: test-cpp test-python test-asan

demo: build
	ZIL_BUILD_DIR=$(abspath $(BUILD_DIR)) $(PY) examples/demo.py

bench: build
	ZIL_BUILD_DIR=$(abspath $(BUILD_DIR)) $(PY) bench/run_all.py

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
