#!/usr/bin/env python3
"""Local update site for tests and the demo: answers the two pages of the
company's update web site from a small table of versions and packs.

    update_site.py --table TABLE.json [--tls CERT KEY] [--log FILE] [--port N]

Prints "READY port=N" once it listens on 127.0.0.1 (port 0 = a free one) and
serves until its standard input closes or it gets SIGTERM.

Pages:
  /soporte/lnk_upd.asp?APP=..&COD=..&VER=..&UPD=..        newest version / one version
  /soporte/lnk_upd_simple.asp?COD=..&VER=..[&TES=..]      pack list of an update code

The table (JSON):
  {"apps":  {"AB": {"versions": {"05.11": RECORD, ...}}},
   "codes": {"CODE": [PACK, ...]},
   "behaviours": {"<COD value>": BEHAVIOUR}}
  RECORD: {"host", "user", "password", "port", "tls", "path"} (all texts), or
          {"raw": "<whole record text>"}
  PACK:   a RECORD with "app" (the program code) instead of the version
A version query asking "XX.XX" gets the newest version above VER, or
NO_NEWER_VERSION; asking a version gets that version's record (or an error).

BEHAVIOUR, chosen by the COD parameter (warranty code or update code):
  "error": [code|null, "message"]   reply "ER:#code#message" (or "ER:message")
  "raw": "text"                     this exact body
  "html": true                      wrap the reply in an HTML page
  "status": 404                     HTTP status of the answer
  "drop": true                      close the connection without answering
  "drop_mid": true                  send half of the body, then close
  "delay": 1.5                      wait before answering
  "repeat": N                       the code's first pack, N times
Bodies are sent in Windows-1252, as the company's site does.
Every request line is appended to --log as received (query not decoded).
"""
import argparse
import json
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

START = "[&%$#@|]"
END = "[|@#$%&]"
FIELD = "[|@#]"
ENTRY = "[|@#@|]"


def record_text(first, rec):
    if "raw" in rec:
        return rec["raw"]
    fields = [first, rec.get("host", ""), rec.get("user", ""), rec.get("password", ""),
              str(rec.get("port", "")), str(rec.get("tls", "")), rec.get("path", "")]
    return FIELD.join(fields)


def version_key(v):
    major, _, minor = v.partition(".")
    return (int(major), int(minor or 0))


def parse_query(query):
    params = {}
    for part in query.split("&"):
        if not part:
            continue
        name, _, value = part.partition("=")
        params[name] = urllib.parse.unquote(value, encoding="cp1252")
    return params


class Site:
    def __init__(self, table, log):
        self.table = table
        self.log = log
        self.lock = threading.Lock()

    def note(self, line):
        if self.log:
            with self.lock, open(self.log, "a", encoding="utf-8") as f:
                f.write(line + "\n")

    def version_reply(self, p):
        app = self.table.get("apps", {}).get(p.get("APP", ""))
        if app is None:
            return "ER:#1#Aplicación desconocida."
        versions = app.get("versions", {})
        upd = p.get("UPD", "")
        if upd == "XX.XX":
            newer = [v for v in versions if version_key(v) > version_key(p.get("VER", "0"))]
            if not newer:
                return "OK:NO_NEWER_VERSION"
            upd = max(newer, key=version_key)
        if upd not in versions:
            return "ER:#2#No existe la versión " + upd + "."
        return "OK:" + record_text(upd, versions[upd])

    def packlist_reply(self, p, behaviour):
        packs = self.table.get("codes", {}).get(p.get("COD", ""))
        if packs is None:
            return "ER:#5#La clave de actualización no es válida."
        if "repeat" in behaviour:
            packs = packs[:1] * int(behaviour["repeat"])
        return "OK:" + "".join(record_text(r.get("app", ""), r) + ENTRY for r in packs) + "\r\n"


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        site = self.server.site
        site.note(self.requestline)
        url = urllib.parse.urlsplit(self.path)
        p = parse_query(url.query)
        behaviour = site.table.get("behaviours", {}).get(p.get("COD", ""), {})
        time.sleep(float(behaviour.get("delay", 0)))
        if behaviour.get("drop"):
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if "raw" in behaviour:
            body = behaviour["raw"]
        else:
            if "error" in behaviour:
                code, message = behaviour["error"]
                reply = "ER:" + ("" if code is None else f"#{code}#") + message
            elif url.path == "/soporte/lnk_upd.asp":
                reply = site.version_reply(p)
            elif url.path == "/soporte/lnk_upd_simple.asp":
                reply = site.packlist_reply(p, behaviour)
            else:
                self.answer(404, "<html><body>Not found</body></html>")
                return
            body = START + reply + END
        if behaviour.get("html"):
            body = ("<html>\r\n<head><title>Actualizaciones</title></head>\r\n<body>\r\n" + body +
                    "\r\n</body>\r\n</html>\r\n")
        self.answer(int(behaviour.get("status", 200)), body, behaviour.get("drop_mid", False))

    def answer(self, status, body, drop_mid=False):
        data = body.encode("cp1252", errors="replace")
        self.send_response(status)
        self.send_header("Content-Type", "text/html; charset=windows-1252")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data[: len(data) // 2] if drop_mid else data)
        self.wfile.flush()
        if drop_mid:
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--table", required=True)
    ap.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    ap.add_argument("--log")
    ap.add_argument("--port", type=int, default=0)
    args = ap.parse_args()
    with open(args.table, encoding="utf-8") as f:
        table = json.load(f)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.site = Site(table, args.log)
    if args.tls:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.tls[0], args.tls[1])
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print(f"READY port={server.server_address[1]}", flush=True)
    threading.Thread(target=lambda: (sys.stdin.read(), server.shutdown()), daemon=True).start()
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
