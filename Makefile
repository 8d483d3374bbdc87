# make run   installs what is missing, builds and starts the application
# make test  installs what is missing, builds and runs the whole suite headless
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: setup build run test bench clean

setup:
	@bash scripts/setup.sh

build: setup
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: start it with  xvfb-run -a $(BUILD)/app/orvanta  (or run it from a desktop session)"; \
	else \
	  $(BUILD)/app/orvanta; \
	fi

test: build
	QT_QPA_PLATFORM=offscreen ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
