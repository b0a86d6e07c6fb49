#!/usr/bin/env python3
"""A loopback HTTP server for the publication tests.

Records every request as <out>/<n>.json (method, path, headers, body as
text) and answers it as <out>/answer.json says at that moment:

    {"status": 201, "body": "{\"novo\": true}",
     "content_type": "application/json", "silent": false,
     "rules": [{"contains": "00000124", "status": 400, "body": "..."}]}

The first rule whose "contains" text occurs in the request body wins,
otherwise the top level applies. "silent": true accepts the request and
never answers. Writes <out>/ready holding its port once it listens, and
stops by itself after --lifetime seconds.
"""
import argparse
import json
import os
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--lifetime", type=float, default=600)
    args = parser.parse_args()

    counter = {"n": 0}
    lock = threading.Lock()
    stop = threading.Event()

    def answer_for(body):
        try:
            with open(os.path.join(args.out, "answer.json"), encoding="utf-8") as f:
                answer = json.load(f)
        except (OSError, ValueError):
            answer = {"status": 201, "body": "{\"novo\": true}"}
        for rule in answer.get("rules", []):
            if rule.get("contains", "") in body:
                merged = dict(answer)
                merged.update(rule)
                return merged
        return answer

    class Handler(BaseHTTPRequestHandler):
        def handle_any(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length).decode("utf-8", "replace") if length else ""
            with lock:
                counter["n"] += 1
                n = counter["n"]
            record = {"method": self.command, "path": self.path,
                      "headers": {k.lower(): v for k, v in self.headers.items()}, "body": body}
            tmp = os.path.join(args.out, "%04d.tmp" % n)
            with open(tmp, "w", encoding="utf-8") as f:
                json.dump(record, f)
            os.replace(tmp, os.path.join(args.out, "%04d.json" % n))

            answer = answer_for(body)
            if answer.get("silent"):
                stop.wait()
                return
            status = int(answer.get("status", 201))
            payload = answer.get("body", "").encode("utf-8")
            self.send_response(status)
            if status not in (204, 304):
                self.send_header("Content-Type", answer.get("content_type", "application/json"))
                self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            if status not in (204, 304):
                self.wfile.write(payload)

        do_GET = do_POST = do_PUT = do_DELETE = handle_any

        def log_message(self, *a):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    with open(os.path.join(args.out, "ready.tmp"), "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(os.path.join(args.out, "ready.tmp"), os.path.join(args.out, "ready"))
    threading.Timer(args.lifetime, server.shutdown).start()
    try:
        server.serve_forever(poll_interval=0.1)
    finally:
        stop.set()


if __name__ == "__main__":
    main()
