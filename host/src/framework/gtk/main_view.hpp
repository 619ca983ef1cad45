#pragma once
// GTK-typed access to the main window's web view, for the few host modules that must call WebKit
// directly (a dialog's parent window, the test seams). Include only from .cpp files; never from a
// public header.

#include <webkit2/webkit2.h>

namespace tq::framework {

// The main window's web view, or null before the window exists or after it is gone.
// Main thread only; the view stays owned by the window (take a reference to keep it longer).
WebKitWebView* main_web_view();

// True while WebKitWebDriver drives the main view: the only time the program's test seams are read.
// Main thread.
bool main_view_under_automation();

}  // namespace tq::framework
