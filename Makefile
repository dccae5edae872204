# The README's commands over CMake.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local

.PHONY: all build example test sanitize fuzz memcheck install clean

all: build

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Builds indexer alone (not the unit tests) and runs it on the bundled example; the index and
# transcript land beside it.
example:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	cmake --build $(BUILD) -j $(JOBS) --target indexer
	$(BUILD)/indexer examples/book.idx

# Builds everything and runs every unit test and golden case.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B $(BUILD)-asan -DCMAKE_BUILD_TYPE=Debug -DINDEXER_SANITIZE=ON > /dev/null
	cmake --build $(BUILD)-asan -j $(JOBS)
	cd $(BUILD)-asan && ctest --output-on-failure -j $(JOBS)

# Every golden case once more with indexer under valgrind's memcheck.
memcheck: build
	bash tests/memcheck.sh $(BUILD)/indexer

# Installs an optimised, stripped indexer into $(PREFIX)/bin and its manual page into
# $(PREFIX)/share/man/man1, from a Release build of the program alone.
install:
	cmake -S . -B $(BUILD)-release -DCMAKE_BUILD_TYPE=Release -DINDEXER_TESTS=OFF > /dev/null
	cmake --build $(BUILD)-release -j $(JOBS) --target indexer
	cmake --install $(BUILD)-release --prefix $(PREFIX) --strip

clean:
	rm -rf $(BUILD) $(BUILD)-asan $(BUILD)-fuzz $(BUILD)-release

# Builds the fuzz targets with clang and runs each for FUZZ_SECONDS on a copy of its seeds.
FUZZ_SECONDS ?= 30
fuzz:
	CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINDEXER_FUZZ=ON -DINDEXER_SANITIZE=ON -DINDEXER_TESTS=OFF > /dev/null
	cmake --build $(BUILD)-fuzz -j $(JOBS)
	for t in scan style run order paths; do \
	  rm -rf $(BUILD)-fuzz/corpus-$$t && cp -r fuzz/corpus/$$t $(BUILD)-fuzz/corpus-$$t && \
	  $(BUILD)-fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -close_fd_mask=2 -timeout=10 \
	    -rss_limit_mb=4096 $(BUILD)-fuzz/corpus-$$t 2>&1 | tail -n 3 || exit 1; \
	done
