"""Makes an input-only X window (which nobody can draw into), prints its id and keeps it
until standard input closes. Through Xlib with ctypes: no X module of Python is needed.
Usage: input_only_window.py"""
import ctypes
import sys

xlib = ctypes.CDLL("libX11.so.6")
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XDefaultRootWindow.restype = ctypes.c_ulong
xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
xlib.XCreateWindow.restype = ctypes.c_ulong
xlib.XCreateWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_int,
                               ctypes.c_uint, ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
xlib.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]

INPUT_ONLY = 2  # the window class InputOnly; depth and visual then come from the parent
display = xlib.XOpenDisplay(None)
if not display:
    sys.exit("cannot open the display")
window = xlib.XCreateWindow(display, xlib.XDefaultRootWindow(display), 0, 0, 640, 480, 0, 0,
                            INPUT_ONLY, None, 0, None)
xlib.XMapWindow(display, window)
xlib.XSync(display, 0)
print(hex(window), flush=True)
sys.stdin.read()
