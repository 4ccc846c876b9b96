#!/usr/bin/env python3
"""Serves a folder on loopback for the demo, on a port the system chooses, and prints its base URL
as its first line. The demo needs the page's origin before it starts the service stand-in (whose
CORS answers name it) and the host (which loads the page), so the port is known before either runs.
Ends on SIGTERM or SIGINT, and with --until-input-ends also when its standard input ends (the demo
holds that pipe open, so a demo that is killed leaves no server behind).

Usage: scripts/serve-folder.py [--until-input-ends] FOLDER
"""
import functools
import http.server
import signal
import sys
import threading


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    # The page is edited while people look at it: always the file as it is now.
    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        sys.stderr.write("serve-folder: " + (format % args) + "\n")


def main():
    arguments = sys.argv[1:]
    until_input_ends = arguments[:1] == ["--until-input-ends"]
    if until_input_ends:
        arguments = arguments[1:]
    if len(arguments) != 1:
        sys.stderr.write("usage: serve-folder.py [--until-input-ends] FOLDER\n")
        return 2
    handler = functools.partial(QuietHandler, directory=arguments[0])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    print("http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    stop = lambda *_: threading.Thread(target=server.shutdown).start()
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if until_input_ends:
        threading.Thread(target=lambda: (sys.stdin.read(), server.shutdown()), daemon=True).start()
    server.serve_forever()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
