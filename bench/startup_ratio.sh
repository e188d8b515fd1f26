#!/usr/bin/env bash
# Start-up and idle cost of the program against a bare Qt Widgets window, in one run under Xvfb.
#
#   bench/startup_ratio.sh BUILD_DIR [IDLE_SECONDS [FRAME_RUNS]]
#
# Builds nothing: BUILD_DIR must hold bin/kavandor (with bin/data/app.so) and
# bench-bin/bare_qt_window. Each program starts on a throw-away profile (HOME and the XDG folders in
# a temporary folder) that has passed the first run and its first device check, so the program
# opens on the home shell with nothing over it; the
# backend settings point at a loopback stub (below), so the program's own requests stay on this
# machine. Printed per program and as a ratio (program / bare window):
#   - first frame: from the start of the process to the first frame on screen (the programs print
#     the moment when KAV_REPORT_FIRST_FRAME is set), the median of FRAME_RUNS starts (default 5);
#     for the program, the home shell's first frame, with its window's first frame beside it (the
#     same frame, unless the services took long enough to start that the window opened on the
#     start-up backdrop);
#   - processor time to that frame: what the process (all its threads) used until then, by its own
#     count; the load of other programs on the machine moves it less than the time on the clock;
#   - idle CPU: percent of one core over IDLE_SECONDS (default 30), after 3 s of settling;
#   - idle PSS: proportional set size from /proc/PID/smaps_rollup at the end of the idle period;
#   - idle private memory: the pages of that moment no other process shares (private clean and
#     dirty). PSS splits shared library pages between every process mapping them, so other Qt
#     programs on the machine move it; the private part does not depend on them.
# KAV_BENCH_THEME (light, dark or system) is the profile's theme. With KAV_BENCH_SCREENSHOT_DIR set, a picture of the screen after settling is saved there per program.
# KAV_BENCH_PROFILE=fresh starts on a profile that has not passed the first run (the program's
# frame is then its first screen's, the onboarding). KAV_BENCH_BACKEND picks what the backend
# address answers: "stub" (default, 404 at once), "silent" (takes connections and never answers)
# or "offline" (nothing listens: connections are refused).
# KAV_BENCH_VISIT=all (needs xdotool) has the program's idle start first visit every tab of the
# bottom bar and every entry of the drawer (KAV_BENCH_DRAWER_ENTRIES, 16 in the default mode) once and
# come back to the home tab: its idle figures are then those after every screen was open once.
# KAV_BENCH_STAY=N (needs xdotool) has the program's idle start open entry N of the drawer (0 is the
# first), or with tab1, tab2 or tab3 that tab of the bottom bar (tab0 is the home tab), and stay
# there: its idle figures are then those with that screen open. After KAV_BENCH_VISIT=all, the screen
# is opened once the visits are over.
# KAV_BENCH_LINK_ORDER=FILE measures nothing: it starts the program once under callgrind, leaves it
# for IDLE_SECONDS (give it 120: everything runs far slower there) and adds the names of the module's
# functions that ran to FILE, the order the module's link lays its code out in (app/module_order.txt).
# With KAV_BENCH_VISIT=all as well, the screens are visited after that (KAV_BENCH_VISIT_PACE=5 gives
# them the time they need under callgrind) and the program is left another IDLE_SECONDS.
# KAV_BENCH_MODE (guard or pro) is the profile's mode; without it the program starts in its default.
set -euo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: $0 BUILD_DIR [IDLE_SECONDS [FRAME_RUNS]]" >&2
    exit 2
fi
build=$(realpath "$1")
idle=${2:-30}
frame_runs=${3:-5}
settle=3
program="$build/bin/kavandor"
bare="$build/bench-bin/bare_qt_window"
for binary in "$program" "$bare"; do
    [[ -x $binary ]] || { echo "missing $binary (build the project first)" >&2; exit 2; }
done
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
bus_pid=""
backend_pid=""
child=""
# Under set -e a killed child's status (143) from a bare `wait` would end the trap before the rest of
# the cleanup ran, leaving Xvfb and the work folder behind: every step here ignores its status.
stop() {
    [[ -n $1 ]] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    stop "$backend_pid"
    stop "$child"
    stop "$bus_pid"
    stop "$xvfb_pid"
    rm -rf "$work" 2>/dev/null || { sleep 1; rm -rf "$work" 2>/dev/null; } || true
    return 0
}
trap cleanup EXIT

# wait_for TEST PATH: up to 10 s for `test TEST PATH` to hold (-s: a file with something in it, -S: a
# socket).
wait_for() {
    for _ in $(seq 1 200); do
        test "$1" "$2" && return 0
        sleep 0.05
    done
    return 1
}

# A private X server; -displayfd reports the display number it took.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_for -s "$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")"

# A private session bus, as a desktop session has one: nothing from the session running this script
# is reached, and secure storage fails at once (no keyring owns its name on this bus), as a keyring
# answers at once on a desktop. Without any session bus, both programs' first D-Bus use would start
# a bus of its own (dbus-launch) and wait for it before the first frame.
dbus-daemon --session --nofork --nopidfile --address="unix:path=$work/bus" >"$work/bus.log" 2>&1 &
bus_pid=$!
wait_for -S "$work/bus" || { echo "the session bus did not start" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"

# The backend: a loopback stub that answers every request at once with 404, so the device
# registration at start-up fails without the retries (and their back-off) that a refused
# connection gets. Nothing leaves the machine.
python3 - "$work/backend_port" "${KAV_BENCH_BACKEND:-stub}" >"$work/backend.log" 2>&1 <<'PY' &
import http.server, os, socket, sys, time
mode = sys.argv[2]
def publish(port):
    with open(sys.argv[1] + ".tmp", "w") as f:
        f.write(str(port))
    os.rename(sys.argv[1] + ".tmp", sys.argv[1])
if mode == "offline":
    # A loopback port that was free a moment ago: connections to it are refused.
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    publish(port)
    while True:
        time.sleep(3600)
if mode == "silent":
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(64)
    publish(listener.getsockname()[1])
    held = []
    while True:
        held.append(listener.accept()[0])  # kept open, never answered
class Stub(http.server.BaseHTTPRequestHandler):
    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        body = b"{}"
        self.send_response(404)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = answer
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Stub)
publish(server.server_address[1])
server.serve_forever()
PY
backend_pid=$!
wait_for -s "$work/backend_port" || { echo "the backend stub did not start" >&2; exit 1; }
backend_port=$(cat "$work/backend_port")

make_profile() {
    local home=$1
    mkdir -p "$home/.config" "$home/.cache" "$home/runtime" "$home/.local/share/kavandor"
    chmod 700 "$home/runtime"
    local passed='"onboarding_complete": { "type": "bool", "value": true },
        "permissions_primed": { "type": "bool", "value": true },
        "first_check_done": { "type": "bool", "value": true },'
    [[ ${KAV_BENCH_PROFILE:-} == fresh ]] && passed=""
    local mode=""
    [[ -n ${KAV_BENCH_MODE:-} ]] && mode=",
        \"app_mode\": { \"type\": \"string\", \"value\": \"$KAV_BENCH_MODE\" }"
    cat >"$home/.local/share/kavandor/preferences.json" <<JSON
{
    "values": {
        $passed
        "api_custom": { "type": "bool", "value": true },
        "api_url": { "type": "string", "value": "http://127.0.0.1:$backend_port" },
        "api_websocket": { "type": "bool", "value": false },
        "app_theme_mode": { "type": "string", "value": "${KAV_BENCH_THEME:-system}" }$mode
    },
    "version": 1
}
JSON
    chmod 600 "$home/.local/share/kavandor/preferences.json"
}

# in_profile HOME COMMAND... &: COMMAND with HOME and the XDG folders in the profile at HOME, on the
# script's X server. Only ever started in the background: it takes the place of the shell running it,
# so that $! is the program's own process.
in_profile() {
    local home=$1
    shift
    exec env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
        XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=xcb "$@"
}

clock_ticks=$(getconf CLK_TCK)
cpu_ticks() { # utime + stime of a process, in clock ticks
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

# program_window PID: the program's window, for xdotool.
program_window() {
    local window
    window=$(xdotool search --onlyvisible --pid "$1" | head -n 1)
    [[ -n $window ]] || { echo "no window of the program to visit screens in" >&2; exit 1; }
    echo "$window"
}

# open_entry WINDOW N OPEN: entry N of the drawer, opened from the menu button (OPEN seconds for the
# drawer to open), reached with Tab and opened with Return. The positions are those of the 1280x720
# window the program opens on this display.
open_entry() {
    local tabs=()
    for _ in $(seq 1 "$2"); do tabs+=(key Tab); done
    xdotool mousemove --window "$1" 300 36 click 1 sleep "$3" "${tabs[@]}" key Return
}

# Where the tabs of the bottom bar are, home first, in that window.
tab_x=(370 550 730 910)

# visit_screens PID: every tab of the bottom bar, then every entry of the drawer (each left with
# Escape), each given 2.5 s, and back to the home tab. KAV_BENCH_VISIT_PACE stretches every wait by
# that factor (the recording runs far slower).
visit_screens() {
    local window x entry pace=${KAV_BENCH_VISIT_PACE:-1} open close step
    window=$(program_window "$1")
    read -r open close step < <(awk -v p="$pace" 'BEGIN { print 0.9 * p, 0.9 * p, 2.5 * p }')
    for x in "${tab_x[@]:1}" "${tab_x[0]}"; do
        xdotool mousemove --window "$window" "$x" 680 click 1 sleep "$step"
    done
    for entry in $(seq 0 $((${KAV_BENCH_DRAWER_ENTRIES:-16} - 1))); do
        open_entry "$window" "$entry" "$open"
        xdotool sleep "$step" key Escape sleep "$close"
    done
    xdotool mousemove --window "$window" "${tab_x[0]}" 680 click 1
}

# measure NAME BINARY [frame-only]: sets first_ms and window_ms, and unless frame-only also
# cpu_percent and pss_kb
measure() {
    # A profile of its own per start: a program that has just ended may still have files open in
    # the last one, and removing it then fails (under set -e that ended the whole run).
    local name=$1 binary=$2 frame_only=${3:-} home
    home=$(mktemp -d "$work/$1.XXXXXX")
    make_profile "$home"
    local out="$work/$name.out"
    local start
    start=$(date +%s%3N)
    KAV_REPORT_FIRST_FRAME=1 in_profile "$home" "$binary" >"$out" 2>"$work/$name.err" &
    child=$!
    local stamp="" window_stamp=""
    for _ in $(seq 1 600); do
        window_stamp=$(awk '/^first-frame-epoch-ms /{ print $2; exit }' "$out")
        stamp=$(awk -v w="$frame_line" '$1 == w { print $2; exit }' "$out")
        cpu_ms=$(awk -v w="cpu-$frame_line" '$1 == w { print $2; exit }' "$out")
        [[ -n $stamp && -n $cpu_ms ]] && break
        kill -0 "$child" 2>/dev/null || break
        sleep 0.05
    done
    if [[ -z $stamp ]]; then
        echo "$name: no first frame reported; its standard error:" >&2
        tail -n 20 "$work/$name.err" >&2
        exit 1
    fi
    first_ms=$((stamp - start))
    window_ms=$((${window_stamp:-$stamp} - start))
    if [[ -n $frame_only ]]; then
        kill "$child"
        wait "$child" 2>/dev/null || true
        child=""
        return
    fi
    sleep "$settle"
    if [[ $name == kavandor && -n ${KAV_BENCH_VISIT:-} ]]; then
        visit_screens "$child"
        sleep "$settle"
    fi
    if [[ $name == kavandor && -n ${KAV_BENCH_STAY:-} ]]; then
        local window
        window=$(program_window "$child")
        # With no window manager on the display nothing activates the window, and the keys of
        # open_entry would go nowhere: a click on the home tab makes it the active window.
        xdotool mousemove --window "$window" "${tab_x[0]}" 680 click 1 sleep 0.5
        if [[ $KAV_BENCH_STAY == tab* ]]; then
            xdotool mousemove --window "$window" "${tab_x[${KAV_BENCH_STAY#tab}]}" 680 click 1
        else
            open_entry "$window" "$KAV_BENCH_STAY" 0.9
        fi
        sleep "$settle"
    fi
    if [[ -n ${KAV_BENCH_SCREENSHOT_DIR:-} ]] && command -v import >/dev/null; then
        import -window root "$KAV_BENCH_SCREENSHOT_DIR/$name.png" 2>/dev/null || true
    fi
    local before after
    before=$(cpu_ticks "$child")
    sleep "$idle"
    after=$(cpu_ticks "$child")
    local pss private
    pss=$(awk '/^Pss:/{ print $2; exit }' "/proc/$child/smaps_rollup")
    private=$(awk '/^Private_(Clean|Dirty):/{ sum += $2 } END { print sum + 0 }' "/proc/$child/smaps_rollup")
    kill "$child"
    wait "$child" 2>/dev/null || true
    child=""
    cpu_percent=$(awk -v d=$((after - before)) -v hz="$clock_ticks" -v s="$idle" 'BEGIN { printf "%.2f", 100 * d / hz / s }')
    pss_kb=$pss
    private_kb=$private
}

median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# record_link_order FILE: one start under callgrind, left for IDLE_SECONDS (with KAV_BENCH_VISIT, then
# every screen visited and IDLE_SECONDS more); the module's functions that ran and FILE does not list
# yet are added to it, in the order callgrind first names them.
record_link_order() {
    command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
    local program_module="$build/bin/data/app.so"
    local home out="$work/callgrind.out"
    home=$(mktemp -d "$work/record.XXXXXX")
    make_profile "$home"
    in_profile "$home" valgrind --tool=callgrind --demangle=no --compress-strings=no --compress-pos=no \
        --dump-line=no --callgrind-out-file="$out" "$program" >"$work/record.log" 2>&1 &
    child=$!
    sleep "$idle"
    if [[ -n ${KAV_BENCH_VISIT:-} ]]; then
        visit_screens "$child"
        sleep "$idle"
    fi
    stop "$child"
    child=""
    [[ -s $out ]] || { echo "callgrind wrote nothing; its log:" >&2; tail -n 20 "$work/record.log" >&2; exit 1; }
    # Every "fn=" line names a function that ran (a recursion level shows as a 'N suffix); those the
    # module defines are kept. Callgrind names the object of code laid out ahead of the module's
    # main code section "???", so the object is not what decides.
    nm --defined-only "$program_module" | awk 'NF == 3 { print $3 }' >"$work/module_symbols"
    # A list that is already there keeps its names, first, and gains the new ones (a start in each
    # mode goes into one list).
    local before=/dev/null
    [[ -f $1 ]] && before=$1
    awk 'FILENAME == ARGV[1] { defined[$0] = 1; next }
         FILENAME == ARGV[2] { if (!seen[$0]++) print; next }
         /^fn=/ { name = substr($0, 4); sub(/\047[0-9]+$/, "", name)
                  if ((name in defined) && !seen[name]++) print name }' \
        "$work/module_symbols" "$before" "$out" >"$1.tmp"
    mv "$1.tmp" "$1"
    echo "$(wc -l <"$1") functions listed in $1"
}
if [[ -n ${KAV_BENCH_VISIT:-}${KAV_BENCH_STAY:-} ]] && ! command -v xdotool >/dev/null; then
    echo "KAV_BENCH_VISIT and KAV_BENCH_STAY need xdotool" >&2
    exit 2
fi
if [[ -n ${KAV_BENCH_STAY:-} && ! ${KAV_BENCH_STAY} =~ ^([0-9]+|tab[0-3])$ ]]; then
    echo "KAV_BENCH_STAY is the number of a drawer entry (0 is the first) or tab0 to tab3" >&2
    exit 2
fi
if [[ -n ${KAV_BENCH_LINK_ORDER:-} ]]; then
    record_link_order "$(realpath -m "$KAV_BENCH_LINK_ORDER")"
    exit 0
fi

# First frames: the two programs started in turn, FRAME_RUNS times each.
bare_frames="" prog_frames="" prog_windows="" bare_cpus="" prog_cpus=""
program_line=home-frame-epoch-ms
[[ ${KAV_BENCH_PROFILE:-} == fresh ]] && program_line=first-screen-epoch-ms
for _ in $(seq 1 "$frame_runs"); do
    frame_line=first-frame-epoch-ms measure bare "$bare" frame-only
    bare_frames+=" $first_ms"
    bare_cpus+=" $cpu_ms"
    frame_line=$program_line measure kavandor "$program" frame-only
    prog_frames+=" $first_ms"
    prog_cpus+=" $cpu_ms"
    prog_windows+=" $window_ms"
done
bare_first=$(median <<<"${bare_frames# }")
prog_first=$(median <<<"${prog_frames# }")
prog_window=$(median <<<"${prog_windows# }")
bare_cpu_first=$(median <<<"${bare_cpus# }")
prog_cpu_first=$(median <<<"${prog_cpus# }")

# Idle cost: one more start of each, left alone.
frame_line=first-frame-epoch-ms measure bare "$bare"
bare_cpu=$cpu_percent bare_pss=$pss_kb bare_private=$private_kb
frame_line=$program_line measure kavandor "$program"
prog_cpu=$cpu_percent prog_pss=$pss_kb prog_private=$private_kb

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
printf '%-22s %12s %12s %8s\n' "" "bare window" "kavandor" "ratio"
printf '%-22s %12d %12d %8s\n' "first frame (ms)" "$bare_first" "$prog_first" "$(ratio "$prog_first" "$bare_first")"
printf '%-22s %12d %12d %8s\n' "  processor time (ms)" "$bare_cpu_first" "$prog_cpu_first" \
    "$(ratio "$prog_cpu_first" "$bare_cpu_first")"
printf '%-22s %12.2f %12.2f %8s\n' "idle CPU (% of core)" "$bare_cpu" "$prog_cpu" "$(ratio "$prog_cpu" "$bare_cpu")"
printf '%-22s %12d %12d %8s\n' "idle PSS (KiB)" "$bare_pss" "$prog_pss" "$(ratio "$prog_pss" "$bare_pss")"
printf '%-22s %12d %12d %8s\n' "idle private (KiB)" "$bare_private" "$prog_private" \
    "$(ratio "$prog_private" "$bare_private")"
printf '%-22s %12s %12d\n' "(window first frame)" "" "$prog_window"
printf 'first frames (ms): bare%s; kavandor%s\n' "$bare_frames" "$prog_frames"
idle_on="the home shell"
case ${KAV_BENCH_STAY:-} in
    "") ;;
    tab*) idle_on="tab ${KAV_BENCH_STAY#tab} of the bottom bar" ;;
    *) idle_on="drawer entry $KAV_BENCH_STAY" ;;
esac
printf 'idle period %s s after %s s of settling; display %s; profile %s; backend %s; screens visited: %s; idle on: %s\n' \
    "$idle" "$settle" "$DISPLAY" "${KAV_BENCH_PROFILE:-home}" "${KAV_BENCH_BACKEND:-stub}" "${KAV_BENCH_VISIT:-none}" \
    "$idle_on"
