# SPDX-License-Identifier: MIT
# Shared by the window test, the package test and bench/measure_window.sh (sourced): polling, a
# virtual X display of our own, and the clean-up at the end.

# For a script's EXIT trap: ends each process of the array pids that still runs, and removes the
# folder tmp.
end_processes() {
  local pid
  for pid in "${pids[@]}"; do
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$tmp"
}

# Runs a command until it succeeds, for at most poll_seconds (default 10) seconds.
poll() {
  local deadline=$((SECONDS + ${poll_seconds:-10}))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# The display is ours when its lock file names our server and the server answers.
display_ours() {
  [[ -r /tmp/.X$display-lock && $(tr -d ' \n' <"/tmp/.X$display-lock") == "$xvfb_pid" ]] &&
    DISPLAY=":$display" xdotool getmouselocation >/dev/null 2>&1
}
display_settled() { ! kill -0 "$xvfb_pid" 2>/dev/null || display_ours; }

# start_virtual_display FIRST LAST LOG: starts Xvfb (1280x1024, 24-bit) on the first free display
# number from FIRST to LAST and sets display and xvfb_pid; returns 1 when none could be had.
# Another run may take the same number at the same moment, so a server that does not get its
# display moves on to the next number. The server never resets: by default it resets each time its
# last client leaves and drops whoever connects meanwhile, which an editor started just after the
# one before it ended would see as "x11 not available".
start_virtual_display() {
  local n
  for ((n = $1; n <= $2; n++)); do
    [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$3" 2>&1 &
    xvfb_pid=$!
    display=$n
    if poll display_settled && display_ours; then return 0; fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    display=""
  done
  return 1
}
