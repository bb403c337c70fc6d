# A Wayland socket in front of a real compositor that passes every message
# and file descriptor both ways unchanged, except the registry's offers to the
# client: an interface can be offered at a lower version, as an older
# compositor offers it, or (version 0) not at all, as a compositor without it.
# Python 3 standard library only.
import array
import os
import select
import socket
import struct
import threading

MAX_FDS = 28  # libwayland sends at most this many descriptors with one message


def _recv(sock):
    fds = array.array("i")
    data, ancillary, _, _ = sock.recvmsg(65536, socket.CMSG_SPACE(MAX_FDS * fds.itemsize))
    for level, kind, payload in ancillary:
        if level == socket.SOL_SOCKET and kind == socket.SCM_RIGHTS:
            fds.frombytes(payload[:len(payload) - len(payload) % fds.itemsize])
    return data, list(fds)


def _send(sock, data, fds):
    """Sends bytes with the descriptors received with them (closed here after)."""
    ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))] if fds else []
    sent = sock.sendmsg([data], ancillary)
    if sent < len(data):
        sock.sendall(data[sent:])
    for fd in fds:
        os.close(fd)


def _messages(buffer):
    """Whole messages at the start of `buffer`: ([(object, opcode, bytes)], rest)."""
    found = []
    while len(buffer) >= 8:
        obj, word = struct.unpack_from("<II", buffer)
        size = word >> 16
        if size < 8 or len(buffer) < size:
            break
        found.append((obj, word & 0xFFFF, buffer[:size]))
        buffer = buffer[size:]
    return found, buffer


def _string(text):
    raw = text.encode() + b"\0"
    return struct.pack("<I", len(raw)) + raw + b"\0" * (-len(raw) % 4)


class _Client:
    def __init__(self, proxy, downstream, upstream):
        self.proxy, self.down, self.up = proxy, downstream, upstream
        self.registry = None
        self.down_buffer = self.up_buffer = b""  # the start of a message not wholly received
        self.down_fds = []  # descriptors that came before the bytes of their message

    def global_event(self, name, interface, version):
        body = struct.pack("<I", name) + _string(interface) + struct.pack("<I", version)
        return struct.pack("<II", self.registry, (8 + len(body)) << 16 | 0) + body

    def rewrite_offer(self, message):
        name, length = struct.unpack_from("<II", message, 8)
        interface = message[16:16 + length - 1].decode()
        version = struct.unpack_from("<I", message, 16 + length + (-length % 4))[0]
        version = min(version, self.proxy.versions.get(interface, version))
        return self.global_event(name, interface, version) if version > 0 else b""

    def to_client(self, data, fds):
        messages, self.down_buffer = _messages(self.down_buffer + data)
        out = b"".join(self.rewrite_offer(m) if obj == self.registry and opcode == 0 else m
                       for obj, opcode, m in messages)
        self.down_fds += fds
        if out:
            _send(self.down, out, self.down_fds)
            self.down_fds = []

    def to_server(self, data, fds):
        messages, self.up_buffer = _messages(self.up_buffer + data)
        for obj, opcode, m in messages:
            if obj == 1 and opcode == 1:  # wl_display.get_registry(new id)
                self.registry = struct.unpack_from("<I", m, 8)[0]
        _send(self.up, data, fds)

    def pump(self):
        ends = {self.down: self.to_server, self.up: self.to_client}
        try:
            while True:
                ready, _, _ = select.select(list(ends), [], [])
                for sock in ready:
                    data, fds = _recv(sock)
                    if not data:
                        return
                    ends[sock](data, fds)
        except OSError:
            pass
        finally:
            self.down.close()
            self.up.close()


class RegistryProxy:
    """Listens at `path`; each client is connected to the compositor at
    `upstream` and sees the interfaces in `versions` at most at that version
    (0: never offered)."""

    def __init__(self, path, upstream, versions):
        self.upstream, self.versions, self.clients = upstream, versions, []
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(path)
        self.listener.listen(8)
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                down, _ = self.listener.accept()
            except OSError:
                return
            up = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            up.connect(self.upstream)
            client = _Client(self, down, up)
            self.clients.append(client)
            threading.Thread(target=client.pump, daemon=True).start()

    def close(self):
        self.listener.close()
