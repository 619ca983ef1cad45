#!/usr/bin/env python3
"""Grabs the X screen every 30 ms until it is sent SIGTERM, one JSON line per frame.

The root window is made black. Each frame samples nine 16 x 16 patches spread over each shown
top-level window (through Xlib, in this one process: a program started per frame cannot keep 30 ms
on a busy machine) and reports, per window, the process that owns it (its _NET_WM_PID, 0 where it
names none), their median grey and the share of their pixels lighter than mid-grey; no line while
no window is shown. The caller keeps the frames of its own program: a window id says nothing, as
the X server gives a new client the ids of one that has just gone (the previous program's).
"""
import ctypes
import json
import signal
import sys
import time

PERIOD = 0.030
PATCH = 16

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
x.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x.XGetPixel.restype = ctypes.c_ulong
x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
x.XDestroyImage.argtypes = [ctypes.c_void_p]
x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                         ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)), ctypes.POINTER(ctypes.c_uint)]
x.XFree.argtypes = [ctypes.c_void_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
                                 ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                 ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                 ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p), ("root", ctypes.c_ulong),
                ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
                ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long), ("your_event_mask", ctypes.c_long),
                ("do_not_propagate_mask", ctypes.c_long), ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
IS_VIEWABLE = 2

# A window may go between listing it and asking about it: Xlib's default handler would end this
# process on that BadWindow, so errors are ignored and the call's failure is looked at instead.
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
ignore_errors = ERROR_HANDLER(lambda _display, _event: 0)
x.XSetErrorHandler.argtypes = [ERROR_HANDLER]
x.XSetErrorHandler.restype = ctypes.c_void_p
x.XSetErrorHandler(ignore_errors)

display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
root = x.XDefaultRootWindow(display)
width, height = x.XDisplayWidth(display, 0), x.XDisplayHeight(display, 0)
x.XSetWindowBackground(display, root, 0)
x.XClearWindow(display, root)
x.XSync(display, 0)
NET_WM_PID = x.XInternAtom(display, b"_NET_WM_PID", 0)
CARDINAL = 6


def children():
    root_return, parent, kids, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(display, root, ctypes.byref(root_return), ctypes.byref(parent), ctypes.byref(kids), ctypes.byref(count)):
        return []
    found = [kids[i] for i in range(count.value)]
    if kids:
        x.XFree(kids)
    return found


def owner(window):
    kind, size, count, after = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.POINTER(ctypes.c_ubyte)()
    if x.XGetWindowProperty(display, window, NET_WM_PID, 0, 1, 0, CARDINAL, ctypes.byref(kind), ctypes.byref(size),
                            ctypes.byref(count), ctypes.byref(after), ctypes.byref(data)) != 0 or not data:
        return 0
    # Xlib hands 32-bit items back as C longs.
    pid = ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0] if size.value == 32 and count.value == 1 else 0
    x.XFree(data)
    return pid


def shown_windows():
    shown = []
    for window in children():
        attributes = WindowAttributes()
        if x.XGetWindowAttributes(display, window, ctypes.byref(attributes)) and attributes.map_state == IS_VIEWABLE \
                and attributes.width > PATCH and attributes.height > PATCH:
            shown.append((owner(window), (attributes.x, attributes.y, attributes.width, attributes.height)))
    return shown


def spots(box):
    left, top, w, h = box
    return [(max(0, min(width - PATCH, left + w * i // 6 - PATCH // 2)), max(0, min(height - PATCH, top + h * j // 6 - PATCH // 2)))
            for i in (1, 3, 5) for j in (1, 3, 5)]


ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2


def grey(pixel):
    return ((pixel >> 16 & 255) + (pixel >> 8 & 255) + (pixel & 255)) / 3


running = True


def stop(*_):
    global running
    running = False


signal.signal(signal.SIGTERM, stop)
start = time.monotonic()
print(json.dumps({"ready": True, "width": width, "height": height}), flush=True)
while running:
    began = time.monotonic()
    for pid, box in shown_windows():
        greys = []
        for left, top in spots(box):
            image = x.XGetImage(display, root, left, top, PATCH, PATCH, ALL_PLANES, Z_PIXMAP)
            if not image:
                continue
            greys.extend(grey(x.XGetPixel(image, i, j)) for i in range(PATCH) for j in range(PATCH))
            x.XDestroyImage(image)
        if greys:
            greys.sort()
            frame = {"atMs": round((began - start) * 1000), "pid": pid, "median": greys[len(greys) // 2],
                     "light": sum(g > 128 for g in greys) / len(greys)}
            print(json.dumps(frame), flush=True)
    time.sleep(max(0.0, PERIOD - (time.monotonic() - began)))
