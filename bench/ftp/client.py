#!/usr/bin/env python3
"""The benchmark's FTP client: runs one case against one server and prints
its throughput in MB/s (sessions included: connect, login, transfers, quit).

  client.py HOST PORT USER PASSWORD PREFIX big-up FILE
  client.py HOST PORT USER PASSWORD PREFIX big-down NAME
  client.py HOST PORT USER PASSWORD PREFIX small-up|small-down FOLDER CLIENTS

PREFIX goes before every remote name ("" or "up/"). The small cases spread
the files of FOLDER over CLIENTS processes, one session each, all at once.
"""
import ftplib
import multiprocessing
import os
import sys
import time

BLOCK = 1 << 20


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


def main():
    host, port, user, password, prefix, case = sys.argv[1:7]
    server = (host, int(port), user, password)
    args = sys.argv[7:]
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
