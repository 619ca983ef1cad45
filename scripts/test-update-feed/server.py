#!/usr/bin/env python3
"""A throw-away HTTPS update feed on 127.0.0.1 for the update tests.

    server.py <dir>

<dir> holds cert.pem and key.pem (start.sh makes them) and the served files under <dir>/files.
Prints "port=<n>" once it listens, then serves until it is stopped. Every request path is appended
to <dir>/requests.log. What an answer does is chosen by the path:

    /feed/<name>/update?...   files/<name>.json as a release description (200)
    /status/<code>/...        that status with a short body (204: none)
    /files/<name>             the file, with its Content-Length
    /cut/<name>               announces the whole file, sends half of it, closes
    /drip/<name>              the file one byte every 50 ms
    /unsized/<name>           the file with no Content-Length, ended by closing
    /redirect/<rest>          302 to https://127.0.0.1:<port>/<rest>
    /redirect-http/<rest>     302 to http://127.0.0.1:<port>/<rest>
"""

import http.server
import os
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def _file(self, name):
        path = os.path.join(self.server.root, "files", os.path.basename(name))
        try:
            with open(path, "rb") as handle:
                return handle.read()
        except OSError:
            return None

    def _send(self, status, body=b"", content_type="application/octet-stream", length=True):
        self.send_response(status)
        if status != 204:
            self.send_header("Content-Type", content_type)
            if length:
                self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if status != 204:
            self.wfile.write(body)

    def do_GET(self):
        with self.server.log_lock, open(os.path.join(self.server.root, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        path, _, query = self.path.partition("?")
        parts = path.strip("/").split("/", 1)
        kind, rest = parts[0], parts[1] if len(parts) > 1 else ""
        try:
            self._answer(kind, rest, query)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass  # the client gave up (a test's deadline, a stopped download)

    def _answer(self, kind, rest, query):
        here = "127.0.0.1:%d" % self.server.server_address[1]
        if kind == "feed" and rest.endswith("/update"):
            body = self._file(rest[: -len("/update")] + ".json")
            return self._send(200, body, "application/json") if body is not None else self._send(404, b"no such feed")
        if kind == "status":
            code = int(rest.split("/", 1)[0])
            return self._send(code, b"status %d" % code, "text/plain")
        if kind in ("redirect", "redirect-http"):
            scheme = "https" if kind == "redirect" else "http"
            self.send_response(302)
            self.send_header("Location", "%s://%s/%s%s" % (scheme, here, rest, "?" + query if query else ""))
            self.send_header("Content-Length", "0")
            return self.end_headers()
        body = self._file(rest)
        if body is None:
            return self._send(404, b"no such file", "text/plain")
        if kind == "files":
            return self._send(200, body)
        if kind == "unsized":
            return self._send(200, body, length=False)
        if kind == "cut":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if kind == "drip":
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            for byte in body:
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(0.05)
            return
        self._send(404, b"unknown scenario", "text/plain")


def main():
    root = os.path.abspath(sys.argv[1])
    os.makedirs(os.path.join(root, "files"), exist_ok=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(root, "cert.pem"), os.path.join(root, "key.pem"))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    # The handshake happens in each request's own thread, so a stalled client holds up nobody.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    server.root = root
    server.log_lock = threading.Lock()
    print("port=%d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
