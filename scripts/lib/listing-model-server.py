#!/usr/bin/env python3
"""A tiny model server on the loopback interface, one request at a time.

    listing-model-server.py <port file> <model id> [list|stall|page]

list (the default) lists one model and answers nothing else: enough for the
app to count a local model as there. stall lists it too, but takes a
question and never answers it, so every later request waits as on a stopped
server. page serves a web page wherever it is asked.

Writes the port it listens on to the port file, then serves until ended.
"""

import http.server
import json
import sys
import time

port_file, model = sys.argv[1], sys.argv[2]
mode = sys.argv[3] if len(sys.argv) > 3 else "list"


class Answer(http.server.BaseHTTPRequestHandler):
    def answer(self, status, kind, body):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if mode == "page":
            return self.answer(200, "text/html", b"<!doctype html><title>My site</title><h1>Hello</h1>")
        ok = self.path.startswith("/v1/models")
        body = json.dumps({"object": "list", "data": [{"id": model, "object": "model"}]} if ok else {}).encode()
        self.answer(200 if ok else 404, "application/json", body)

    def do_POST(self):
        if mode == "stall":
            time.sleep(3600)
        self.answer(404, "application/json", b"{}")

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Answer)
with open(port_file, "w") as f:
    f.write(str(server.server_port))
server.serve_forever()
