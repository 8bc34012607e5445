# Drives windows on an X display as a person does, with xdotool: a library for test scripts
# (bash) to source. Debian: xvfb, xdotool, imagemagick.
#
#   . tests/tools/window-drive.sh
#   xvfb_start || exit 77               # a display of its own: DISPLAY set, XVFB_PID its id
#   trap xvfb_stop EXIT
#   id=$(window_wait '^Drop target$')   # the X window id, once a window of that name shows
#   read -r x y w h < <(window_geometry "$id")
#   click_at $((x + 10)) $((y + 10))
#   pointer_to $((x + 10)) $((y + 10)); type_text 'Zürich'; press_keys ctrl+a Return
#   drag 710 450 850 200                # button 1 down, moved in steps, up
#   wait_until 20 grep -qs '^drop' target.log
#   screenshot shot.png
#   colour_pixels shot.png '#3366CC' "${w}x${h}+$x+$y"   # how many pixels have that colour
#
# xvfb_start [SCREEN], xvfb_stop          a virtual display (1024x768x24) for this script
# wait_until SECONDS COMMAND...           0 once COMMAND succeeds, 1 when time runs out
# windows_named NAME, window_shown NAME, window_gone NAME, window_wait NAME [SECONDS]
# window_geometry ID -> "X Y WIDTH HEIGHT", window_centre ID -> "X Y"
# window_focus ID                        the keyboard focus to the window
# pointer_to X Y, click_at X Y [BUTTON], type_text TEXT, press_keys KEY...
# drag X1 Y1 X2 Y2 [STEPS]
# screenshot FILE [ID], colour_pixels FILE '#RRGGBB' [WxH+X+Y] -> a count
#
# NAME is a regular expression for a window's name. Coordinates are the screen's. With no
# window manager (Xvfb alone) a window has no frame: its X window is its client area and its X
# name its caption. Keys go to the window under the pointer: move the pointer onto it
# (pointer_to) before type_text or press_keys.

# Starts Xvfb (1024x768x24, or the screen given) on a display no one uses and exports DISPLAY.
# Fails when Xvfb is missing or does not start within 30 s.
xvfb_start() {
  local screen=${1:-1024x768x24} fd display
  command -v Xvfb >/dev/null || { echo "window-drive: Xvfb is not installed" >&2; return 1; }
  # Xvfb picks the display itself and names it on the descriptor: no race with other tests
  # starting displays at the same moment. Without -noreset the server resets whenever its last
  # client leaves, and a program starting at that moment cannot connect.
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 "$screen" -nolisten tcp -noreset >/dev/null 2>&1 &
  XVFB_PID=$!
  if ! read -r -t 30 -u "$fd" display; then
    exec {fd}<&-
    echo "window-drive: Xvfb did not start" >&2
    return 1
  fi
  exec {fd}<&-
  export DISPLAY=:$display
  unset WAYLAND_DISPLAY
}

xvfb_stop() {
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
  return 0
}

# Runs COMMAND every 0.1 s until it succeeds (0) or SECONDS have passed (1).
wait_until() { # SECONDS COMMAND...
  local seconds=$1 deadline
  shift
  deadline=$(($(date +%s%N) + seconds * 1000000000))
  until "$@"; do
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# The visible windows whose name matches the regular expression, one id a line.
windows_named() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
window_shown() { [ -n "$(windows_named "$1")" ]; } # NAME
window_gone() { [ -z "$(windows_named "$1")" ]; }  # NAME: e.g. wait_until 10 window_gone ...

# Prints the id of the first visible window whose name matches NAME (a regular expression),
# waiting for it up to SECONDS (60 by default: a first wine window on a busy machine is slow).
window_wait() { # NAME [SECONDS]
  wait_until "${2:-60}" window_shown "$1" || {
    echo "window-drive: no window \"$1\" showed" >&2
    return 1
  }
  windows_named "$1" | head -n1
}

# Prints "X Y WIDTH HEIGHT" of the window: its place on the screen and its size.
window_geometry() { # ID
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$X $Y $WIDTH $HEIGHT"
}

# Prints "X Y" of the window's middle.
window_centre() { # ID
  local x y w h
  read -r x y w h < <(window_geometry "$1")
  echo "$((x + w / 2)) $((y + h / 2))"
}

# Gives the window the keyboard focus, as a window manager does when a window is clicked or
# shown. Without a window manager a Qt window takes keys only after that: X's default focus
# (the window under the pointer) is none that Qt counts as active. A Qt dialog shown modal takes
# the focus itself; the window under it gets it back only through this.
window_focus() { xdotool windowfocus --sync "$1"; } # ID

pointer_to() { xdotool mousemove --sync "$1" "$2"; } # X Y

click_at() { # X Y [BUTTON]
  xdotool mousemove --sync "$1" "$2" click "${3:-1}"
}

# Types TEXT (any Unicode) into the window under the pointer.
type_text() { xdotool type --delay 4 -- "$1"; }

# Presses keys as xdotool names them (Return, ctrl+a, alt+F4, ...), one after the other.
press_keys() { xdotool key --delay 20 "$@"; }

# Drags with button 1 from one point to another as a hand does: down, then STEPS moves (8 by
# default) of 50 ms, each waiting until the pointer is there, a rest, and up. The first move is
# a small one, past the distance at which toolkits start a drag.
drag() { # X1 Y1 X2 Y2 [STEPS]
  local x1=$1 y1=$2 x2=$3 y2=$4 steps=${5:-8} i
  xdotool mousemove --sync "$x1" "$y1" mousedown 1
  sleep 0.1
  xdotool mousemove --sync $((x1 + 12)) $((y1 + 12))
  for ((i = 1; i <= steps; i++)); do
    sleep 0.05
    xdotool mousemove --sync $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
  done
  # The target answers the last position before the drop may be made there.
  sleep 0.3
  xdotool mousemove --sync $((x2 + 1)) "$y2"
  sleep 0.2
  xdotool mouseup 1
}

# Writes the screen (or the one window) to FILE (PNG by its name).
screenshot() { # FILE [ID]
  import -window "${2:-root}" "$1"
}

# Prints how many pixels of the image (in its region WxH+X+Y, the whole image by default) have
# exactly COLOUR ('#RRGGBB').
colour_pixels() { # FILE COLOUR [GEOMETRY]
  local region=()
  [ -n "${3:-}" ] && region=(-crop "$3" +repage)
  # Pixels of the colour white, all others black: the mean is the share of the colour.
  convert "$1" "${region[@]}" -alpha off -fill black +opaque "$2" -fill white -opaque "$2" \
    -format '%[fx:round(mean*w*h)]' info:
}
