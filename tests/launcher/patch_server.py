#!/usr/bin/env python3
"""Update server for the launcher's tests: serves ROOT under /update/ on 127.0.0.1 at an ephemeral port.

The port goes to --port-file once the socket listens. Per-file behaviour comes from the JSON --rules file,
read again on every request: {"6.patch": {"status": 404} | {"truncate": N} | {"rate": BYTES_PER_S} (both may be given) |
{"raw": "TEXT"} (that answer byte for byte, no status line of ours) | {"stall": N} (N bytes, then silence on the open connection) | {"length": "TEXT" or null} (the Content-Length
header's text instead of the true one, or none at all: the body then ends when the connection closes) |
{"hold": true} (no answer until the rules no longer hold the file back, then the file's answer)}.
Every request path is appended to --log. GET /quit ends the server; --lifetime bounds it in any case.
"""
import argparse
import json
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--port-file", required=True)
    ap.add_argument("--rules", default="")
    ap.add_argument("--log", default="")
    ap.add_argument("--lifetime", type=float, default=120.0)
    ap.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    args = ap.parse_args()
    log_lock = threading.Lock()

    def rules():
        try:
            with open(args.rules) as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def do_GET(self):
            if args.log:
                with log_lock, open(args.log, "a") as f:
                    f.write(self.path + "\n")
            if self.path == "/quit":
                self.answer(200, b"bye")
                threading.Thread(target=server.shutdown, daemon=True).start()
                return
            if not self.path.startswith("/update/"):
                return self.answer(404, b"not found")
            name = self.path[len("/update/"):]
            path = os.path.join(args.root, name)
            if "/" in name or name in ("", ".", "..") or not os.path.isfile(path):
                return self.answer(404, b"not found")
            rule = rules().get(name, {})
            while rule.get("hold"):
                time.sleep(0.05)
                rule = rules().get(name, {})
            if "raw" in rule:  # the whole answer as given (latin-1 text), then the connection closes
                self.wfile.write(rule["raw"].encode("latin-1"))
                self.wfile.flush()
                self.close_connection = True
                return
            if "status" in rule:
                return self.answer(int(rule["status"]), b"refused")
            with open(path, "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            length = rule.get("length", str(len(body)))
            if length is None:
                self.close_connection = True
            else:
                self.send_header("Content-Length", length)
            self.end_headers()
            if "stall" in rule:
                self.wfile.write(body[: int(rule["stall"])])
                self.wfile.flush()
                time.sleep(args.lifetime)
                return
            if "truncate" in rule:  # the first N bytes (at the rate, if one is given), then the connection closes
                body = body[: int(rule["truncate"])]
                self.close_connection = True
            rate = float(rule.get("rate", 0))
            if rate <= 0:
                self.wfile.write(body)
                self.wfile.flush()
                return
            chunk = max(1, int(rate / 20))
            for i in range(0, len(body), chunk):
                self.wfile.write(body[i:i + chunk])
                self.wfile.flush()
                time.sleep(chunk / rate)

        def answer(self, status, body):
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    class Server(ThreadingHTTPServer):
        def handle_error(self, request, client_address):
            pass  # a client that gives up mid-transfer (cancel tests)

    server = Server(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.tls:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    tmp = args.port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(tmp, args.port_file)
    threading.Timer(args.lifetime, lambda: os._exit(0)).start()
    try:
        server.serve_forever(poll_interval=0.1)
    except (BrokenPipeError, ConnectionResetError):
        pass
    os._exit(0)


if __name__ == "__main__":
    sys.exit(main())
