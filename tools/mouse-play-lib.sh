# Shared by the mouse-play scripts: starts the game in a window on $DISPLAY, takes screenshots of
# it, and moves and clicks the mouse at points given as fractions of the window, through xdotool.
# Sourced, not run: the caller sets out (the screenshot folder) and data (the data folder), then
# calls mp_launch SEED.
#
# Needs xdotool (tools/debian-packages.txt) and a built build/morvane. The screen is read with Xlib
# through Python's ctypes, so no image tool is needed.

: "${DISPLAY:?set DISPLAY to the X display to play on}"
command -v xdotool >/dev/null || { echo "mouse-play: xdotool is missing (tools/install-deps.sh)" >&2; exit 2; }

shot() {  # shot NAME: the game window's part of the screen as $out/NAME.png
  python3 - "$out/$1.png" "${WIDTH:-0}" "${HEIGHT:-0}" <<'PY'
import ctypes, ctypes.util, struct, sys, zlib
x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]

class Attrs(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("rest", ctypes.c_byte * 256)]

class Image(ctypes.Structure):  # the head of XImage, up to the data pointer and the row length
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]

d = x.XOpenDisplay(None)
if not d:
    sys.exit("mouse-play: cannot open the display")
root = x.XDefaultRootWindow(d)
a = Attrs()
x.XGetWindowAttributes(ctypes.c_void_p(d), ctypes.c_ulong(root), ctypes.byref(a))
w, h = a.width, a.height
if int(sys.argv[2]) > 0:  # the window sits at the top-left corner
    w, h = min(w, int(sys.argv[2])), min(h, int(sys.argv[3]))
img = x.XGetImage(d, root, 0, 0, w, h, 0xFFFFFFFF, 2)  # ZPixmap
im = ctypes.cast(img, ctypes.POINTER(Image)).contents
if im.bits_per_pixel != 32:
    sys.exit("mouse-play: only 32-bit screens are read")
raw = ctypes.string_at(im.data, im.bytes_per_line * h)
rows = []
for y in range(h):
    line = raw[y * im.bytes_per_line:y * im.bytes_per_line + w * 4]
    px = bytearray(w * 3)
    px[0::3] = line[2::4]  # BGRX in memory on a little-endian server
    px[1::3] = line[1::4]
    px[2::3] = line[0::4]
    rows.append(b"\0" + bytes(px))

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
png += chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b"")
open(sys.argv[1], "wb").write(png)
PY
  echo "mouse-play: $out/$1.png"
}

mp_launch() {  # mp_launch SEED: the game on $data, its window at the top-left corner; sets win, WIDTH, HEIGHT
  build/morvane --data-dir "$data" --seed "$1" >"$out/game.log" 2>&1 &
  game=$!
  trap mp_cleanup EXIT
  win=""
  for _ in $(seq 1 100); do
    win=$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | head -n1 || true)
    [ -n "$win" ] && break
    kill -0 "$game" 2>/dev/null || { echo "mouse-play: the game exited" >&2; cat "$out/game.log" >&2; exit 1; }
    sleep 0.1
  done
  [ -n "$win" ] || { echo "mouse-play: no game window" >&2; exit 1; }
  xdotool windowmove "$win" 0 0
  eval "$(xdotool getwindowgeometry --shell "$win")"  # WIDTH, HEIGHT
  echo "mouse-play: window $win ${WIDTH}x${HEIGHT}"
}

mp_cleanup() {
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  rm -rf "$data"
}

# Points in the window as fractions of its size, so that any window size works.
at() { xdotool mousemove --window "$win" "$(awk -v f="$1" -v s="$WIDTH" 'BEGIN{printf "%d", f*s}')" \
         "$(awk -v f="$2" -v s="$HEIGHT" 'BEGIN{printf "%d", f*s}')"; }
click() { at "$1" "$2"; xdotool click 1; }

# The day's sign-in dialog covers the menu when the player has not had it today: its "Claim"
# control sits just above the start control, where the menu itself has nothing to press.
claim_daily() {
  click 0.5 0.722
  sleep 1.5
}

play_round() {  # play_round SECONDS PREFIX: start, drag the rider about, wait out the end, back to the menu
  local round=$1 prefix=$2
  # The start control: "Tap to Play", low in the middle of the menu.
  click 0.5 0.78
  sleep 1.5
  shot "$prefix-start"
  # Hold the button near the lower middle and sweep the drag around it; let go now and then, as a
  # player lifts the finger, and start the next drag elsewhere.
  local start next_shot angle now fx fy
  start=$(date +%s)
  next_shot=10
  angle=0
  xdotool mousedown 1 2>/dev/null || true
  while :; do
    now=$(($(date +%s) - start))
    [ "$now" -ge "$round" ] && break
    kill -0 "$game" 2>/dev/null || { echo "mouse-play: the game exited mid-round" >&2; exit 1; }
    if [ $((now % 9)) -eq 8 ]; then
      xdotool mouseup 1
      sleep 0.2
      at 0.5 0.7
      xdotool mousedown 1
    fi
    # A slow turn with a wobble: the rider walks in changing directions over the whole arena.
    angle=$(((angle + 17 + RANDOM % 23) % 360))
    fx=$(awk -v a="$angle" 'BEGIN{printf "%.3f", 0.5 + 0.22*cos(a*3.14159/180)}')
    fy=$(awk -v a="$angle" 'BEGIN{printf "%.3f", 0.7 - 0.14*sin(a*3.14159/180)}')
    at "$fx" "$fy"
    sleep 0.25
    if [ "$now" -ge "$next_shot" ]; then
      shot "$(printf '%s-round-%03ds' "$prefix" "$now")"
      next_shot=$((next_shot + 10))
    fi
  done
  xdotool mouseup 1
  sleep 3
  shot "$prefix-after-round"
  # A continue offer counts down for 10 s before the settlement; wait it out.
  sleep 11
  shot "$prefix-settlement"
  # The settlement's return control, "Back", low in the middle.
  click 0.5 0.9
  sleep 2
}
