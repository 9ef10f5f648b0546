#!/usr/bin/env python3
"""The benchmark's FTP client: runs one case against one server and prints
its throughput in MB/s (sessions included: connect, login, transfers, quit);
curl adds the seconds of its longest single transfer, the throughput with
its own waits taken out (below) and how many transfers waited.

curl before 8.4 sometimes sits out its one-second poll limit before it
opens a passive data connection, whatever the server does (a reply to
EPSV that is there at its first look). A transfer that took WAIT seconds
or more beyond the session's fastest transfer counts as such a wait, and
that excess is taken out of its session's time.

  client.py ftplib|curl HOST PORT USER PASSWORD PREFIX big-up FILE
  client.py ftplib|curl HOST PORT USER PASSWORD PREFIX big-down NAME
  client.py ftplib|curl HOST PORT USER PASSWORD PREFIX small-up|small-down FOLDER CLIENTS

The first word picks the client: Python's ftplib, or the curl program (one
curl process per session, its transfers in one command line). PREFIX goes
before every remote name ("" or "up/"). The small cases spread the files of
FOLDER over CLIENTS sessions, all at once.
"""
import ftplib
import multiprocessing
import os
import subprocess
import sys
import threading
import time

BLOCK = 1 << 20
WAIT = 0.5  # seconds: a curl transfer this long waited on curl's poll limit


def session(server):
    host, port, user, password = server
    ftp = ftplib.FTP()
    ftp.connect(host, port)
    ftp.login(user, password)
    ftp.voidcmd('TYPE I')
    return ftp


def upload(ftp, remote, path):
    with open(path, 'rb') as f:
        conn = ftp.transfercmd('STOR ' + remote)
        conn.sendfile(f)
        conn.close()
    ftp.voidresp()


def download(ftp, remote):
    buf = bytearray(BLOCK)
    size = 0
    conn = ftp.transfercmd('RETR ' + remote)
    while True:
        n = conn.recv_into(buf)
        if not n:
            break
        size += n
    conn.close()
    ftp.voidresp()
    return size


def worker(server, prefix, direction, folder, names, start, done):
    start.wait()
    ftp = session(server)
    size = 0
    for name in names:
        if direction == 'up':
            upload(ftp, prefix + name, os.path.join(folder, name))
            size += os.path.getsize(os.path.join(folder, name))
        else:
            size += download(ftp, prefix + name)
    ftp.quit()
    done.put(size)


def small(server, prefix, direction, folder, clients):
    names = sorted(os.listdir(folder))
    start = multiprocessing.Event()
    done = multiprocessing.Queue()
    procs = [multiprocessing.Process(target=worker,
                                     args=(server, prefix, direction, folder, names[i::clients], start, done))
             for i in range(clients)]
    for p in procs:
        p.start()
    time.sleep(0.2)  # every process is ready
    begin = time.perf_counter()
    start.set()
    size = sum(done.get() for _ in procs)
    elapsed = time.perf_counter() - begin
    for p in procs:
        p.join()
    expected = sum(os.path.getsize(os.path.join(folder, n)) for n in names)
    if size != expected:
        sys.exit(f'moved {size} bytes of {expected}')
    return size, elapsed


def curl_url(server, prefix, name=''):
    host, port, user, password = server
    return f'ftp://{user}:{password}@{host}:{port}/{prefix}{name}'


def curl_args(server, prefix, direction, folder, names):
    """One curl command moving names in one session; prints each size and
    the seconds each transfer took."""
    args = ['curl', '-sS', '--fail', '-w', '%{size_upload} %{size_download} %{time_total}\n']
    if direction == 'up':
        return args + ['-T', '{' + ','.join(os.path.join(folder, n) for n in names) + '}',
                       curl_url(server, prefix)]
    args.append('--ignore-content-length')
    for name in names:
        args += [curl_url(server, prefix, name), '-o', os.devnull]
    return args


LONGEST = [0.0]  # the longest single transfer of the last curl run, in seconds
WAITED = [0.0, 0]  # the last curl run without curl's own waits: seconds, transfers that waited


def curl_run(commands):
    """Runs the curl commands at once; bytes moved and seconds taken."""
    begin = time.perf_counter()
    procs = [subprocess.Popen(c, stdout=subprocess.PIPE, text=True) for c in commands]
    outputs = [''] * len(procs)
    ends = [0.0] * len(procs)

    def collect(i):
        outputs[i] = procs[i].communicate()[0]
        ends[i] = time.perf_counter()

    readers = [threading.Thread(target=collect, args=(i,)) for i in range(len(procs))]
    for r in readers:
        r.start()
    for r in readers:
        r.join()
    elapsed = time.perf_counter() - begin
    if any(p.returncode for p in procs):
        sys.exit('curl failed')
    WAITED[:] = [0.0, 0]
    for out, end in zip(outputs, ends):
        times = [float(line.split()[2]) for line in out.splitlines()]
        usual = min(times)
        waits = [t - usual for t in times if t - usual >= WAIT]
        WAITED[0] = max(WAITED[0], end - begin - sum(waits))
        WAITED[1] += len(waits)
    lines = [line.split() for out in outputs for line in out.splitlines()]
    LONGEST[0] = max(float(w[2]) for w in lines)
    return int(sum(float(w[0]) + float(w[1]) for w in lines)), elapsed


def curl_main(server, prefix, case, args):
    if case == 'big-up':
        return curl_run([curl_args(server, prefix, 'up', os.path.dirname(args[0]), [os.path.basename(args[0])])])
    if case == 'big-down':
        return curl_run([curl_args(server, prefix, 'down', '', [args[0]])])
    names = sorted(os.listdir(args[0]))
    clients = int(args[1])
    direction = case.split('-')[1]
    size, elapsed = curl_run([curl_args(server, prefix, direction, args[0], names[i::clients])
                              for i in range(clients)])
    expected = sum(os.path.getsize(os.path.join(args[0], n)) for n in names)
    if size != expected:
        sys.exit(f'moved {size} bytes of {expected}')
    return size, elapsed


def main():
    kind, host, port, user, password, prefix, case = sys.argv[1:8]
    server = (host, int(port), user, password)
    args = sys.argv[8:]
    if kind == 'curl':
        size, elapsed = curl_main(server, prefix, case, args)
        print(f'{size / 1048576 / elapsed:.1f} {LONGEST[0]:.3f} {size / 1048576 / WAITED[0]:.1f} {WAITED[1]}')
        return
    begin = time.perf_counter()
    if case == 'big-up':
        ftp = session(server)
        upload(ftp, prefix + os.path.basename(args[0]), args[0])
        ftp.quit()
        size, elapsed = os.path.getsize(args[0]), time.perf_counter() - begin
    elif case == 'big-down':
        ftp = session(server)
        size = download(ftp, prefix + args[0])
        ftp.quit()
        elapsed = time.perf_counter() - begin
    else:
        size, elapsed = small(server, prefix, case.split('-')[1], args[0], int(args[1]))
    print(f'{size / 1048576 / elapsed:.1f}')


if __name__ == '__main__':
    main()
