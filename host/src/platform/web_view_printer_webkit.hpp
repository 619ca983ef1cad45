#pragma once
// The WebKit printer with the web view to print given explicitly (tests print a view of their own).
// GTK-typed: include from .cpp files only.

#include <webkit2/webkit2.h>

#include "platform/web_view_printer.hpp"

namespace tq::platform {

// `view` is asked on the main thread at each print; null means the view is gone.
[[nodiscard]] std::unique_ptr<WebViewPrinter> make_webkit_printer(std::function<WebKitWebView*()> view,
                                                                  WebViewPrinterOptions options);

}  // namespace tq::platform
