#!/usr/bin/env bash
# With no data files the game runs on a black screen. The game window and its keys: borderless 1024 x 768 at the top-left corner with
# its title, the mouse cursor hidden over it; Escape and Alt+F4 end the program at
# once with status 0, and so does a close request from the window manager.
set -u
. "$(dirname "$0")/lib.sh"
e2e_init "$@"

dir=$(e2e_workdir)
# Each run is recorded (a file of its own), so the test knows when it has drawn frames.
export GAME_RECORD=$E2E_TMP/window-1.replay
e2e_start_game "$dir"
geometry=$(xdotool getwindowgeometry "$GAME_WINDOW")
echo "$geometry"
echo "$geometry" | grep -q 'Position: 0,0' || e2e_fail "window not at 0,0"
echo "$geometry" | grep -q 'Geometry: 1024x768' || e2e_fail "window not 1024x768"
e2e_wait_record_lines "$GAME_RECORD" "tick [0-9]*" 10
kill -0 "$GAME_PID" 2>/dev/null || e2e_fail "the game ended by itself"
# The pointer over the window shows no cursor: the X server's cursor image there has
# no pixel that is not fully transparent (outside any window it has the server's own).
xdotool mousemove 500 400 sleep 0.1
opaque=$(python3 - <<'PY'
import ctypes
x = ctypes.CDLL("libX11.so.6")
xfixes = ctypes.CDLL("libXfixes.so.3")
x.XOpenDisplay.restype = ctypes.c_void_p
display = x.XOpenDisplay(None)
class CursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong))]
xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(CursorImage)
xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
image = xfixes.XFixesGetCursorImage(display).contents
print(sum(1 for i in range(image.width * image.height) if (image.pixels[i] >> 24) & 0xFF))
PY
) || e2e_fail "could not read the cursor image"
echo "cursor over the window: $opaque visible pixels"
[ "$opaque" -eq 0 ] || e2e_fail "the mouse cursor shows over the game window ($opaque pixels)"

# No data files here: the game runs on a black screen.
e2e_screenshot "$E2E_TMP/empty.png"
lit=$(convert "$E2E_TMP/empty.png" -threshold 1% -format '%[fx:int(mean*w*h)]' info:)
[ "$lit" -eq 0 ] || e2e_fail "$lit pixels are not black with no data files"
start=$(date +%s%N)
e2e_escape_exit 30 || e2e_fail "Escape: exit status $?"
echo "Escape ended the game in $(( ($(date +%s%N) - start) / 1000000 )) ms (printed, not judged)"

export GAME_RECORD=$E2E_TMP/window-2.replay
e2e_start_game "$dir"
e2e_wait_record_lines "$GAME_RECORD" "tick [0-9]*" 3
e2e_key alt+F4
e2e_wait_exit 5 || e2e_fail "Alt+F4: exit status $?"

# A close request as a window manager sends it (WM_DELETE_WINDOW).
export GAME_RECORD=$E2E_TMP/window-3.replay
e2e_start_game "$dir"
e2e_wait_record_lines "$GAME_RECORD" "tick [0-9]*" 3
python3 - "$GAME_WINDOW" <<'PY' || e2e_fail "could not send the close request"
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
d = x.XOpenDisplay(None)
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
protocols = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
delete = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
ev = ClientMessage()
ev.type = 33
ev.window = int(sys.argv[1])
ev.message_type = protocols
ev.format = 32
ev.data[0] = delete
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XSendEvent(d, ev.window, 0, 0, ctypes.byref(ev))
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
x.XFlush(d)
x.XCloseDisplay(d)
PY
e2e_wait_exit 5 || e2e_fail "close request: exit status $?"
echo "ok"
