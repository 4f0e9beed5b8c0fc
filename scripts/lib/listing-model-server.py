#!/usr/bin/env python3
"""A tiny model server on the loopback interface, one request at a time.

    listing-model-server.py <port file> <model id> [list|stall|page|whole]

list (the default) lists one model and answers nothing else: enough for the
app to count a local model as there. stall lists it too, but takes a
question and never answers it, so every later request waits as on a stopped
server. page serves a web page wherever it is asked. whole lists the model
and answers every question at once in one JSON body, as a server does that
does not stream, with a reply that calls no tool.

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
        if mode == "page":
            return self.do_GET()
        if mode == "whole" and self.path.startswith("/v1/chat/completions"):
            self.rfile.read(int(self.headers.get("Content-Length") or 0))
            message = {"role": "assistant", "content": "You were on screen for 5h 12m today, most of it in Figma."}
            body = {"id": "chatcmpl-1", "object": "chat.completion", "created": int(time.time()), "model": model,
                    "choices": [{"index": 0, "message": message, "finish_reason": "stop"}]}
            return self.answer(200, "application/json", json.dumps(body).encode())
        self.answer(404, "application/json", b"{}")

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Answer)
with open(port_file, "w") as f:
    f.write(str(server.server_port))
server.serve_forever()
