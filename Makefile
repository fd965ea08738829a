# make demo: set up, build, run the example converter flow.
# make test: set up, build, run every C++ and Python test (and both once more under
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

.PHONY: setup configure build asan test test-cpp test-python test-asan test-python-asan demo bench \
	clean

setup:
	./scripts/setup.sh

configure: setup
	$(CMAKE) -S . -B $(BUILD_DIR) $(CMAKE_ARGS) -DCMAKE_BUILD_TYPE=Release

build: configure
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS)

# The sanitizer build is not optimised: instrumenting optimised code takes twice the compile time,
# and its tests run in well under a minute either way.
asan: setup
	$(CMAKE) -S . -B $(ASAN_DIR) $(CMAKE_ARGS) -DCMAKE_BUILD_TYPE=Debug -DZIL_SANITIZE=ON \
		-DZIL_BUILD_PYTHON=ON -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1"
	$(CMAKE) --build $(ASAN_DIR) -j $(JOBS)

test-cpp: build
	cd $(BUILD_DIR) && $(abspath $(VENV))/bin/ctest --output-on-failure --no-tests=error -j $(JOBS)

test-python: build
	ZIL_BUILD_DIR=$(abspath $(BUILD_DIR)) $(PY) -m pytest -q tests/python

test-asan: asan
	cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
		$(abspath $(VENV))/bin/ctest --output-on-failure --no-tests=error -j $(JOBS)

# The interpreter is not built with the sanitizers: their runtimes (those of the compiler the
# sanitizer build uses) are preloaded into it. Leaks are not reported there, as the interpreter
# keeps much of what it allocates until exit by design; every other report ends the run.
SAN_CXX = $$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' $(ASAN_DIR)/CMakeCache.txt)
SAN_PRELOAD = $$($(SAN_CXX) -print-file-name=libasan.so) $$($(SAN_CXX) -print-file-name=libubsan.so)

test-python-asan: asan
	LD_PRELOAD="$(SAN_PRELOAD)" ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 \
		UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 PYTHONMALLOC=malloc \
		ZIL_BUILD_DIR=$(abspath $(ASAN_DIR)) $(PY) -m pytest -q tests/python

test: test-cpp test-python test-asan test-python-asan

demo: build
	ZIL_BUILD_DIR=$(abspath $(BUILD_DIR)) $(PY) examples/demo.py

# NumPy's BLAS threads would spin beside the single-threaded code being timed.
bench: build
	OPENBLAS_NUM_THREADS=1 ZIL_BUILD_DIR=$(abspath $(BUILD_DIR)) $(PY) bench/run_all.py

clean:
	rm -rf $(BUILD_DIR) $(ASAN_DIR)
