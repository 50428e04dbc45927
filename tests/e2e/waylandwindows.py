#!/usr/bin/python3
"""Prints a Wayland client's top-level windows that are on the screen, one a line, read from the
client's protocol log (WAYLAND_DEBUG=client on its standard error): the order in which the
window was made (1 for the first), its title and its size, as "2 Folvex 399x363".

A window is on the screen once its surface, having answered the compositor's configure, has
been given a buffer and committed; it leaves when its top-level role is destroyed, as Qt does
when a window hides. Object ids are reused, so the log is read in order.
Usage: waylandwindows.py <protocol log>
"""
import re
import sys

REQUEST = re.compile(r"^\[\s*[0-9.]+\]\s+-> (\w+)@(\d+)\.(\w+)\((.*)\)\s*$")


class Window:
    def __init__(self, order, surface):
        self.order = order
        self.surface = surface
        self.title = ""
        self.size = "0x0"
        self.acked = False
        self.shown = False


def windows_on_screen(lines):
    surface_of = {}  # xdg_surface id -> wl_surface id
    window_of = {}  # xdg_surface id -> its top-level Window
    toplevels = {}  # xdg_toplevel id -> its Window
    attached = set()  # wl_surface ids with a buffer for their next commit
    made = 0

    for line in lines:
        request = REQUEST.match(line)
        if not request:
            continue
        interface, ident, name, args = request.groups()
        ids = re.findall(r"@(\d+)", args)
        if interface == "xdg_wm_base" and name == "get_xdg_surface":
            surface_of[ids[0]] = ids[1]
        elif interface == "xdg_surface" and name == "get_toplevel":
            made += 1
            window = Window(made, surface_of.get(ident))
            window_of[ident] = window
            toplevels[ids[0]] = window
        elif interface == "xdg_toplevel" and name == "set_title" and ident in toplevels:
            toplevels[ident].title = args.strip('"')
        elif interface == "xdg_surface" and ident in window_of:
            if name == "ack_configure":
                window_of[ident].acked = True
            elif name == "set_window_geometry":
                width, height = args.split(",")[2:4]
                window_of[ident].size = "%dx%d" % (int(width), int(height))
            elif name == "destroy":
                del window_of[ident]
        elif interface == "wl_surface" and name == "attach":
            if args.startswith("wl_buffer@"):
                attached.add(ident)
            else:
                attached.discard(ident)
        elif interface == "wl_surface" and name == "commit":
            for window in toplevels.values():
                if window.surface == ident and window.acked and ident in attached:
                    window.shown = True
        elif interface == "xdg_toplevel" and name == "destroy":
            toplevels.pop(ident, None)
    shown = sorted((w for w in toplevels.values() if w.shown), key=lambda w: w.order)
    return ["%d %s %s" % (w.order, w.title, w.size) for w in shown]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], errors="replace") as log:
        for window in windows_on_screen(log):
            print(window)


if __name__ == "__main__":
    main()
