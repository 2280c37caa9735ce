#!/usr/bin/env python3
"""A loopback FTP server for the FTP push tests, on Debian's pyftpdlib.

    ftp_server.py ROOT [--tls CERTFILE]

Serves ROOT on 127.0.0.1 at a free port and prints "PORT <n>" once it listens. Users:
  cam / secret        every right; the folder "ro" below ROOT is read-only for it
  norename / secret   every right except renaming
  notype / secret     every right, but the binary type is refused
Each file it has received is printed as "RECEIVED <name> <size>", in the order they arrived.
With --tls the control and data connections must use TLS (explicit, AUTH TLS).
Ends when its standard input closes, so that a test that dies takes its server along.
"""
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root = sys.argv[1]
    authorizer = DummyAuthorizer()
    authorizer.add_user("cam", "secret", root, perm="elradfmw")
    authorizer.override_perm("cam", os.path.join(root, "ro"), perm="elr", recursive=True)
    authorizer.add_user("norename", "secret", root, perm="elradmw")
    authorizer.add_user("notype", "secret", root, perm="elradfmw")

    base = FTPHandler
    if "--tls" in sys.argv:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler

    class Handler(base):
        def ftp_TYPE(self, line):
            if self.username == "notype":
                self.respond("504 Binary transfers are not allowed here.")
            else:
                base.ftp_TYPE(self, line)

        def on_file_received(self, file):
            print("RECEIVED %s %d" % (os.path.basename(file), os.path.getsize(file)), flush=True)

    handler = Handler
    if "--tls" in sys.argv:
        handler.certfile = sys.argv[sys.argv.index("--tls") + 1]
        handler.tls_control_required = True
        handler.tls_data_required = True

        # pyftpdlib closes a data connection that has something to read before its transfer command has
        # come, taking it for one the client dropped. A client that starts TLS on the data connection
        # at once (as libcurl does, before it sends STOR) sends its hello just then, and got a reset.
        # Let the handshake run; after it the data connection waits for its command as a plain one does.
        class DataHandler(handler.dtp_handler):
            def readable(self):
                if self._ssl_accepting:
                    return True
                return super().readable()

        handler.dtp_handler = DataHandler
    handler.authorizer = authorizer
    handler.passive_ports = None
    logging.basicConfig(level=logging.WARNING)

    server = FTPServer(("127.0.0.1", 0), handler)
    print("PORT %d" % server.address[1], flush=True)

    def close_with_stdin():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=close_with_stdin, daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
