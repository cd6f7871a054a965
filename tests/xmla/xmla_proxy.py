#!/usr/bin/env python3
"""A loopback proxy in front of one XMLA server that counts what it is sent.

    xmla_proxy.py TARGET LOG [USER PASSWORD]

Prints "PORT <n>" once it listens on 127.0.0.1; stops when its standard
input closes or on SIGTERM. Every POST is passed on to TARGET (whatever its
path) and its answer passed back; one line per request is appended to LOG:

    <SOAPAction's last word> TAB <RequestType and its restrictions, or
    Statement> TAB <status> TAB auth|-

With USER and PASSWORD it asks for them (Basic, realm "Proxy") as a server
would, and passes on only requests that carry them. Paths change how it
answers:

    /stall...  sends the answer's first 300 bytes, then waits 3 seconds
               (GET /stall-seconds?N sets the wait) before the rest
    GET /down  from then on hangs up on every POST without an answer
    GET /up    answers again
    GET /hang?line=L&n=N  the N-th POST from now whose log line begins with
                       L (its SOAPAction's last word, a blank, its request
                       type or statement) is logged with the status "hung"
                       and never answered nor passed on: the proxy waits
                       until the client hangs up (no L: none hangs)
    GET /hung-up       answers the time the client hung up on the request
                       that hung (milliseconds since 1970; 0 not yet)
    GET /fail-next     the next POST is cut off without an answer
    GET /fault?line=L&n=N  the N-th POST from now whose log line begins
                       with L is answered with a SOAP Fault ("The proxy
                       refused <L>"), logged with the status "fault" and
                       not passed on
    GET /members?MODE  how MDSCHEMA_MEMBERS answers (of a level, a member's
                       children or the measures) list their rows:
                       "reversed" last first; "reversed-unordered" last
                       first, without MEMBER_ORDINAL; "first-parent-last"
                       the rows of the first parent named moved to the end,
                       without MEMBER_ORDINAL; anything else as the server
                       sends (in every mode MDSCHEMA_DIMENSIONS, _HIERARCHIES,
                       _LEVELS and _MEASURES answers list their rows last
                       first)
    GET /rename?from=A&to=B  Execute answers name the member A as B (its
                       <UName>); no from: none is renamed
    GET /rename-cube?from=A&to=B  the server's cube A is listed as B (as if
                       renamed since): requests that name B (CUBE_NAME, or
                       [B] in a statement) reach the server as A, and its
                       answers' CUBE_NAME says B; no from: none is renamed
    GET /order?drop=U&repeat=U  answers to statements of columns alone (the
                       program's questions about an order) leave out the
                       tuple of the member U (its <UName>), or name it twice;
                       their cells are left out; neither: none is altered
    GET /spoil?line=L&how=H&name=N&to=X  answers to POSTs whose log line
                       begins with L are spoilt in one way H. Execute answers,
                       for the tuples naming the member N (its <UName>):
                       "drop" leaves them out, "repeat" names them twice,
                       "rename" names N as X, "level" gives N the level X
                       (<LName>), "add" follows each with a copy naming X;
                       cells beyond the axes then are left out, the rest
                       stay at their ordinals. Rowset answers, for the rows
                       whose column holds a value (N is "COLUMN=value"):
                       "drop" leaves them out, "repeat" lists them twice,
                       "add" follows each with a copy whose column holds X;
                       "cut" (N a number) keeps the first N rows alone, as a
                       server that cuts a list at a page. No line: none is
                       spoilt
    GET /target?url=U  passes requests on to U from now on (another server,
                       as if the cube had changed on the server)
    GET /field?rowset=R&match=C=V&name=F&value=X  the rows of R answers whose
                       column C holds V (every row without match) hold X in
                       their column F (added when missing); without value F
                       is left out; several such rules stand together; no
                       rowset: none is altered
"""
import base64
import re
import select
import sys
import threading
import time
import urllib.error
import urllib.parse
import urllib.request
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

TARGET, LOG = sys.argv[1], sys.argv[2]
CREDENTIALS = sys.argv[3:5] if len(sys.argv) >= 5 else None
STATE = {"target": TARGET, "down": False, "stall": 3.0, "hang": None, "hang_left": 0, "fault": None, "fault_left": 0,
         "fail_next": False, "members": "", "hung_up": 0, "rename": None, "rename_cube": None,
         "order": None, "fields": [], "spoil": None}
LOCK = threading.Lock()


def reorder_members(data, mode):
    """The rows of a MDSCHEMA_MEMBERS answer in the order MODE asks for."""
    text = data.decode("utf-8")
    rows = list(re.finditer(r"<row>.*?</row>", text, re.S))
    if len(rows) < 2:
        return data
    items = [m.group(0) for m in rows]
    if mode in ("reversed", "reversed-unordered"):
        items.reverse()
        if mode == "reversed-unordered":
            items = [re.sub(r"<MEMBER_ORDINAL>.*?</MEMBER_ORDINAL>", "", r, flags=re.S) for r in items]
    elif mode == "first-parent-last":
        def parent(row):
            m = re.search(r"<PARENT_UNIQUE_NAME>(.*?)</PARENT_UNIQUE_NAME>", row, re.S)
            return m.group(1) if m else ""
        first = parent(items[0])
        items = [r for r in items if parent(r) != first] + [r for r in items if parent(r) == first]
        items = [re.sub(r"<MEMBER_ORDINAL>.*?</MEMBER_ORDINAL>", "", r, flags=re.S) for r in items]
    else:
        return data
    # The rows stand where they stood, one after the other.
    out = text[: rows[0].start()]
    for i, m in enumerate(rows):
        out += items[i] + text[m.end() : rows[i + 1].start() if i + 1 < len(rows) else m.end()]
    return (out + text[rows[-1].end() :]).encode("utf-8")


def alter_order(data, drop, repeat):
    """The tuples of an Execute answer without the member drop, or with the
    member repeat named twice; no cells."""
    text = data.decode("utf-8")
    out, at = "", 0
    for m in re.finditer(r"<Tuple\b[^>]*>.*?</Tuple>", text, re.S):
        out += text[at:m.start()]
        names = re.findall(r"<UName>(.*?)</UName>", m.group(0), re.S)
        if drop not in names:
            out += m.group(0)
        if repeat in names:
            out += m.group(0)
        at = m.end()
    out += text[at:]
    out = re.sub(r"<CellData>.*?</CellData>", "<CellData/>", out, flags=re.S)
    return out.encode("utf-8")


def spoil_execute(data, how, name, to):
    """An Execute answer with the tuples naming the member name spoilt."""
    text = data.decode("utf-8")
    uname = f"<UName>{escape(name)}</UName>"
    renamed = f"<UName>{escape(to or '')}</UName>"

    def tuple_(m):
        t = m.group(0)
        if uname not in t:
            return t
        if how == "drop":
            return ""
        if how == "repeat":
            return t + t
        if how == "rename":
            return t.replace(uname, renamed)
        if how == "add":
            return t + t.replace(uname, renamed)
        if how == "level":
            def member(mm):
                e = mm.group(0)
                return re.sub(r"<LName>.*?</LName>", f"<LName>{escape(to)}</LName>", e, flags=re.S) if uname in e else e
            return re.sub(r"<Member\b[^>]*>.*?</Member>", member, t, flags=re.S)
        return t

    def axis(m):
        a = m.group(0)
        if 'name="SlicerAxis"' in a:
            return a
        return re.sub(r"<Tuple\b[^>]*>.*?</Tuple>", tuple_, a, flags=re.S)

    text = re.sub(r"<Axis\b[^>]*>.*?</Axis>", axis, text, flags=re.S)
    span = 1
    for a in re.findall(r"<Axis\b[^>]*>.*?</Axis>", text, re.S):
        if 'name="SlicerAxis"' not in a:
            span *= len(re.findall(r"<Tuple\b", a))

    def cell(m):
        return m.group(0) if int(m.group(1)) < span else ""

    text = re.sub(r'<Cell\b[^>]*CellOrdinal="(\d+)"[^>]*>.*?</Cell>', cell, text, flags=re.S)
    return text.encode("utf-8")


def spoil_rows(data, how, match, to):
    """A rowset answer with the rows whose column holds a value spoilt."""
    text = data.decode("utf-8")
    if how == "cut":
        rows = list(re.finditer(r"<row>.*?</row>", text, re.S))
        keep = int(match)
        if len(rows) <= keep:
            return data
        cut_from = rows[keep].start()
        return (text[:cut_from] + text[rows[-1].end():]).encode("utf-8")
    column, _, value = match.partition("=")
    cell = f"<{column}>{escape(value)}</{column}>"

    def row(m):
        r = m.group(0)
        if cell not in r:
            return r
        if how == "drop":
            return ""
        if how == "repeat":
            return r + r
        if how == "add":
            return r + r.replace(cell, f"<{column}>{escape(to or '')}</{column}>")
        return r

    return re.sub(r"<row>.*?</row>", row, text, flags=re.S).encode("utf-8")


def alter_fields(data, rules):
    """A rowset's rows with the columns the rules set."""
    text = data.decode("utf-8")

    def row(m):
        r = m.group(0)
        for column, value, name, new in rules:
            if column and not re.search(rf"<{column}>{re.escape(escape(value))}</{column}>", r):
                continue
            r = re.sub(rf"<{name}>.*?</{name}>|<{name}/>", "", r, flags=re.S)
            if new is not None:
                r = r.replace("</row>", f"<{name}>{escape(new)}</{name}></row>")
        return r

    return re.sub(r"<row>.*?</row>", row, text, flags=re.S).encode("utf-8")


def fault(line):
    text = line.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<SOAP-ENV:Envelope '
            'xmlns:SOAP-ENV="http://schemas.xmlsoap.org/soap/envelope/"><SOAP-ENV:Body><SOAP-ENV:Fault>'
            f'<faultcode>SOAP-ENV:Server</faultcode><faultstring>The proxy refused {text}</faultstring>'
            '</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>').encode("utf-8")


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def unescape(text):
    return " ".join(text.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&").split())


def what(body):
    """The request type with its restrictions (NAME=value), or the statement."""
    m = re.search(r"<RequestType>(.*?)</RequestType>", body, re.S)
    if m:
        restrictions = re.search(r"<RestrictionList>(.*?)</RestrictionList>", body, re.S)
        pairs = re.findall(r"<(\w+)>(.*?)</\1>", restrictions.group(1), re.S) if restrictions else []
        return " ".join([unescape(m.group(1))] + [f"{n}={unescape(v)}" for n, v in pairs])
    m = re.search(r"<Statement>(.*?)</Statement>", body, re.S)
    return unescape(m.group(1)) if m else ""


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
        elif path == "/hang":
            fields = urllib.parse.parse_qs(query)
            with LOCK:
                STATE["hang"] = fields["line"][0] if "line" in fields else None
                STATE["hang_left"] = int(fields.get("n", ["1"])[0])
                STATE["hung_up"] = 0
        elif path == "/fault":
            fields = urllib.parse.parse_qs(query)
            with LOCK:
                STATE["fault"] = fields["line"][0] if "line" in fields else None
                STATE["fault_left"] = int(fields.get("n", ["1"])[0])
        elif path == "/rename":
            fields = urllib.parse.parse_qs(query)
            STATE["rename"] = (fields["from"][0], fields["to"][0]) if "from" in fields else None
        elif path == "/rename-cube":
            fields = urllib.parse.parse_qs(query)
            STATE["rename_cube"] = (fields["from"][0], fields["to"][0]) if "from" in fields else None
        elif path == "/order":
            fields = urllib.parse.parse_qs(query)
            drop, repeat = fields.get("drop", [None])[0], fields.get("repeat", [None])[0]
            STATE["order"] = (drop, repeat) if drop or repeat else None
        elif path == "/field":
            fields = urllib.parse.parse_qs(query, keep_blank_values=True)
            if "rowset" not in fields:
                STATE["fields"] = []
            else:
                column, _, value = fields.get("match", [""])[0].partition("=")
                STATE["fields"].append((fields["rowset"][0], (column, value, fields["name"][0],
                                                              fields["value"][0] if "value" in fields else None)))
        elif path == "/spoil":
            fields = urllib.parse.parse_qs(query, keep_blank_values=True)
            STATE["spoil"] = ((fields["line"][0], fields["how"][0], fields.get("name", [""])[0],
                               fields.get("to", [None])[0]) if fields.get("line", [""])[0] else None)
        elif path == "/target":
            STATE["target"] = urllib.parse.parse_qs(query)["url"][0]
        elif path == "/fail-next":
            STATE["fail_next"] = True
        elif path == "/members":
            STATE["members"] = query
        answer = str(STATE["hung_up"]).encode() if path == "/hung-up" else b""
        self.send_response(200)
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        cube = STATE["rename_cube"]
        if cube:
            old, new = (escape(n) for n in cube)
            body = body.replace(f"<CUBE_NAME>{new}</CUBE_NAME>".encode(), f"<CUBE_NAME>{old}</CUBE_NAME>".encode())
            body = body.replace(f"[{new}]".encode(), f"[{old}]".encode())
        text = body.decode("utf-8", "replace")
        action = self.headers.get("SOAPAction", "").strip('"').split(":")[-1]
        auth = self.headers.get("Authorization")
        with LOCK:
            hang = False
            if STATE["hang"] is not None and f"{action} {what(text)}".startswith(STATE["hang"]):
                STATE["hang_left"] -= 1
                if STATE["hang_left"] == 0:
                    hang, STATE["hang"] = True, None
            fail, STATE["fail_next"] = STATE["fail_next"] and not hang, False
            refuse = False
            if STATE["fault"] is not None and f"{action} {what(text)}".startswith(STATE["fault"]):
                STATE["fault_left"] -= 1
                if STATE["fault_left"] == 0:
                    refuse, STATE["fault"] = True, None
        if refuse:
            self.record(action, text, "fault", auth)
            data = fault(f"{action} {what(text)}")
            self.send_response(500)
            self.send_header("Content-Type", "text/xml")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)
            return
        if hang:
            self.record(action, text, "hung", auth)
            # No answer: wait for the client to give up (its end of the
            # connection closes) or for the end of the test.
            select.select([self.connection], [], [], 600)
            STATE["hung_up"] = int(time.time() * 1000)
            self.close_connection = True
            return
        if STATE["down"] or fail:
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
        request = urllib.request.Request(STATE["target"], data=body, method="POST")
        for name in ("Content-Type", "SOAPAction", "Accept"):
            if self.headers.get(name):
                request.add_header(name, self.headers[name])
        try:
            with urllib.request.urlopen(request, timeout=900) as answer:
                status, data, kind = answer.status, answer.read(), answer.headers.get("Content-Type", "text/xml")
        except urllib.error.HTTPError as e:
            status, data, kind = e.code, e.read(), e.headers.get("Content-Type", "text/xml")
        if status == 200 and STATE["members"]:
            kind = what(text).split(" ")[0]
            if kind == "MDSCHEMA_MEMBERS":
                data = reorder_members(data, STATE["members"])
            elif kind in ("MDSCHEMA_DIMENSIONS", "MDSCHEMA_HIERARCHIES", "MDSCHEMA_LEVELS", "MDSCHEMA_MEASURES"):
                data = reorder_members(data, "reversed")
        order = STATE["order"]
        if order and action == "Execute" and status == 200 and " ON ROWS" not in what(text).upper():
            data = alter_order(data, *order)
        spoil = STATE["spoil"]
        if spoil and status == 200 and f"{action} {what(text)}".startswith(spoil[0]):
            line, how, name, to = spoil
            data = spoil_execute(data, how, name, to) if action == "Execute" else spoil_rows(data, how, name, to)
        rules = [rule for rowset, rule in STATE["fields"] if rowset == what(text).split(" ")[0]]
        if rules and action == "Discover" and status == 200:
            data = alter_fields(data, rules)
        if cube and status == 200:
            old, new = (escape(n) for n in cube)
            data = data.replace(f"<CUBE_NAME>{old}</CUBE_NAME>".encode(), f"<CUBE_NAME>{new}</CUBE_NAME>".encode())
        rename = STATE["rename"]
        if rename and action == "Execute" and status == 200:
            old, new = (f"<UName>{n.replace('&', '&amp;').replace('<', '&lt;')}</UName>".encode() for n in rename)
            data = data.replace(old, new)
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
