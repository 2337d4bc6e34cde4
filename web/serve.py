#!/usr/bin/env python3
"""Serves the browser build's page on this machine only (127.0.0.1).

The game's threads need SharedArrayBuffer, which the browser grants only to a
cross-origin isolated page: every answer carries the two headers for it.

    python3 web/serve.py DIR [PORT]      (PORT 0: any free port)

Prints "serving http://127.0.0.1:PORT/paintedherd.html" once it listens.
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: serve.py DIR [PORT]")
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    handler = functools.partial(Handler, directory=sys.argv[1])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    print(f"serving http://127.0.0.1:{server.server_address[1]}/paintedherd.html", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
