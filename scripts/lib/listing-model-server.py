#!/usr/bin/env python3
"""A tiny model server on the loopback interface that lists one model and
answers nothing else: enough for the app to count a local model as there.

    listing-model-server.py <port file> <model id>

Writes the port it listens on to the port file, then serves until ended.
"""

import http.server
import json
import sys

port_file, model = sys.argv[1], sys.argv[2]


class Answer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        ok = self.path.startswith("/v1/models")
        body = json.dumps({"object": "list", "data": [{"id": model, "object": "model"}]} if ok else {}).encode()
        self.send_response(200 if ok else 404)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Answer)
with open(port_file, "w") as f:
    f.write(str(server.server_port))
server.serve_forever()
