#!/usr/bin/env python3
"""A loopback proxy in front of one XMLA server that counts what it is sent.

    xmla_proxy.py TARGET LOG [USER PASSWORD]

Prints "PORT <n>" once it listens on 127.0.0.1; stops when its standard
input closes or on SIGTERM. Every POST is passed on to TARGET (whatever its
path) and its answer passed back; one line per request is appended to LOG:

    <SOAPAction's last word> TAB <RequestType or Statement> TAB <status> TAB auth|-

With USER and PASSWORD it asks for them (Basic, realm "Proxy") as a server
would, and passes on only requests that carry them. Paths change how it
answers:

    /stall...  sends the answer's first 300 bytes, then waits 3 seconds
               (GET /stall-seconds?N sets the wait) before the rest
    GET /down  from then on hangs up on every POST without an answer
    GET /up    answers again
"""
import base64
import re
import sys
import threading
import time
import urllib.error
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TARGET, LOG = sys.argv[1], sys.argv[2]
CREDENTIALS = sys.argv[3:5] if len(sys.argv) >= 5 else None
STATE = {"down": False, "stall": 3.0}
LOCK = threading.Lock()


def what(body):
    for tag in ("RequestType", "Statement"):
        m = re.search(rf"<{tag}>(.*?)</{tag}>", body, re.S)
        if m:
            return " ".join(m.group(1).replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&").split())
    return ""


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def record(self, action, body, status, auth):
        with LOCK, open(LOG, "a", encoding="utf-8") as f:
            f.write(f"{action}\t{what(body)}\t{status}\t{'auth' if auth else '-'}\n")

    def do_GET(self):
        path, _, query = self.path.partition("?")
        if path == "/down":
            STATE["down"] = True
        elif path == "/up":
            STATE["down"] = False
        elif path == "/stall-seconds":
            STATE["stall"] = float(query)
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        text = body.decode("utf-8", "replace")
        action = self.headers.get("SOAPAction", "").strip('"').split(":")[-1]
        auth = self.headers.get("Authorization")
        if STATE["down"]:
            self.record(action, text, "down", auth)
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if CREDENTIALS:
            expected = "Basic " + base64.b64encode(f"{CREDENTIALS[0]}:{CREDENTIALS[1]}".encode()).decode()
            if auth != expected:
                self.record(action, text, 401, auth)
                self.send_response(401)
                self.send_header("WWW-Authenticate", 'Basic realm="Proxy"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
        request = urllib.request.Request(TARGET, data=body, method="POST")
        for name in ("Content-Type", "SOAPAction", "Accept"):
            if self.headers.get(name):
                request.add_header(name, self.headers[name])
        try:
            with urllib.request.urlopen(request, timeout=120) as answer:
                status, data, kind = answer.status, answer.read(), answer.headers.get("Content-Type", "text/xml")
        except urllib.error.HTTPError as e:
            status, data, kind = e.code, e.read(), e.headers.get("Content-Type", "text/xml")
        self.record(action, text, status, auth)
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.path.startswith("/stall"):
            self.wfile.write(data[:300])
            self.wfile.flush()
            time.sleep(STATE["stall"])
            self.wfile.write(data[300:])
        else:
            self.wfile.write(data)


class Server(ThreadingHTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT", server.server_address[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
