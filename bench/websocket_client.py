# The client side of a WebSocket upgrade on the built program's push server, for the benchmarks.
import base64, os, socket


def ws_open(port):
    """Connects to /ws and upgrades. Returns the socket and what arrived after the handshake's
    head (None in its place when the server ended the connection before answering)."""
    s = socket.create_connection(("127.0.0.1", port))
    key = base64.b64encode(os.urandom(16)).decode()
    s.sendall(("GET /ws HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
               "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (port, key)).encode())
    answer = b""
    while b"\r\n\r\n" not in answer:
        chunk = s.recv(4096)
        if not chunk:
            return s, None
        answer += chunk
    return s, answer.split(b"\r\n\r\n", 1)[1]
