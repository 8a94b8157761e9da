#!/usr/bin/env python3
"""A scripted HTTPS server for the upload tests, on 127.0.0.1 only.

  upload_test_server.py serve CERT KEY SCRIPT LOG PORTFILE

SCRIPT is JSON, read again for every request:
  {"secrets": ["app secret", "session secret"],
   "routes": [{"method": "POST", "path": "/restserver.php", "contains": "facebook.auth.createToken",
               "status": 200, "body": "<reply/>", "barrier": "pair", "barrier_count": 2}, ...]}
The first route whose method, path and body text match answers (404 when none).
Routes with the same barrier hold their replies until barrier_count requests have arrived
(after 10 s they answer anyway and the log says so).

LOG gets one JSON line per request: method, path, query, headers, length, md5 of the body,
the body itself (base64) when at most 16 MiB, the form pairs of a url-encoded body in order,
the parts of a multipart body (read with the email parser), and "sig_secret": the index of the
secret whose MD5 signature matches the "sig" parameter (-1: none matches; absent: no "sig").
"""
import base64
import email
import email.policy
import hashlib
import http.server
import json
import os
import socketserver
import ssl
import sys
import threading
import urllib.parse

KEEP = 16 * 1024 * 1024
lock = threading.Lock()
barriers = {}


def signature(pairs, secret):
    text = "".join(sorted("%s=%s" % (k, v) for k, v in pairs)) + secret
    return hashlib.md5(text.encode("utf-8")).hexdigest()


def check_sig(pairs, secrets):
    sig = [v for k, v in pairs if k == "sig"]
    if not sig:
        return None
    signed = [(k, v) for k, v in pairs if k != "sig"]
    for i, s in enumerate(secrets):
        if signature(signed, s) == sig[-1]:
            return i
    return -1


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    script = log = None

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        self.handle_request(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        md5 = hashlib.md5()
        kept = bytearray()
        left = length
        while left > 0:
            chunk = self.rfile.read(min(left, 1 << 20))
            if not chunk:
                break
            md5.update(chunk)
            if len(kept) < KEEP:
                kept += chunk
            left -= len(chunk)
        self.handle_request(bytes(kept), length - left, md5.hexdigest())

    def handle_request(self, body, length=0, md5=None):
        with open(Handler.script) as f:
            script = json.load(f)
        secrets = script.get("secrets", [])
        url = urllib.parse.urlsplit(self.path)
        entry = {"method": self.command, "path": url.path, "query": url.query,
                 "headers": [[k, v] for k, v in self.headers.items()], "length": length,
                 "md5": md5 or hashlib.md5(b"").hexdigest()}
        if length <= KEEP:
            entry["body"] = base64.b64encode(body).decode()
        ctype = self.headers.get("Content-Type", "")
        pairs = None
        if ctype.startswith("application/x-www-form-urlencoded"):
            pairs = urllib.parse.parse_qsl(body.decode("utf-8", "replace"), keep_blank_values=True)
            entry["form"] = pairs
        elif ctype.startswith("multipart/") and length <= KEEP:
            msg = email.message_from_bytes(b"Content-Type: " + ctype.encode() + b"\r\n\r\n" + body)
            parts, pairs = [], []
            for part in msg.walk():
                if part.is_multipart():
                    continue
                payload = part.get_payload(decode=True) or b""
                p = {"name": part.get_param("name", header="content-disposition"),
                     "filename": part.get_filename(), "content_type": part.get_content_type(),
                     "length": len(payload), "md5": hashlib.md5(payload).hexdigest()}
                if p["filename"] is None:
                    p["value"] = payload.decode("utf-8", "replace")
                    if p["name"]:
                        pairs.append((p["name"], p["value"]))
                parts.append(p)
            entry["parts"] = parts
            entry["defects"] = len(msg.defects)
        if pairs is not None:
            s = check_sig(pairs, secrets)
            if s is not None:
                entry["sig_secret"] = s
        text = body[:65536].decode("utf-8", "replace") + url.query
        route = None
        for r in script.get("routes", []):
            if r.get("method", self.command) != self.command or r.get("path", url.path) != url.path:
                continue
            if r.get("contains") and r["contains"] not in text:
                continue
            route = r
            break
        if route and route.get("barrier"):
            name = route["barrier"]
            with lock:
                ev = barriers.setdefault(name, [0, threading.Event()])
                ev[0] += 1
                if ev[0] >= route.get("barrier_count", 2):
                    ev[1].set()
            if not ev[1].wait(10):
                entry["barrier_timeout"] = True
        with lock:
            with open(Handler.log, "a") as f:
                f.write(json.dumps(entry) + "\n")
        if route is None:
            data, status, kind = b"not found", 404, "text/plain"
        else:
            data = route.get("body", "").encode("utf-8")
            status, kind = route.get("status", 200), route.get("content_type", "text/xml")
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # failed handshakes (untrusted clients) are expected


def serve(cert, key, script, log, port_file):
    Handler.script, Handler.log = script, log
    open(log, "a").close()
    server = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    with open(port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(port_file + ".tmp", port_file)
    server.serve_forever()


if __name__ == "__main__":
    if len(sys.argv) == 7 and sys.argv[1] == "serve":
        serve(*sys.argv[2:])
    else:
        sys.exit(__doc__)
