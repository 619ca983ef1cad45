#!/usr/bin/env python3
"""Grabs the X screen every 30 ms until it is sent SIGTERM, one JSON line per frame.

Only windows that appear after it starts are looked at (the program under test; a window another
test left behind is not its business), and the root window is made black. Each frame samples nine
16 x 16 patches spread over each new window that is shown (through Xlib, in this one process: a
program started per frame cannot keep 30 ms on a busy machine) and reports their median grey and
the share of their pixels lighter than mid-grey; no line while no new window is shown.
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

display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
root = x.XDefaultRootWindow(display)
width, height = x.XDisplayWidth(display, 0), x.XDisplayHeight(display, 0)
x.XSetWindowBackground(display, root, 0)
x.XClearWindow(display, root)
x.XSync(display, 0)



def children():
    root_return, parent, kids, count = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(display, root, ctypes.byref(root_return), ctypes.byref(parent), ctypes.byref(kids), ctypes.byref(count)):
        return []
    found = [kids[i] for i in range(count.value)]
    if kids:
        x.XFree(kids)
    return found


def shown_boxes(before):
    boxes = []
    for window in children():
        if window in before:
            continue
        attributes = WindowAttributes()
        if x.XGetWindowAttributes(display, window, ctypes.byref(attributes)) and attributes.map_state == IS_VIEWABLE \
                and attributes.width > PATCH and attributes.height > PATCH:
            boxes.append((attributes.x, attributes.y, attributes.width, attributes.height))
    return boxes


def spots(box):
    left, top, w, h = box
    return [(max(0, min(width - PATCH, left + w * i // 6 - PATCH // 2)), max(0, min(height - PATCH, top + h * j // 6 - PATCH // 2)))
            for i in (1, 3, 5) for j in (1, 3, 5)]


earlier = set(children())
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
    greys = []
    for left, top in [spot for box in shown_boxes(earlier) for spot in spots(box)]:
        image = x.XGetImage(display, root, left, top, PATCH, PATCH, ALL_PLANES, Z_PIXMAP)
        if not image:
            continue
        greys.extend(grey(x.XGetPixel(image, i, j)) for i in range(PATCH) for j in range(PATCH))
        x.XDestroyImage(image)
    if greys:
        greys.sort()
        frame = {"atMs": round((began - start) * 1000), "median": greys[len(greys) // 2], "light": sum(g > 128 for g in greys) / len(greys)}
        print(json.dumps(frame), flush=True)
    time.sleep(max(0.0, PERIOD - (time.monotonic() - began)))
