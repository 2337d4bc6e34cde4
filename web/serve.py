#!/usr/bin/env python3
"""Serves the browser build's page on this machine only (127.0.0.1).

The game's threads need SharedArrayBuffer, which the browser grants only to a
cross-origin isolated page: every answer carries the two headers for it.

A file is sent precompressed when the browser takes it: NAME.br (brotli) or
NAME.gz (gzip) beside NAME, with "Content-Encoding" and "Vary:
Accept-Encoding". A file whose name carries its contents' hash
(paintedherd.0123456789ab.wasm) never changes: it may be kept a year without
asking again ("Cache-Control: public, max-age=31536000, immutable"); any other
(the page, its manifest and service worker) is asked again each time
("no-cache", answered "304 Not Modified" when unchanged).

    python3 web/serve.py DIR [PORT]      (PORT 0: any free port)

Prints "serving http://127.0.0.1:PORT/paintedherd.html" once it listens.
With PAINTEDHERD_SERVE_LOG=FILE, appends one line per answer to FILE: the path,
the status and the bytes sent (the benchmarks count them).
"""
import email.utils
import functools
import http.server
import os
import re
import sys

HASHED = re.compile(r"\.[0-9a-f]{12}\.")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream", ".glb": "model/gltf-binary",
                      ".webmanifest": "application/manifest+json"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        super().end_headers()

    def send_head(self):
        self.sent_bytes = 0
        path = self.translate_path(self.path)
        if not os.path.isfile(path):
            return super().send_head()
        accepted = self.headers.get("Accept-Encoding", "")
        encodings = [e.split(";")[0].strip() for e in accepted.split(",")]
        sent, encoding = path, None
        for name, suffix in (("br", ".br"), ("gzip", ".gz")):
            if name in encodings and os.path.isfile(path + suffix):
                sent, encoding = path + suffix, name
                break
        stat = os.stat(sent)
        immutable = HASHED.search(os.path.basename(path))
        since = self.headers.get("If-Modified-Since")
        if since and not immutable:
            try:
                if int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    self.send_response(304)
                    self.send_caching(immutable)
                    self.end_headers()
                    return None
            except (TypeError, ValueError, OverflowError):
                pass
        f = open(sent, "rb")
        self.sent_bytes = stat.st_size
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", self.date_time_string(stat.st_mtime))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_caching(immutable)
        self.end_headers()
        return f

    def send_caching(self, immutable):
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Cache-Control",
                         "public, max-age=31536000, immutable" if immutable else "no-cache")

    def log_request(self, code="-", size="-"):
        log = os.environ.get("PAINTEDHERD_SERVE_LOG")
        if log:
            with open(log, "a") as f:
                f.write(f"{self.path} {code} {getattr(self, 'sent_bytes', 0)}\n")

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
