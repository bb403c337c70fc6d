# A Wayland socket in front of a real compositor that passes every message
# and file descriptor both ways unchanged, except the registry's offers to the
# client: an interface can be offered at a lower version, as an older
# compositor offers it, or (version 0) not at all, as a compositor without it;
# and, where asked, the compositor's answer to a window's xdg-decoration
# request (its configure event's mode), as a compositor that answers otherwise.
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


def _read_string(message, at):
    """(text, offset after it) of the string argument at `at`."""
    length = struct.unpack_from("<I", message, at)[0]
    text = message[at + 4:at + 4 + length - 1].decode()
    return text, at + 4 + length + (-length % 4)


DECORATION_MANAGER = "zxdg_decoration_manager_v1"
CLIENT_SIDE, SERVER_SIDE = 1, 2  # zxdg_toplevel_decoration_v1's modes


class _Client:
    def __init__(self, proxy, downstream, upstream):
        self.proxy, self.down, self.up = proxy, downstream, upstream
        self.registries = set()  # a client may ask for several (libdecor has its own)
        self.managers = set()  # the client's zxdg_decoration_manager_v1 objects
        self.decorations = set()  # its zxdg_toplevel_decoration_v1 objects
        self.down_buffer = self.up_buffer = b""  # the start of a message not wholly received
        self.down_fds = []  # descriptors that came before the bytes of their message

    def rewrite_offer(self, registry, message):
        name = struct.unpack_from("<I", message, 8)[0]
        interface, at = _read_string(message, 12)
        version = struct.unpack_from("<I", message, at)[0]
        version = min(version, self.proxy.versions.get(interface, version))
        if version <= 0:
            return b""
        body = struct.pack("<I", name) + _string(interface) + struct.pack("<I", version)
        return struct.pack("<II", registry, (8 + len(body)) << 16 | 0) + body

    def rewrite_event(self, obj, opcode, message):
        if obj in self.registries and opcode == 0:  # wl_registry.global
            return self.rewrite_offer(obj, message)
        mode = self.proxy.decoration_mode
        if mode is not None and obj in self.decorations and opcode == 0:  # configure(mode)
            return message[:8] + struct.pack("<I", mode)
        return message

    def follow_request(self, obj, opcode, message):
        """Keeps the ids of the objects whose events are rewritten."""
        if obj == 1 and opcode == 1:  # wl_display.get_registry(new id)
            self.registries.add(struct.unpack_from("<I", message, 8)[0])
        elif obj in self.registries and opcode == 0:  # bind(name, interface, version, new id)
            interface, at = _read_string(message, 12)
            if interface == DECORATION_MANAGER:
                self.managers.add(struct.unpack_from("<I", message, at + 4)[0])
        elif obj in self.managers and opcode == 1:  # get_toplevel_decoration(new id, toplevel)
            self.decorations.add(struct.unpack_from("<I", message, 8)[0])
        elif opcode == 0:  # destroy, for both interfaces: the id may be given again
            self.managers.discard(obj)
            self.decorations.discard(obj)

    def to_client(self, data, fds):
        messages, self.down_buffer = _messages(self.down_buffer + data)
        out = b"".join(self.rewrite_event(obj, opcode, m) for obj, opcode, m in messages)
        self.down_fds += fds
        if out:
            _send(self.down, out, self.down_fds)
            self.down_fds = []

    def to_server(self, data, fds):
        messages, self.up_buffer = _messages(self.up_buffer + data)
        for obj, opcode, m in messages:
            self.follow_request(obj, opcode, m)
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
    (0: never offered), and, with a `decoration_mode` (CLIENT_SIDE or
    SERVER_SIDE), that mode in every answer to its xdg-decoration requests."""

    def __init__(self, path, upstream, versions, decoration_mode=None):
        self.upstream, self.versions, self.clients = upstream, versions, []
        self.decoration_mode = decoration_mode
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
