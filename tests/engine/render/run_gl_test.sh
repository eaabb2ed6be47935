#!/bin/sh
# Runs a GL test on the display there is, under a private Xvfb when there is none, or skips.
# Under the leak checker the GL driver's modules are unloaded before the report, so what they still held
# shows as leaks of unknown modules that no suppression can name. The sanitizer suite (ctest --preset asan)
# names a library in CP_KEEP_MODULES that keeps every module loaded: there the leak check stays on, with
# tests/lsan.supp naming the system libraries' own leaks. Without it the GL tests check memory errors only.
if [ -n "$CP_KEEP_MODULES" ]; then
  if [ ! -f "$CP_KEEP_MODULES" ]; then
    echo "run_gl_test.sh: CP_KEEP_MODULES names no file: $CP_KEEP_MODULES" >&2
    exit 1
  fi
  # The preloaded library comes ahead of the sanitizer runtime, which would otherwise refuse to start.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
  set -- env LD_PRELOAD="$CP_KEEP_MODULES${LD_PRELOAD:+:$LD_PRELOAD}" "$@"
else
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fi
export ASAN_OPTIONS
if [ -n "$DISPLAY" ]; then
  exec "$@"
fi
if command -v xvfb-run >/dev/null 2>&1; then
  # Tests start their servers side by side: each begins its search for a free display at a number of
  # its own, so two never race for the same one.
  exec xvfb-run -a -n $(( $$ % 3000 + 100 )) -s "-screen 0 1280x1024x24" "$@"
fi
echo "SKIPPED: no DISPLAY and no xvfb-run (apt-get install xvfb xauth) - the GL tests need an X server" >&2
exit 77
