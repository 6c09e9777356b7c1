"""Journeys of the texts and reports: what a user wrote for the developers
stays until a report server has taken it."""

import os
import re
import socket
import threading
import time

from harness import wait_until
from journeys import Journey


class ReportServer:
    """A report server on this machine's loopback interface whose answer the
    journey chooses: "drop" reads a request, waits a little (the program is
    sending meanwhile) and closes the connection without an answer; "ok"
    answers 200. Every request's body is kept."""

    def __init__(self):
        self.mode = "drop"
        self.bodies = []
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.listener.settimeout(0.2)
        self.port = self.listener.getsockname()[1]
        self.running = True
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def url(self):
        return "http://127.0.0.1:%d/report.cgi" % self.port

    def _serve(self):
        while self.running:
            try:
                connection, _ = self.listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            with connection:
                connection.settimeout(10)
                data = b""
                try:
                    while b"\r\n\r\n" not in data:
                        data += connection.recv(65536)
                    head, _, body = data.partition(b"\r\n\r\n")
                    length = int(re.search(rb"(?i)content-length:\s*(\d+)", head).group(1))
                    while len(body) < length:
                        body += connection.recv(65536)
                except (OSError, AttributeError):
                    continue
                self.bodies.append(body)
                if self.mode == "ok":
                    connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok")
                else:
                    time.sleep(3)

    def close(self):
        self.running = False
        self.listener.close()
        self.thread.join(5)


class TextsJourney(Journey):
    def test_texts_feedback_kept_until_the_server_took_it(self):
        # A report server is set that takes the request and drops it: the
        # feedback window stays, says it is sending, and after the failure
        # box still holds the text; once the server answers, Send closes it.
        s = self.session
        server = ReportServer()
        self.addCleanup(server.close)
        folder = s.path("feedback")
        os.makedirs(folder)
        s.start(folder)
        window = self.folder_window("feedback")

        # Edit > Preferences... > Advanced Settings: the report server.
        s.menu("^feedback$", "Edit", r"Preferences\.\.\.")
        prefs = s.wait_window("^Kavio Preferences$", "the preferences window")
        s.activate(prefs)

        def advanced_page():
            # The page list draws its rows (36 points high): the fourth,
            # where the program places its window.
            shown = s.probe_window("^Kavio Preferences$")
            x, y = (int(v) for v in shown.first("geometry").split(",")[:2])
            s.click_at(x + 80, y + 3 * 36 + 18)
            return s.probe_window_with("^Kavio Preferences$", lambda w: w.find("label", "^Report server:$"))
        wait_until(advanced_page, "the Advanced Settings page")

        def report_field(w):
            labels = w.find("label", "^Report server:$")
            if not labels:
                return None
            row = labels[0].rect[1]
            fields = [e for e in w.widgets if e.kind == "edit" and abs(e.rect[1] - row) < 12
                      and e.rect[0] > labels[0].rect[0]]
            return fields[0] if fields else None
        s.fill("^Kavio Preferences$", report_field, server.url(), "the report server field")

        s.activate(window)
        s.menu("^feedback$", "Help", r"Send Feedback\.\.\.")
        feedback = s.wait_probe("^Send Feedback$", lambda w: w.find("button", "^Send$") and w.find("edit", ""),
                                "the feedback window")
        text = "The slideshow stops after the third picture"
        s.fill("^Send Feedback$", lambda w: (w.find("edit", "") or [None])[0], text, "the feedback field")
        s.click_widget(feedback.find("button", "^Send$")[0])
        s.wait_probe("^Send Feedback$", lambda w: w.find("label", r"^Sending\.\.\.$"),
                     "the feedback window saying it is sending")
        s.screenshot("sending")
        box = s.wait_probe("", lambda w: w.find("label", "^Your comment could not be sent"), "the failure box")
        s.screenshot("failed")
        # (The network layer may try a dropped request once more.)
        self.assertGreaterEqual(len(server.bodies), 1)
        tried = len(server.bodies)
        s.click_widget(box.find("button", "^OK$")[0])
        kept = s.wait_probe("^Send Feedback$", lambda w: w.find("edit", "^%s$" % re.escape(text)) and
                            not w.find("label", r"^Sending\.\.\.$"),
                            "the feedback window still open with the typed text")

        # The server answers now: Send delivers the same text and closes.
        server.mode = "ok"
        s.click_widget(kept.find("button", "^Send$")[0])
        thanks = s.wait_probe("", lambda w: w.find("label", "^Thank you for your help"), "the thank-you box")
        s.wait_no_window("^Send Feedback$", "the feedback window to close")
        s.click_widget(thanks.find("button", "^OK$")[0])
        wait_until(lambda: len(server.bodies) > tried, "the request that was answered")
        # The form's fields are percent-encoded, blanks included.
        self.assertIn(b"The%20slideshow%20stops%20after%20the%20third%20picture", server.bodies[-1])
        self.quit_program(window)
