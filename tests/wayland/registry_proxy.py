# A Wayland socket in front of a real compositor that passes every message
# and file descriptor both ways unchanged, except the registry's offers to the
# client: an interface can be offered at a lower version, as an older
# compositor offers it, or (version 0) not at all, as a compositor without it;
# where asked, the compositor's answer to a window's xdg-decoration request
# (its configure event's mode), as a compositor that answers otherwise; and,
# on demand, a closed event for the clients' layer surfaces (after a keyboard
# leave from its surface where asked), as a compositor that takes them away,
# and an output's removal, before or after the closed of its layer surface.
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
LAYER_SHELL = "zwlr_layer_shell_v1"
SEAT = "wl_seat"
OUTPUT = "wl_output"
LAYER_SURFACE_DESTROY = 7  # zwlr_layer_surface_v1's requests: destroy
LAYER_SURFACE_CLOSED = 1  # and events: closed (no arguments)
KEYBOARD_LEAVE = 2  # wl_keyboard.leave(serial, surface)


class _Client:
    def __init__(self, proxy, downstream, upstream):
        self.proxy, self.down, self.up = proxy, downstream, upstream
        self.registries = set()  # a client may ask for several (libdecor has its own)
        self.managers = set()  # the client's zxdg_decoration_manager_v1 objects
        self.decorations = set()  # its zxdg_toplevel_decoration_v1 objects
        self.layer_shells = set()  # its zwlr_layer_shell_v1 objects
        self.layers = {}  # its live zwlr_layer_surface_v1 objects: their wl_surface and wl_output
        self.outputs = {}  # its wl_output objects: [their registry name, their name (wl_output 4)]
        self.layers_made = 0  # every get_layer_surface it has asked for
        self.seats, self.keyboards = set(), set()  # its wl_seat and wl_keyboard objects
        # Events sent to the client, ours among the compositor's, one message at a time.
        self.down_lock = threading.Lock()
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
        if obj in self.outputs and opcode == 4:  # wl_output.name
            self.outputs[obj][1] = _read_string(message, 8)[0]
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
            new = struct.unpack_from("<I", message, at + 4)[0]
            {DECORATION_MANAGER: self.managers, LAYER_SHELL: self.layer_shells, SEAT: self.seats}.get(
                interface, set()).add(new)
            if interface == OUTPUT:
                self.outputs[new] = [struct.unpack_from("<I", message, 8)[0], None]
        elif obj in self.managers and opcode == 1:  # get_toplevel_decoration(new id, toplevel)
            self.decorations.add(struct.unpack_from("<I", message, 8)[0])
        elif obj in self.layer_shells and opcode == 0:  # get_layer_surface(new id, surface, output, ...)
            layer, surface, output = struct.unpack_from("<III", message, 8)
            self.layers[layer] = (surface, output)
            self.layers_made += 1
        elif obj in self.layers and opcode == LAYER_SURFACE_DESTROY:
            del self.layers[obj]
        elif obj in self.seats and opcode == 1:  # get_keyboard(new id)
            self.keyboards.add(struct.unpack_from("<I", message, 8)[0])
        elif opcode == 0:  # destroy (release), for these interfaces: the id may be given again
            self.managers.discard(obj)
            self.decorations.discard(obj)
            self.keyboards.discard(obj)

    def to_client(self, data, fds):
        messages, self.down_buffer = _messages(self.down_buffer + data)
        out = b"".join(self.rewrite_event(obj, opcode, m) for obj, opcode, m in messages)
        self.down_fds += fds
        if out:
            with self.down_lock:
                _send(self.down, out, self.down_fds)
            self.down_fds = []

    def to_server(self, data, fds):
        messages, self.up_buffer = _messages(self.up_buffer + data)
        with self.down_lock:
            for obj, opcode, m in messages:
                self.follow_request(obj, opcode, m)
        _send(self.up, data, fds)

    def global_name(self, output):
        """The registry name of the output named `output` (as wl_output.name tells it), or None."""
        return next((g for g, name in self.outputs.values() if name == output), None)

    def closed_events(self, leave_first, output):
        """(closed events, after a keyboard leave where asked, for the
        client's layer surfaces, on the output named `output` only where
        given; how many)."""
        events, count = b"", 0
        for layer, (surface, on) in self.layers.items():
            if output is not None and self.outputs.get(on, [None, None])[1] != output:
                continue
            if leave_first:
                for keyboard in self.keyboards:
                    events += struct.pack("<IIII", keyboard, 16 << 16 | KEYBOARD_LEAVE, 0, surface)
            events += struct.pack("<II", layer, 8 << 16 | LAYER_SURFACE_CLOSED)
            count += 1
        return events, count

    def close_layers(self, leave_first, output):
        """Sends closed to the client's layer surfaces (see closed_events),
        between two whole messages of the compositor's: how many it closed."""
        with self.down_lock:
            events, count = self.closed_events(leave_first, output)
            if events:
                self.down.sendall(events)
            return count

    def remove_output(self, output, closed):
        """The output named `output` removed, its layer surfaces closed
        in the same message stream `closed` ("before" or "after") the removal,
        or not (None): how many were closed."""
        with self.down_lock:
            name = self.global_name(output)
            if name is None:
                return 0
            closing, count = self.closed_events(False, output) if closed else (b"", 0)
            removal = b"".join(struct.pack("<III", registry, 12 << 16 | 1, name) for registry in self.registries)
            self.down.sendall(closing + removal if closed == "before" else removal + closing)
            return count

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
        self.path, self.upstream, self.versions, self.clients = path, upstream, versions, []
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

    def close_layer_surfaces(self, leave_first=False, output=None):
        """A compositor's closed event to every live layer surface of every
        client, or to those on the output named `output`, with
        `leave_first` after a keyboard leave from its surface, as a compositor
        that unmaps it first: how many were closed."""
        return sum(client.close_layers(leave_first, output) for client in list(self.clients))

    def remove_output(self, output, closed=None):
        """The output named `output` (wl_output.name) removed from every client's
        registries, as a compositor's global_remove (the compositor keeps it),
        and where asked ("before" or "after") its layer surfaces closed in the
        same stream: how many were closed."""
        return sum(client.remove_output(output, closed) for client in list(self.clients))

    def layer_surfaces(self):
        """(live layer surfaces, layer surfaces ever asked for) of all clients."""
        clients = list(self.clients)
        return sum(len(c.layers) for c in clients), sum(c.layers_made for c in clients)

    def close(self):
        self.listener.close()
