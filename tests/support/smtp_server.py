#!/usr/bin/env python3
"""A loopback SMTP server for the e-mail tests.

Runs aiosmtpd with STARTTLS (required) and AUTH (required) on 127.0.0.1
(with --no-starttls: a server that offers no STARTTLS at all) and
refuses recipients whose mailbox name starts with "recusado", and
saves each message it accepts as <out>/<n>.json: the envelope, the parsed
headers, the HTML body and every attachment (name, type, bytes in base64),
plus the raw message as <n>.eml; <n> goes on after the highest <n>.eml
already in <out>, so a server started again on a folder keeps the messages
received before. Writes <out>/ready once it listens and
stops by itself when the test that started it is gone, or after
--lifetime seconds.
"""
import argparse
import base64
import json
import os
import re
import ssl
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from email import policy
from email.parser import BytesParser

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def highest_saved(out):
    """The highest <n> of the <n>.eml files in out, 0 when there is none."""
    numbers = [int(m.group(1)) for m in (re.fullmatch(r"(\d+)\.eml", name) for name in os.listdir(out)) if m]
    return max(numbers, default=0)


class SaveHandler:
    def __init__(self, out):
        self.out = out
        self.count = highest_saved(out)
        self.lock = threading.Lock()
        self.parser = ThreadPoolExecutor(max_workers=1)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        # A mailbox whose name starts with "recusado" does not exist here:
        # tests use it for a server that refuses one recipient.
        if address.lower().startswith("recusado"):
            return "550 5.1.1 Mailbox unavailable"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        with open(os.path.join(self.out, "%03d.eml" % n), "wb") as f:
            f.write(envelope.content)
        login = session.auth_data.login.decode() if isinstance(session.auth_data, LoginPassword) else None
        # The message is accepted once it is on disk; parsing a large one
        # takes seconds, which the client would spend waiting for the 250.
        # One worker keeps the records in the order the messages came.
        self.parser.submit(self.save_record, n, envelope.content, envelope.mail_from,
                           list(envelope.rcpt_tos), login)
        return "250 OK"

    def save_record(self, n, content, mail_from, rcpt_tos, login):
        msg = BytesParser(policy=policy.default).parsebytes(content)
        body = msg.get_body(preferencelist=("html", "plain"))
        attachments = []
        for part in msg.iter_attachments():
            attachments.append({
                "filename": part.get_filename(),
                "content_type": part.get_content_type(),
                "data": base64.b64encode(part.get_payload(decode=True) or b"").decode("ascii"),
            })
        record = {
            "mail_from": mail_from,
            "rcpt_tos": rcpt_tos,
            "from": str(msg["From"]),
            "to": str(msg["To"]),
            "subject": str(msg["Subject"]),
            "content_type": msg.get_content_type(),
            "body_type": body.get_content_type() if body is not None else "",
            "body": body.get_content() if body is not None else "",
            "attachments": attachments,
            "login": login,
        }
        tmp = os.path.join(self.out, "%03d.json.tmp" % n)
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(tmp, os.path.join(self.out, "%03d.json" % n))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--out", required=True)
    # A bound for a server whose test could not stop it, not for a test:
    # a long test on a loaded machine keeps its server for as long as it runs.
    ap.add_argument("--lifetime", type=float, default=3600)
    ap.add_argument("--no-starttls", action="store_true")
    args = ap.parse_args()

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(args.cert, args.key)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == args.user
              and auth_data.password.decode() == args.password)
        # handled=False: the server answers 535 itself on failure.
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)

    if args.no_starttls:
        controller = Controller(
            SaveHandler(args.out), hostname="127.0.0.1", port=args.port, server_hostname="localhost",
            authenticator=authenticator, auth_required=True, auth_require_tls=False)
    else:
        controller = Controller(
            SaveHandler(args.out), hostname="127.0.0.1", port=args.port, server_hostname="localhost",
            tls_context=ctx, require_starttls=True, authenticator=authenticator, auth_required=True)
    controller.start()
    with open(os.path.join(args.out, "ready"), "w") as f:
        f.write(str(os.getpid()))
    parent = os.getppid()
    end = time.monotonic() + args.lifetime
    try:
        while time.monotonic() < end and os.getppid() == parent:
            time.sleep(0.5)
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
