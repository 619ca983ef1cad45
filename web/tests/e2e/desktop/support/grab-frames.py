#!/usr/bin/env python3
"""Grabs the X screen every 30 ms until it is sent SIGTERM, one JSON line per frame.

The root window is made black first, so that only a program's window can be light. Each frame
samples nine 16 x 16 patches spread over the screen (through Xlib, in this one process: a program
started per frame cannot keep 30 ms on a busy machine) and reports their median grey and the share
of their pixels lighter than mid-grey.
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

display = x.XOpenDisplay(None)
if not display:
    sys.exit("no display")
root = x.XDefaultRootWindow(display)
width, height = x.XDisplayWidth(display, 0), x.XDisplayHeight(display, 0)
x.XSetWindowBackground(display, root, 0)
x.XClearWindow(display, root)
x.XSync(display, 0)

spots = [(width * i // 6 - PATCH // 2, height * j // 6 - PATCH // 2) for i in (1, 3, 5) for j in (1, 3, 5)]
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
    for left, top in spots:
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
