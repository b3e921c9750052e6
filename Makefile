# make run   installs what is missing, builds, starts Velinka on demo data
# make test  installs what is missing, builds, runs every test
BUILD ?= build
DEMO  ?= demo
JOBS  ?= 2

.PHONY: all setup build test run demo manual package bench bench-server stress fuzz clean

all: build

setup:
	@scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The demo folder holds app_path.txt (the program's working folder) and the
# data folder with a seeded database; it is made once and then kept. Its
# clinic_book is a link to the build's manual, which the help menu opens.
demo: manual
	@if [ ! -f $(DEMO)/data/dat_clinic.abs ]; then \
	  $(BUILD)/velinka-demo --folder $(DEMO)/data --months 4; fi
	@printf '%s/' "$$(cd $(DEMO)/data && pwd)" > $(DEMO)/app_path.txt
	@if [ ! -e $(DEMO)/clinic_book ] || [ -L $(DEMO)/clinic_book ]; then \
	  ln -sfn "$$(cd $(BUILD) && pwd)/clinic_book" $(DEMO)/clinic_book; fi

# The user manual in $(BUILD)/clinic_book: the pages of clinic_book/ with
# screenshots of this build's screens (made again when the program or a
# page changed).
manual: build
	cmake --build $(BUILD) -j $(JOBS) --target manual

# The Debian package $(BUILD)/velinka_<version>_<arch>.deb, with the manual;
# install it with: sudo apt install ./$(BUILD)/velinka_*.deb
package: manual
	cmake --build $(BUILD) -j $(JOBS) --target package

run: demo
	cd $(DEMO) && ../$(BUILD)/velinka

# The speed measurements: the ten-year data is made once in bench-data/data
# and kept; the table goes to bench-data/results.txt. BENCH_YEARS=1 is quicker.
BENCH_YEARS ?= 10
bench: build
	$(BUILD)/velinka-bench --data bench-data --years $(BENCH_YEARS)

# The same on a throwaway PostgreSQL server of its own, started and stopped
# here, with a server's durable settings; it logs every statement, where the
# bare side (libpq) reads them. The table goes to bench-data/results-server.txt.
BENCH_SERVER_OPTIONS = -c fsync=on -c synchronous_commit=on -c full_page_writes=on \
  -c logging_collector=on -c log_destination=jsonlog -c log_rotation_size=0 -c log_rotation_age=0
bench-server: build
	@info=$$(mktemp); trap 'tests/support/pgserver.sh stop '"$$info"' >/dev/null' EXIT; \
	PGSERVER_OPTIONS="$(BENCH_SERVER_OPTIONS)" tests/support/pgserver.sh start $$info && \
	$(BUILD)/velinka-bench --data bench-data --years $(BENCH_YEARS) --server $$info

# The stress and crash rounds: worker processes on one file and a maintenance
# actor beside them (backup, repair, compact, restore, check), killed at random
# moments, the rules checked after every round on the file and on every copy;
# prints its figures.
STRESS_ROUNDS ?= 20
stress: build
	rm -rf $(BUILD)/stress-run
	$(BUILD)/velinka-stress --folder $(BUILD)/stress-run --workers 5 --saves 200 --kills 15 --rounds $(STRESS_ROUNDS)

# The rules under the sanitizers over random and adversarial inputs; prints
# its figures.
FUZZ_SEED ?= 1
FUZZ_CASES ?= 200000
fuzz: build
	$(BUILD)/velinka-fuzz --seed $(FUZZ_SEED) --cases $(FUZZ_CASES)

clean:
	rm -rf $(BUILD)
