#!/bin/sh
# Runs a GL test on the display there is, under a private Xvfb when there is none, or skips.
# Under the leak checker, the GL driver's modules are unloaded before the report, so their caches show
# as leaks of unknown modules that no suppression can name: the GL tests check memory errors only.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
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
