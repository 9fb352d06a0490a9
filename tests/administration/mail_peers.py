"""Scripted mail servers for the tests, on 127.0.0.1 only.

  mail_peers.py smtp <folder> [plain] [reject=<addr>] [failonce=<addr>]
      SMTP that requires a login (user "buero", password "geheim"); STARTTLS with a certificate made in
      <folder> ("cert.pem", which the client trusts), unless "plain". Each accepted message is
      written to <folder>/mail/<n>.eml, headed by the envelope and whether TLS was on.
      reject: that recipient is refused permanently; failonce: refused once, then accepted.
  mail_peers.py pop3 <folder>
      a plain POP3 mailbox with two messages; the commands go to <folder>/pop3.log.

Prints the port on the first line of standard output once the server listens.
"""
import os
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def serve_smtp(folder, options):
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword

    plain = "plain" in options
    reject = {o.split("=", 1)[1] for o in options if o.startswith("reject=")}
    fail_once = {o.split("=", 1)[1] for o in options if o.startswith("failonce=")}
    mail = os.path.join(folder, "mail")
    os.makedirs(mail, exist_ok=True)
    counter = [0]

    class Handler:
        async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
            if address in reject:
                return "550 5.1.1 Empfaenger unbekannt"
            if address in fail_once:
                fail_once.discard(address)
                return "451 4.3.0 Voruebergehend nicht moeglich"
            envelope.rcpt_tos.append(address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            counter[0] += 1
            with open(os.path.join(mail, "%03d.eml" % counter[0]), "wb") as f:
                f.write(("X-Envelope-From: %s\r\nX-Envelope-To: %s\r\nX-TLS: %s\r\nX-Login: %s\r\n" % (
                    envelope.mail_from, ",".join(envelope.rcpt_tos),
                    "ja" if session.ssl is not None else "nein",
                    login_of(session))).encode())
                f.write(envelope.original_content)
            return "250 Message accepted"

    def login_of(session):
        return session.auth_data.decode() if session.authenticated and session.auth_data else ""

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and auth_data.login == b"buero" and auth_data.password == b"geheim"
        return AuthResult(success=ok, auth_data=auth_data.login if ok else None)

    kwargs = dict(auth_required=True, authenticator=authenticator, auth_require_tls=not plain)
    if not plain:
        cert = os.path.join(folder, "cert.pem")
        key = os.path.join(folder, "key.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                        "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, capture_output=True)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
        kwargs["tls_context"] = context
        kwargs["require_starttls"] = True
    port = free_port()
    controller = Controller(Handler(), hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print(port, flush=True)
    while True:
        time.sleep(3600)


def serve_pop3(folder):
    log_path = os.path.join(folder, "pop3.log")

    class Handler(socketserver.StreamRequestHandler):
        def handle(self):
            def say(text):
                self.wfile.write((text + "\r\n").encode())
            say("+OK POP3 bereit")
            while True:
                line = self.rfile.readline()
                if not line:
                    return
                command = line.decode(errors="replace").strip()
                with open(log_path, "a") as log:
                    log.write(command + "\n")
                verb = command.split(" ")[0].upper()
                if verb in ("USER", "PASS", "NOOP"):
                    say("+OK")
                elif verb == "STAT":
                    say("+OK 2 320")
                elif verb == "LIST":
                    say("+OK 2 messages")
                    say("1 120")
                    say("2 200")
                    say(".")
                elif verb == "QUIT":
                    say("+OK bye")
                    return
                else:
                    say("-ERR unbekannt")

    class Server(socketserver.ThreadingTCPServer):
        daemon_threads = True
        allow_reuse_address = True

    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    if sys.argv[1] == "smtp":
        serve_smtp(sys.argv[2], sys.argv[3:])
    else:
        serve_pop3(sys.argv[2])
