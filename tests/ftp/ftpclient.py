# Client helpers for the FTP tests: Python's own ftplib against the server
# on FTP_PORT of 127.0.0.1.
import ftplib
import io
import os

HOST = '127.0.0.1'
PORT = int(os.environ['FTP_PORT'])
USER = os.environ.get('FTP_USER', 'clerk')
PASSWORD = os.environ.get('FTP_PASSWORD', 'secret')


def connect(user=USER, password=PASSWORD, passive=True, encoding='utf-8'):
    ftp = ftplib.FTP(encoding=encoding, timeout=20)
    ftp.connect(HOST, PORT)
    ftp.login(user, password)
    ftp.set_pasv(passive)
    return ftp


def code(error):
    return str(error)[:3]


def login(user=USER, password=PASSWORD):
    """The code of the reply to PASS."""
    try:
        connect(user, password).quit()
        return '230'
    except ftplib.Error as e:
        return code(e)


def store(ftp, name, data, append=False):
    """'226' when stored, else the code of the refusing reply."""
    try:
        return ftp.storbinary(('APPE ' if append else 'STOR ') + name, io.BytesIO(data))[:3]
    except ftplib.Error as e:
        return code(e)


def fetch(ftp, name):
    """The file's bytes, or the code of the refusing reply."""
    out = io.BytesIO()
    try:
        ftp.retrbinary('RETR ' + name, out.write)
        return out.getvalue()
    except ftplib.Error as e:
        return code(e)


def command(ftp, line):
    try:
        return ftp.sendcmd(line)[:3]
    except ftplib.Error as e:
        return code(e)
