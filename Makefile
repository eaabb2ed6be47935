# The two commands: `make run` and `make test`. Both install what is missing, configure and build.
JOBS ?= $(shell nproc)
DEMO_SECONDS ?= 30
ARGS ?=

.PHONY: all deps build build-asan build-arm64 run test test-fast test-asan test-arm64 bench bench-arm64 clean devserver

all: build

deps:
	@tools/install-deps deps.txt

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

build-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)

# A window where a display exists, else the headless autoplay demo.
run: build
	@if [ -n "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ] && ./build/apps/counterpose/counterpose --has-window; then \
		./build/apps/counterpose/counterpose $(ARGS); \
	else \
		echo "no display: the autoplay demo runs headless, a bot playing through the pointer; for the window run 'make run' where DISPLAY or WAYLAND_DISPLAY is set (e.g. xvfb-run make run)"; \
		echo "one line per level below; the log is in build/demo-data/counterpose.log (--verbose prints it, --events - prints every event)"; \
		./build/apps/counterpose/counterpose --headless --autoplay --seconds $(DEMO_SECONDS) --data-dir build/demo-data $(ARGS); \
	fi

# The reference game and promotion server on https://127.0.0.1:$(DEVSERVER_PORT)/ for local play. Its first run
# makes a certificate authority and a certificate in build/devserver (ca.pem is the game's --ca-file) and,
# where ffmpeg exists, a few short promotion clips. Stop it with Ctrl-C.
DEVSERVER_PORT ?= 8765
DEVSERVER_DIR ?= build/devserver
devserver: build
	@mkdir -p $(DEVSERVER_DIR)/videos
	@if command -v ffmpeg >/dev/null && [ -z "$$(ls $(DEVSERVER_DIR)/videos)" ]; then \
		for clip in Tumbler:testsrc2 Skyline:smptebars Drift:rgbtestsrc; do \
			ffmpeg -loglevel error -f lavfi -i "$${clip#*:}=size=320x180:rate=25" -t 3 -pix_fmt yuv420p \
				-c:v libx264 -movflags +faststart "$(DEVSERVER_DIR)/videos/$${clip%%:*}.mp4" || exit 1; \
		done; \
	fi
	./build/apps/devserver/devserver --data-dir $(DEVSERVER_DIR) --port $(DEVSERVER_PORT) $(ARGS)

test-fast: build
	ctest --preset default -j $(JOBS)

test-asan: build-asan
	ctest --preset asan -j $(JOBS)

# arm64: only the headless game is cross-built; its runs under qemu-user are compared with the host build's.
build-arm64: build
	cmake --preset arm64 >/dev/null
	cmake --build --preset arm64 -j $(JOBS)

test-arm64: build-arm64
	ctest --preset arm64 -j $(JOBS)

test: test-fast test-asan test-arm64

bench: build
	@for b in build/bench/*/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true; done

# The headless fight second of the arm64 build under qemu beside the host build's, as a ratio.
bench-arm64: build-arm64
	python3 bench/cross/fight_second.py --native build/apps/counterpose/counterpose \
		--target "qemu-aarch64 -L /usr/aarch64-linux-gnu build-arm64/apps/counterpose/counterpose"

clean:
	rm -rf build build-asan build-arm64
