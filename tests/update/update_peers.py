"""Scripted update server for the tests, on 127.0.0.1 only.

  update_peers.py http <folder>              serves the folder over HTTP; "/hop/<n>/<path>"
                                             redirects n times before serving <path>
  update_peers.py ftp <folder> <user> <pw> [slow]
                                             serves the folder read-only over FTP (slow: 64 KB/s)

Prints the port on the first line of standard output once the server listens.
"""
import http.server
import os
import sys


def serve_http(folder):
    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=folder, **kwargs)

        def do_GET(self):
            parts = self.path.split("/", 3)
            if len(parts) == 4 and parts[1] == "hop":
                n = int(parts[2])
                target = "/" + parts[3] if n <= 1 else "/hop/%d/%s" % (n - 1, parts[3])
                self.send_response(302)
                self.send_header("Location", target)
                self.end_headers()
                return
            with open(os.path.join(folder, "requests.log"), "a") as log:
                log.write("%s|%s|%s|%s\n" % (self.path, self.request_version,
                                             self.headers.get("User-Agent"), self.headers.get("Accept")))
            super().do_GET()

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


def serve_ftp(folder, user, password, slow=False):
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    import logging
    logging.disable(logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, folder, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    if slow:
        from pyftpdlib.handlers import ThrottledDTPHandler
        dtp = ThrottledDTPHandler
        dtp.write_limit = 64 * 1024
        handler.dtp_handler = dtp
    handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    if sys.argv[1] == "http":
        serve_http(sys.argv[2])
    else:
        serve_ftp(sys.argv[2], sys.argv[3], sys.argv[4], len(sys.argv) > 5 and sys.argv[5] == "slow")
