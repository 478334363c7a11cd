#!/usr/bin/env python3
"""Local FTP server for tests, the demo and benchmarks: runs the Debian proftpd
in a scratch folder, on a free loopback port, with its own passwd file and one
virtual user mapped to the calling user (nothing under /etc is read or written).

    ftp_server.py --dir SCRATCH --root FILES --user U --password P
                  [--tls CERT KEY] [--rate KBPS]

--tls serves implicit FTPS (TLS from the first byte, protected data channel).
--rate limits downloads (KiB/s) so that tests can act in the middle of one.
Prints one line "READY port=N pid=N" once the server accepts connections, then
runs until its standard input closes (or SIGTERM), and stops proftpd. Every
finished or aborted download is logged in SCRATCH/xfer.log as
"<command> <bytes sent> <file>".
"""
import argparse
import grp
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def crypt_password(password):
    out = subprocess.run(["openssl", "passwd", "-6", "-stdin"], input=password,
                         capture_output=True, text=True, check=True)
    return out.stdout.strip()


def write_private(path, text):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    os.fchmod(fd, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(text)


def write_config(args, port):
    d = os.path.abspath(args.dir)
    uid, gid = os.getuid(), os.getgid()
    user = pwd.getpwuid(uid).pw_name
    group = grp.getgrgid(gid).gr_name
    root = os.path.abspath(args.root)
    # proftpd refuses account files that others can read.
    write_private(os.path.join(d, "passwd"),
                  f"{args.user}:{crypt_password(args.password)}:{uid}:{gid}::{root}:/bin/false\n")
    write_private(os.path.join(d, "group"), f"{group}:x:{gid}:{args.user}\n")
    lines = [
        'ServerName "vx test ftp"',
        "ServerType standalone",
        f"Port {port}",
        "DefaultAddress 127.0.0.1",
        "SocketBindTight on",
        "UseIPv6 off",
        f"User {user}",
        f"Group {group}",
        f"PidFile {d}/proftpd.pid",
        f"ScoreboardFile {d}/proftpd.scoreboard",
        "DelayEngine off",
        "WtmpLog off",
        "UseReverseDNS off",
        "ControlsEngine off",
        "MaxInstances 30",
        "TimeoutIdle 60",
        "AuthOrder mod_auth_file.c",
        f"AuthUserFile {d}/passwd",
        f"AuthGroupFile {d}/group",
        "RequireValidShell off",
        "RootLogin on" if uid == 0 else "RootLogin off",
        "AllowRetrieveRestart on",
        "AllowOverwrite on",
        f"SystemLog {d}/system.log",
        "LogFormat xfer \"%m %b %f\"",
        f"ExtendedLog {d}/xfer.log READ xfer",
        "<Directory />",
        "  AllowOverwrite on",
        "</Directory>",
    ]
    if uid == 0:
        lines.append("DefaultRoot ~")  # chroot needs root; a plain user's server shows all
    if args.rate:
        lines.append(f"TransferRate RETR {args.rate}")
    if args.tls:
        cert, key = (os.path.abspath(p) for p in args.tls)
        lines += [
            "ModulePath /usr/lib/proftpd",
            "LoadModule mod_tls.c",
            "TLSEngine on",
            f"TLSLog {d}/tls.log",
            "TLSProtocol TLSv1.2 TLSv1.3",
            f"TLSECCertificateFile {cert}",
            f"TLSECCertificateKeyFile {key}",
            "TLSRequired on",
            "TLSOptions UseImplicitSSL NoSessionReuseRequired",
            "TLSVerifyClient off",
        ]
    conf = os.path.join(d, "proftpd.conf")
    with open(conf, "w") as f:
        f.write("\n".join(lines) + "\n")
    return conf


def wait_listening(port, proc, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        if proc.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    p.add_argument("--rate", type=int, default=0)
    args = p.parse_args()
    proftpd = shutil.which("proftpd") or "/usr/sbin/proftpd"
    os.makedirs(args.dir, exist_ok=True)
    for attempt in range(5):
        port = free_port()
        conf = write_config(args, port)
        with open(os.path.join(args.dir, "proftpd.out"), "ab") as out:
            proc = subprocess.Popen([proftpd, "-n", "-q", "-c", conf], stdin=subprocess.DEVNULL,
                                    stdout=out, stderr=out)
        if wait_listening(port, proc):
            break
        proc.kill()
        proc.wait()
    else:
        sys.stderr.write("proftpd did not start; see " + args.dir + "\n")
        return 1

    def stop(*_):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                proc.kill()
        os._exit(0)

    signal.signal(signal.SIGTERM, stop)
    print(f"READY port={port} pid={proc.pid}", flush=True)
    threading.Thread(target=lambda: (sys.stdin.read(), stop()), daemon=True).start()
    proc.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
