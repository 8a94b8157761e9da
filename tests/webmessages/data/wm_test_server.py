#!/usr/bin/env python3
"""A small HTTPS server for the web-message tests, on 127.0.0.1 only.

  wm_test_server.py make-certs DIR
      A test authority (ca.pem) with a server certificate for 127.0.0.1
      (server.pem/.key), one of the same authority for another host name
      (wronghost.pem/.key), and a second authority nobody trusts with its own
      certificate for 127.0.0.1 (rogue-ca.pem, rogue.pem/.key), all by openssl.

  wm_test_server.py serve CERT KEY ROOT LOG PORTFILE
      Serves the files of ROOT by path (the query is ignored), appends every
      request line to LOG and writes the port it listens on to PORTFILE.
      Paths with a behaviour of their own:
        /stall...   accepts and never answers
        /drip...    headers, then one byte every 100 ms, never ending
        /huge...    a body of 300000 bytes, announced
        /flood...   a body of 9000000 bytes, not announced (closed at the end)
        /short...   announces 1000 bytes, sends 100 and closes
        missing     404 with an HTML page
"""
import http.server
import os
import socketserver
import ssl
import subprocess
import sys
import time


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certs(folder):
    os.makedirs(folder, exist_ok=True)
    p = lambda name: os.path.join(folder, name)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]

    def authority(name, subject):
        openssl("req", "-x509", *ec, "-keyout", p(name + ".key"), "-out", p(name + ".pem"), "-days", "2",
                "-subj", subject, "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign")

    def leaf(name, ca, san):
        openssl("req", "-new", *ec, "-keyout", p(name + ".key"), "-out", p(name + ".csr"), "-subj", "/CN=" + name)
        with open(p(name + ".ext"), "w") as ext:
            ext.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n" % san)
        openssl("x509", "-req", "-in", p(name + ".csr"), "-CA", p(ca + ".pem"), "-CAkey", p(ca + ".key"),
                "-CAcreateserial", "-days", "2", "-out", p(name + ".pem"), "-extfile", p(name + ".ext"))

    authority("ca", "/CN=Web message test authority")
    authority("rogue-ca", "/CN=Untrusted test authority")
    leaf("server", "ca", "IP:127.0.0.1")
    leaf("wronghost", "ca", "DNS:other.invalid")
    leaf("rogue", "rogue-ca", "IP:127.0.0.1")


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    log = None

    def log_message(self, format, *args):
        pass

    def body(self, data, content_type="application/octet-stream", status=200):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        with open(Handler.log, "a") as log:
            log.write(self.requestline + "\n")
        path = self.path.split("?", 1)[0]
        try:
            if path.startswith("/stall"):
                time.sleep(30)
            elif path.startswith("/drip"):
                self.send_response(200)
                self.send_header("Content-Type", "text/xml")
                self.end_headers()
                for _ in range(300):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(0.1)
            elif path.startswith("/huge"):
                self.body(b"<r>" + b"x" * (300000 - 7) + b"</r>\n", "text/xml")
            elif path.startswith("/flood"):
                self.send_response(200)
                self.send_header("Content-Type", "image/png")
                self.end_headers()
                chunk = b"\0" * 65536
                for _ in range(9000000 // len(chunk) + 1):
                    self.wfile.write(chunk)
            elif path.startswith("/short"):
                self.send_response(200)
                self.send_header("Content-Type", "text/xml")
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b"<r>" + b"x" * 97)
                self.wfile.flush()
                self.close_connection = True
            else:
                file = os.path.normpath(os.path.join(Handler.root, path.lstrip("/")))
                if not file.startswith(os.path.abspath(Handler.root) + os.sep) or not os.path.isfile(file):
                    self.send_error(404, "Not Found")
                    return
                with open(file, "rb") as f:
                    data = f.read()
                kind = "image/png" if file.endswith(".png") else "text/xml"
                self.body(data, kind)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def serve(cert, key, root, log, port_file):
    Handler.root = os.path.abspath(root)
    Handler.log = log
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
    if len(sys.argv) == 3 and sys.argv[1] == "make-certs":
        make_certs(sys.argv[2])
    elif len(sys.argv) == 7 and sys.argv[1] == "serve":
        serve(*sys.argv[2:])
    else:
        sys.exit(__doc__)
