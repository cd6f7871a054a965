#!/usr/bin/env python3
"""Loopback HTTP server, the same over https, and a forward proxy for the
network tests.

Prints "PORT <http> <proxy> <https> <certificate file>" on its first line,
then serves until killed. The https server's certificate (for 127.0.0.1) is
made at start, in a folder of its own removed at the end. Every answer the
HTTP client must cope with has a path of its own.
"""
import base64
import gzip
import http.server
import os
import shutil
import signal
import socket
import socketserver
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import urllib.request
import zlib

LAST_MODIFIED = "Tue, 15 Nov 1994 08:12:31 GMT"
# A gzip stream of 4 GiB of zeros in 4 KB: the same flushed deflate block of
# 1 MiB, 4096 times (the trailer's checksum is not that of the whole).
_BOMB = zlib.compressobj(9, zlib.DEFLATED, 31)
BOMB_HEAD = _BOMB.compress(b"\0" * (1 << 20)) + _BOMB.flush(zlib.Z_FULL_FLUSH)
BOMB_BLOCK = _BOMB.compress(b"\0" * (1 << 20)) + _BOMB.flush(zlib.Z_FULL_FLUSH)
BOMB_TAIL = _BOMB.flush()
PROXY_REQUESTS = [0]
LAST_COMMENT = [b""]


def hard_close(handler):
    """Ends the connection with a reset, so the peer sees a broken transfer."""
    handler.wfile.flush()
    handler.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    handler.connection.close()
    handler.close_connection = True


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, content_type="text/plain", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def drip(self, length, byte, pause):
        """A body of length bytes, one at a time with a pause after each."""
        self.send_response(200)
        self.send_header("Content-Length", str(length))
        self.end_headers()
        try:
            for _ in range(length):
                self.wfile.write(byte)
                self.wfile.flush()
                time.sleep(pause)
        except OSError:
            pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        if self.path == "/echo":
            text = (self.headers.get("Content-Type", "") + "\n").encode() + body
            self.send_body(200, text)
        elif self.path == "/headers":
            text = "".join(f"{k}: {v}\n" for k, v in self.headers.items()) + "\n"
            self.send_body(200, text.encode() + body)
        elif self.path == "/cb/send_comments.php":
            LAST_COMMENT[0] = (self.headers.get("Content-Type", "") + "\n").encode() + body
            self.send_body(200, b"<html><body>Thank you</body></html>", "text/html")
        elif self.path.startswith("/drip/"):
            # Two bytes a second: never slow enough to stall, never done.
            self.drip(1000, b"d", 0.5)
        elif self.path.startswith("/drop/"):
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"partial")
            hard_close(self)
        else:
            self.send_body(404, b"no such form")

    def do_GET(self):
        p = self.path
        if p == "/hello":
            self.send_body(200, b"hello world", extra=[("Last-Modified", LAST_MODIFIED), ("Content-Language", "en")])
        elif p == "/headers":
            text = "".join(f"{k}: {v}\n" for k, v in self.headers.items())
            self.send_body(200, text.encode())
        elif p == "/range" or p == "/range-ignored":
            data = bytes(range(256)) * 4
            rng = self.headers.get("Range")
            if rng and p == "/range":
                start, _, end = rng.split("=")[1].partition("-")
                start = int(start)
                end = int(end) if end else len(data) - 1
                part = data[start:end + 1]
                self.send_body(206, part, "application/octet-stream",
                               [("Content-Range", f"bytes {start}-{end}/{len(data)}")])
            else:
                self.send_body(200, data, "application/octet-stream")
        elif p == "/auth":
            want = "Basic " + base64.b64encode(b"u:p").decode()
            if self.headers.get("Authorization") == want:
                self.send_body(200, b"secret")
            else:
                self.send_body(401, b"login first", extra=[("WWW-Authenticate",
                                                            'Basic realm="Cube \\"Test\\" Realm", charset="UTF-8"')])
        elif p == "/chunked" or p == "/chunked-truncated":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for piece in (b"abc", b"defgh"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            if p == "/chunked":
                self.wfile.write(b"0\r\n\r\n")
            else:
                hard_close(self)
        elif p == "/close" or p == "/close-truncated":
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"x" * 5000)
            if p == "/close-truncated":
                hard_close(self)
            else:
                self.close_connection = True
        elif p == "/truncated":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"y" * 50)
            hard_close(self)
        elif p == "/gzip-bomb":
            # Sent compressed in transfer, which a client decodes whether it
            # asked for it or not.
            self.send_response(200)
            self.send_header("Transfer-Encoding", "gzip, chunked")
            self.end_headers()
            try:
                for piece in [BOMB_HEAD] + [BOMB_BLOCK] * 4095 + [BOMB_TAIL]:
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.write(b"0\r\n\r\n")
            except OSError:
                pass
        elif p == "/auth-long-realm":
            self.send_body(401, b"login first", extra=[("WWW-Authenticate", 'Basic realm="' + "R" * 20000 + '"')])
        elif p.startswith("/set-cookie?"):
            # /set-cookie?<name>=<value>: a cookie for every path of this server.
            self.send_body(200, b"set", extra=[("Set-Cookie", p[len("/set-cookie?"):] + "; Path=/")])
        elif p == "/404":
            self.send_body(404, b"not here")
        elif p == "/302":
            self.send_response(302)
            self.send_header("Location", "/hello")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif p == "/to-file-scheme":
            self.send_response(302)
            self.send_header("Location", "file:///etc/passwd")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif p == "/slow":
            self.drip(100, b"z", 0.1)
        elif p == "/drip":
            # Two bytes a second: never slow enough to stall, never done.
            self.drip(1000, b"d", 0.5)
        elif p == "/drip-huge":
            # Announces 10^11 bytes and drips them, two a second.
            self.drip(10 ** 11, b"d", 0.5)
        elif p == "/drip-nolength":
            # Ten bytes a second, no length announced, until the client goes.
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            try:
                for _ in range(600):
                    self.wfile.write(b"d")
                    self.wfile.flush()
                    time.sleep(0.1)
            except OSError:
                pass
            self.close_connection = True
        elif p == "/huge":
            self.send_response(200)
            self.send_header("Content-Length", str(10 ** 11))
            self.end_headers()
            self.wfile.write(b"h" * 100)
            hard_close(self)
        elif p == "/nolength":
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"n" * 3000)
            self.close_connection = True
        elif p == "/cb/last_comment":
            self.send_body(200, LAST_COMMENT[0])
        elif p.startswith("/many-urls/"):
            # An information file listing N files: "#url=", then url2 ... urlN.
            n = int(p[len("/many-urls/"):])
            lines = ["#date=1/1/2030", "#url=http://127.0.0.1:1/files/f1"]
            lines += [f"#url{i}=http://127.0.0.1:1/files/f{i}" for i in range(2, n + 1)]
            self.send_body(200, ("\n".join(lines) + "\n").encode())
        elif p.startswith("/info?"):
            self.send_body(200, urllib.parse.unquote(p[6:]).encode())
        elif p.startswith("/later-info?"):
            # /later-info?<milliseconds>&<percent-encoded body>: the same, that long later.
            wait, _, body = p[len("/later-info?"):].partition("&")
            time.sleep(int(wait) / 1000)
            self.send_body(200, urllib.parse.unquote(body).encode())
        elif p.startswith("/redirect?") or p.startswith("/redirect/"):
            # A redirect to the percent-encoded address after "?";
            # /redirect/<name>?<address> gives the address a file name.
            self.send_response(302)
            self.send_header("Location", urllib.parse.unquote(p.partition("?")[2]))
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif p.startswith("/announced/"):
            # /announced/<name>: announces 100 bytes, then sends 20,000
            # compressed in transfer, which a client decodes whatever it asked.
            body = gzip.compress(b"a" * 20000)
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.send_header("Transfer-Encoding", "gzip, chunked")
            self.end_headers()
            try:
                self.wfile.write(b"%x\r\n%s\r\n0\r\n\r\n" % (len(body), body))
            except OSError:
                pass
        elif p.startswith("/raw/"):
            # /raw/<percent-encoded body>/<file name>
            body = urllib.parse.unquote(p[5:].split("/")[0]).encode()
            self.send_body(200, body, "application/octet-stream", [("Last-Modified", LAST_MODIFIED)])
        elif p.startswith("/gate/"):
            # /gate/<name>?<flag file>: the body's first bytes, then the rest
            # once the flag file exists (a minute at most).
            name, _, flag = p[len("/gate/"):].partition("?")
            flag = urllib.parse.unquote(flag)
            body = ("content of " + name).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            try:
                self.wfile.write(body[:5])
                self.wfile.flush()
                deadline = time.time() + 60
                while not os.path.exists(flag) and time.time() < deadline:
                    time.sleep(0.02)
                self.wfile.write(body[5:])
            except OSError:
                pass
        elif p.startswith("/files/"):
            body = ("content of " + p[7:]).encode()
            self.send_body(200, body, "application/octet-stream", [("Last-Modified", LAST_MODIFIED)])
        else:
            self.send_body(404, b"unknown")


class Proxy(http.server.BaseHTTPRequestHandler):
    """A forward proxy that wants "pu:pp" and counts what it forwards."""
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        want = "Basic " + base64.b64encode(b"pu:pp").decode()
        if self.headers.get("Proxy-Authorization") != want:
            body = b"proxy login"
            self.send_response(407)
            self.send_header("Proxy-Authenticate", 'Basic realm="proxy"')
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        PROXY_REQUESTS[0] += 1
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        with opener.open(self.path) as answer:
            body = answer.read()
        body = body + b" via proxy %d" % PROXY_REQUESTS[0]
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def secure_server(folder):
    """The web server over https, with a certificate made now for 127.0.0.1."""
    cert, key = os.path.join(folder, "server.pem"), os.path.join(folder, "server.key")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server = Server(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    return server, cert


def main():
    folder = tempfile.mkdtemp(prefix="cb-net-test-")
    # The tests stop the server with SIGTERM: its folder goes all the same.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    try:
        web = Server(("127.0.0.1", 0), Handler)
        proxy = Server(("127.0.0.1", 0), Proxy)
        secure, cert = secure_server(folder)
        for s in (web, proxy, secure):
            threading.Thread(target=s.serve_forever, daemon=True).start()
        print(f"PORT {web.server_address[1]} {proxy.server_address[1]} {secure.server_address[1]} {cert}",
              flush=True)
        try:
            sys.stdin.read()  # ends when the test program goes
        except KeyboardInterrupt:
            pass
    finally:
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
